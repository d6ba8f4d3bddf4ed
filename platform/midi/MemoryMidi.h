#pragma once
// In-memory MIDI inputs that tests drive: messages are injected with their
// time on the shared clock and delivered at once on the injecting thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/MidiDevice.h"
#include "platform/midi/MidiParser.h"

namespace plat {

class MemoryMidiBackend;

class MemoryMidiDevice : public MidiInDevice {
public:
    ~MemoryMidiDevice() override;
    int Start() override;
    int Stop() override;
    int Reset() override;
    int Close() override;

    // Delivers a packed message stamped at `atMs` on the shared clock; false
    // when the device is closed or not started (the message is dropped).
    bool Inject(std::uint32_t message, std::uint32_t atMs);
    // Delivers raw MIDI bytes (running status, real-time bytes, system
    // exclusive) as the messages they make.
    bool InjectBytes(const std::vector<std::uint8_t>& bytes, std::uint32_t atMs);
    bool Started() const;
    int Index() const { return index_; }

private:
    friend class MemoryMidiBackend;
    MemoryMidiDevice(MemoryMidiBackend& owner, int index, MidiCallback cb, void* instance, std::uint32_t openedAt);
    int Switch(int call, bool started);

    MemoryMidiBackend& owner_;
    const int index_;
    MidiCallback cb_;
    void* instance_;
    const std::uint32_t openedAt_;
    mutable std::mutex m_;  // held while delivering, so that Close waits for a delivery
    MidiParser parser_;
    bool started_ = false;
    bool closed_ = false;
};

class MemoryMidiBackend : public MidiBackend {
public:
    enum class Call { Open, Start, Stop, Reset, Close };

    int AddDevice(std::string name);
    std::vector<std::string> InputDevices() override;
    int OpenInput(int index, MidiCallback callback, void* instance, std::unique_ptr<MidiInDevice>& device) override;

    // The next call of that kind fails with the code.
    void FailNext(Call call, int code);
    // The open device at that index, or null.
    MemoryMidiDevice* Device(int index) const;

private:
    friend class MemoryMidiDevice;
    // The code an injected failure asks for, else 0.
    int Check(Call call);
    int CheckLocked(Call call);
    void Forget(MemoryMidiDevice* d);

    mutable std::mutex m_;
    std::vector<std::string> names_;
    std::vector<MemoryMidiDevice*> open_;
    std::vector<std::pair<Call, int>> failures_;
};

}  // namespace plat
