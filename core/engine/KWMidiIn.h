#pragma once
// One MIDI input: channel messages go to an installed handler; clock, start,
// continue, stop and song position make a sync state (running, tempo,
// position in ticks of 24 per beat, time of the last clock) that the engine
// reads once per device buffer to follow an external clock.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiDevice.h"

class KWMidiIn {
public:
    // The channel-message handler: a code and receiver pair, called on the
    // MIDI thread with the status byte and the two data bytes.
    using ChannelMessageHandler = void (*)(void* receiver, std::uint8_t status, std::uint8_t data1,
                                           std::uint8_t data2);

    explicit KWMidiIn(plat::MidiBackend* backend = nullptr);
    ~KWMidiIn();
    KWMidiIn(const KWMidiIn&) = delete;
    KWMidiIn& operator=(const KWMidiIn&) = delete;

    // Opens the chosen device (nothing when already open or none is chosen).
    // False when the device cannot be opened or started: it then stays
    // closed, and LastResult / LastErrorText say why.
    bool Open();
    void Close();
    void Toggle();
    bool IsOpen() const { return isOpen_.load(std::memory_order_acquire); }

    // False when closed; otherwise fills the outputs (reserved is 0) and
    // returns whether the external clock runs. Never blocks: the audio
    // thread calls it.
    bool GetSyncState(double& tempo, int& position, int& reserved, int& lastClockTime) const;
    bool IsRunning() const;

    int DeviceCount() const { return static_cast<int>(deviceNames_.size()); }
    const std::vector<std::string>& DeviceNames() const { return deviceNames_; }
    int DeviceIndex() const { return deviceIndex_; }
    // An index outside the list chooses no device (-1); takes effect at the next Open.
    void SetDeviceIndex(int index);

    double DefaultTempo() const { return defaultTempo_.load(std::memory_order_relaxed); }
    // Refuses a tempo that is not finite or not above zero.
    void SetDefaultTempo(double bpm);

    // After it returns, the previous handler is not called any more. It waits
    // for a handler call in progress, so it must not be called while holding
    // a lock that the handler takes.
    void SetChannelMessageHandler(ChannelMessageHandler code, void* receiver);

    int LastResult() const { return lastResult_; }
    std::string LastErrorText() const;

    static constexpr int kIntervals = 48;
    // Intervals measured before the tempo follows the clock.
    static constexpr int kMinIntervals = 13;

private:
    static void DriverCallback(void* instance, plat::MidiEvent event, std::uint32_t message,
                               std::uint32_t time) noexcept;
    void OnData(std::uint32_t message, std::uint32_t time);
    // Measures the interval to the previous clock; sets tempo once enough are known.
    void OnClock(std::uint32_t t, double& tempo);

    // The sync state is written by the MIDI thread and read by the audio
    // thread; a sequence count tells the reader when it caught a write.
    struct Sync {
        bool running;
        int position;
        int lastClockTime;
        double tempo;
    };
    Sync LoadSync() const;
    void StoreSync(const Sync& s);

    plat::MidiBackend& backend_;
    std::unique_ptr<plat::MidiInDevice> device_;
    // Read by the audio thread (GetSyncState) while the user-interface thread opens and closes.
    std::atomic<bool> isOpen_{false};
    std::vector<std::string> deviceNames_;
    int deviceIndex_ = 0;
    std::atomic<double> defaultTempo_{120.0};
    std::atomic<std::uint32_t> openTime_{0};
    int lastResult_ = 0;

    // Clock-interval ring: MIDI thread only (reset by Open before the device starts).
    std::array<int, kIntervals> intervals_{};
    std::uint32_t previousClock_ = 0;
    int ringIndex_ = 0;
    int ringFill_ = 0;
    int clocksSinceStart_ = 0;

    std::mutex handlerLock_;
    ChannelMessageHandler handler_ = nullptr;
    void* receiver_ = nullptr;

    std::atomic<std::uint32_t> syncSeq_{0};
    std::atomic<bool> running_{false};
    std::atomic<int> position_{0};
    std::atomic<int> lastClockTime_{0};
    std::atomic<double> tempo_{120.0};
};
