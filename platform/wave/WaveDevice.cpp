/*
 * Shares two things among wave devices: the pointer to the backend in use and the flag changes of
 * a buffer's life. A buffer is prepared, queued, marked done and then queued again or unprepared;
 * the prepared bit survives marking, so one preparation serves many rounds. These functions touch
 * only the buffer, so a device must link it into its own queue and make the callback itself.
 */
#include "platform/wave/WaveDevice.h"

#include "platform/wave/AlsaWave.h"

namespace plat {
namespace {
std::atomic<WaveBackend*> g_backend{nullptr};
}

std::string WaveBackend::ErrorText(int code) const {
    switch (code) {
        case kWaveOk: return "The operation completed successfully.";
        case kWaveBadDevice: return "The wave device does not exist.";
        case kWaveBusy: return "The wave device is already in use.";
        case kWaveInvalidHandle: return "The wave device is not open.";
        case kWaveNoMemory: return "Not enough memory for the wave device.";
        case kWaveBadFormat: return "The wave device does not support 44100 Hz 16-bit sound with this channel count.";
        case kWaveStillPlaying: return "The wave device still has buffers queued.";
        case kWaveUnprepared: return "The wave buffer was not prepared.";
        case kWaveDeviceGone: return "The wave device is no longer available.";
        case kWaveNotSupported: return "The wave device does not support this operation.";
        case kWaveBadParameter: return "A wave call was given a bad parameter.";
        default: return "The wave device reported an error.";
    }
}

int PrepareWaveBuffer(WaveBuffer& b) noexcept {
    if (b.data == nullptr && b.bytes != 0) return kWaveBadParameter;
    b.flags.fetch_or(kWaveBufferPrepared, std::memory_order_acq_rel);
    return kWaveOk;
}

int UnprepareWaveBuffer(WaveBuffer& b) noexcept {
    if (b.flags.load(std::memory_order_acquire) & kWaveBufferQueued) return kWaveStillPlaying;
    b.flags.fetch_and(~static_cast<std::uint32_t>(kWaveBufferPrepared), std::memory_order_acq_rel);
    return kWaveOk;
}

// Load and store are separate steps, so the caller must keep others from changing the same
// buffer's flags meanwhile. A finished buffer with flags 3 (prepared, done) becomes 5 (prepared,
// queued).
int QueueWaveBuffer(WaveBuffer& b) noexcept {
    const std::uint32_t f = b.flags.load(std::memory_order_acquire);
    if (!(f & kWaveBufferPrepared)) return kWaveUnprepared;
    if (f & kWaveBufferQueued) return kWaveStillPlaying;
    b.flags.store((f | kWaveBufferQueued) & ~static_cast<std::uint32_t>(kWaveBufferDone | kWaveBufferFailed),
                  std::memory_order_release);
    b.bytesRecorded.store(0, std::memory_order_relaxed);
    b.link = nullptr;
    return kWaveOk;
}

// Clears the queued bit and sets done in one store, so a reader never sees both or neither: 5
// becomes 3, or 11 with the failed flag added.
void MarkWaveBufferDone(WaveBuffer& b, std::uint32_t extraFlags) noexcept {
    const std::uint32_t f = b.flags.load(std::memory_order_acquire);
    b.flags.store((f & ~static_cast<std::uint32_t>(kWaveBufferQueued)) | kWaveBufferDone | extraFlags,
                  std::memory_order_release);
}

WaveBackend& WaveSystem() {
    // The ALSA backend is a function static, built on the first call that finds nothing installed.
    if (WaveBackend* b = g_backend.load(std::memory_order_acquire)) return *b;
    static AlsaWaveBackend alsa;
    return alsa;
}

void InstallWaveBackend(WaveBackend* backend) { g_backend.store(backend, std::memory_order_release); }

// Remembers the backend it displaces, so nested scopes must end in reverse order.
ScopedWaveBackend::ScopedWaveBackend(WaveBackend& b) : previous_(g_backend.exchange(&b)) {}
ScopedWaveBackend::~ScopedWaveBackend() { InstallWaveBackend(previous_); }

}  // namespace plat
