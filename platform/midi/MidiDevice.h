#pragma once
// MIDI input devices. Each message is delivered as a packed short message
// (status in the low byte, first data byte in bits 8-15, second in bits
// 16-23; running status already resolved, real-time bytes as messages of
// their own) with a time stamp in milliseconds counted from the moment the
// device reported itself open.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum MidiResult : int {
    kMidiOk = 0,
    kMidiError = 1,
    kMidiBadDevice = 2,
    kMidiBusy = 3,
    kMidiInvalidHandle = 4,
    kMidiNoMemory = 5,
    kMidiDeviceGone = 6,
};

enum class MidiEvent { Opened, Closed, Data };

// Opened: `time` is the shared clock (NowMs) at which the device's stamps
// start, so that a message's stamp plus it is a time on the shared clock.
// Data: `message` and its stamp. Runs on the device's thread for Data.
using MidiCallback = void (*)(void* instance, MidiEvent event, std::uint32_t message, std::uint32_t time) noexcept;

constexpr std::uint32_t PackMidi(std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0) {
    return std::uint32_t(status) | (std::uint32_t(data1) << 8) | (std::uint32_t(data2) << 16);
}

class MidiInDevice {
public:
    virtual ~MidiInDevice() = default;
    // Messages are delivered between Start and Stop.
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual int Reset() = 0;
    // After it returns no callback of this device runs any more.
    virtual int Close() = 0;
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    // Every input device, in a stable order; an index into this list opens it.
    virtual std::vector<std::string> InputDevices() = 0;
    virtual int OpenInput(int index, MidiCallback callback, void* instance, std::unique_ptr<MidiInDevice>& device) = 0;
    virtual std::string ErrorText(int code) const;
};

// The backend in use: the installed one, else the ALSA sequencer.
MidiBackend& MidiSystem();
void InstallMidiBackend(MidiBackend* backend);

class ScopedMidiBackend {
public:
    explicit ScopedMidiBackend(MidiBackend& b);
    ~ScopedMidiBackend();
    ScopedMidiBackend(const ScopedMidiBackend&) = delete;
    ScopedMidiBackend& operator=(const ScopedMidiBackend&) = delete;

private:
    MidiBackend* previous_;
};

}  // namespace plat
