#pragma once
// The MIDI control server: every channel message from the controllers input
// becomes a source key and a 14-bit value, handed to each client registered
// under that key. It also answers a dialog that is learning a source.
//
// Source key: ((type | channel) << 8) | number, type being the status nibble of
// the message kind (0xB0 a 7-bit controller, 0xF0 a 14-bit controller pair,
// 0xC0 program change, 0xD0 channel pressure, 0xE0 pitch bend; 0 no source).
//
// Threads: the dispatch runs on the MIDI thread and holds the server lock for a
// whole message, every client's ReceiveValue included. Clients register and
// unregister on the user-interface thread under the same lock, so once a
// client's registration is removed no call reaches it, and none is in flight.
#include <atomic>
#include <cstdint>
#include <map>

#include "platform/seams/posting.h"
#include "platform/sync/PiMutex.h"

// One MIDI source of a parameter controller.
class SWMidiControlClient {
public:
    // Message types of a source.
    static constexpr int TypeNone = 0;
    static constexpr int TypeControl7 = 0xB0;
    static constexpr int TypeProgram = 0xC0;
    static constexpr int TypePressure = 0xD0;
    static constexpr int TypePitchBend = 0xE0;
    static constexpr int TypeControl14 = 0xF0;

    SWMidiControlClient() = default;
    // Unregisters the client when it has a source. By then the derived part
    // is gone, while the MIDI thread may still be calling it: a derived class
    // calls Unregister first in its own destructor.
    virtual ~SWMidiControlClient();
    SWMidiControlClient(const SWMidiControlClient&) = delete;
    SWMidiControlClient& operator=(const SWMidiControlClient&) = delete;

    // Called on the MIDI thread under the server lock with a value 0..16383.
    // It must neither block nor call back into the server.
    virtual void ReceiveValue(int value) = 0;

    void GetSource(int& type, int& channel, int& number) const;
    int GetType() const { return type_; }
    int GetChannel() const { return channel_; }
    int GetNumber() const { return number_; }

    // Moves the registration from the old source to the new one in one step
    // under the server lock; type 0 leaves the client unregistered (channel and
    // number are kept as given). A source the server can never send (a type
    // other than the five, a channel outside 0..15, a number the type does not
    // have, such as controllers 98 to 127) is kept as given, so that a document
    // writes it back as it read it, but it is not registered and receives
    // nothing: false then.
    bool SetSource(int type, int channel, int number);
    // Whether the server can send the source (type 0, no source, counts).
    static bool IsValidSource(int type, int channel, int number);

    // A disabled client stays registered but receives nothing.
    bool IsEnabled() const { return enabled_.load(std::memory_order_relaxed); }
    void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }

    // Takes the registration off the server (type 0; channel and number are
    // kept). Once it returns, no call reaches the client and none is running.
    void Unregister() { SetSource(TypeNone, channel_, number_); }

private:
    std::atomic<bool> enabled_{true};
    int type_ = TypeNone;
    int channel_ = 0;
    int number_ = 0;
    bool registered_ = false;
};

// A client that calls one member operation of its owner with the value.
template <typename Owner>
class SWMidiControlCallback final : public SWMidiControlClient {
public:
    using Method = void (Owner::*)(int value);
    SWMidiControlCallback(Owner& owner, Method method) : owner_(owner), method_(method) {}
    ~SWMidiControlCallback() override { Unregister(); }
    void ReceiveValue(int value) override { (owner_.*method_)(value); }

private:
    Owner& owner_;
    Method method_;
};

class SWMidiControlServer {
public:
    // The single server. It is made on first use and never destroyed, so a
    // client that outlives the end of main still unregisters safely.
    static SWMidiControlServer& Instance();

    static constexpr int MakeKey(int type, int channel, int number) { return ((type | channel) << 8) | number; }

    // Registrations of one key keep their order; removing takes the first
    // registration of the key that names the client.
    void AddClient(SWMidiControlClient& client, int key);
    void RemoveClient(SWMidiControlClient& client, int key);

    // The window that is told (once) the key of the next source that arrives:
    // WM_USER with the key as first parameter and 0 as second.
    void SetQuickMapWindow(plat::WindowHandle window) { learnWindow_.store(window, std::memory_order_release); }
    void ClearQuickMapWindow() { learnWindow_.store(0, std::memory_order_release); }
    plat::WindowHandle GetQuickMapWindow() const { return learnWindow_.load(std::memory_order_acquire); }

    // One channel message. Never allocates and never waits on anything but the
    // server lock. Messages whose data bytes have bit 7 set are dropped.
    void Dispatch(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // For the user-interface thread: while held, no client receives a value.
    plat::PiMutex& Lock() { return lock_; }

    // The shape of KWMidiIn's channel-message handler (the receiver is unused).
    static void HandleChannelMessage(void* receiver, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    static constexpr int kHighestControl = 97;   // controllers above are not dispatched
    static constexpr int kPairedControls = 32;   // 0..31 pair with 32..63

private:
    SWMidiControlServer() = default;
    void Deliver(int key, int value);

    std::multimap<int, SWMidiControlClient*> clients_;
    std::uint8_t values_[16][2 * kPairedControls] = {};  // latest 7-bit values of controllers 0..63
    std::atomic<plat::WindowHandle> learnWindow_{0};
    plat::PiMutex lock_{plat::PiMutex::Kind::Recursive};
};

// Hands one channel message to the clients, as HandleChannelMessage does for the
// MIDI input while MIDI controllers are enabled.
void DispatchMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
