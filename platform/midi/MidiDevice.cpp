/*
 * Chooses the MIDI backend in use and words result codes as text. One atomic pointer holds the
 * installed backend, which is not owned and must outlive its use; while it is null, ALSA serves.
 */
#include "platform/midi/MidiDevice.h"

#include <atomic>

#include "platform/midi/AlsaMidi.h"

namespace plat {
namespace {
std::atomic<MidiBackend*> g_backend{nullptr};
}

std::string MidiBackend::ErrorText(int code) const {
    switch (code) {
        case kMidiOk: return "The operation completed successfully.";
        case kMidiBadDevice: return "The MIDI input device does not exist.";
        case kMidiBusy: return "The MIDI input device is already in use.";
        case kMidiInvalidHandle: return "The MIDI input device is not open.";
        case kMidiNoMemory: return "Not enough memory for the MIDI input device.";
        case kMidiDeviceGone: return "The MIDI input device is no longer available.";
        default: return "The MIDI input device reported an error.";
    }
}

MidiBackend& MidiSystem() {
    if (MidiBackend* b = g_backend.load(std::memory_order_acquire)) return *b;
    // Constructed at the first call that finds nothing installed.
    static AlsaMidiBackend alsa;
    return alsa;
}

void InstallMidiBackend(MidiBackend* backend) { g_backend.store(backend, std::memory_order_release); }

// Keeps the backend it replaces, possibly null, so nested scopes must end in reverse order.
ScopedMidiBackend::ScopedMidiBackend(MidiBackend& b) : previous_(g_backend.exchange(&b)) {}
ScopedMidiBackend::~ScopedMidiBackend() { InstallMidiBackend(previous_); }

}  // namespace plat
