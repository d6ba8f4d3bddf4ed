#pragma once
// Wave devices: 16-bit PCM input and output devices that take a queue of
// caller-owned buffers and hand each one back through a callback when it has
// been played (output) or filled (input). An output device reads a buffer's
// samples when it plays them, not when the buffer is queued.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

enum class WaveDirection { Input, Output };

// Result codes of the wave calls; 0 is success.
enum WaveResult : int {
    kWaveOk = 0,
    kWaveError = 1,          // unspecified failure
    kWaveBadDevice = 2,      // no device with that id
    kWaveBusy = 3,           // the device is in use
    kWaveInvalidHandle = 4,  // the device is closed
    kWaveNoMemory = 5,
    kWaveBadFormat = 6,      // format not supported
    kWaveStillPlaying = 7,   // buffers are still queued
    kWaveUnprepared = 8,     // buffer not prepared
    kWaveDeviceGone = 9,     // the device disappeared
    kWaveNotSupported = 10,  // call not offered in this direction
    kWaveBadParameter = 11,
};

struct WaveFormat {
    int channels = 2;
    int samplesPerSec = 44100;
    int bitsPerSample = 16;  // only 16 is offered
};

struct WaveDeviceInfo {
    std::string name;
    int id = -1;
    int channels = 2;
    bool supportsStereo44k16 = false;  // 44100 Hz, 16-bit, stereo
};

enum WaveBufferFlag : std::uint32_t {
    kWaveBufferPrepared = 1,
    kWaveBufferDone = 2,
    kWaveBufferQueued = 4,
    kWaveBufferFailed = 8,  // handed back unplayed or unfilled because the device failed
};

// A buffer handed to a device. The caller owns it and its samples; the
// device owns the bookkeeping fields while the buffer is queued.
struct WaveBuffer {
    void* data = nullptr;
    std::uint32_t bytes = 0;
    std::intptr_t user = 0;
    std::atomic<std::uint32_t> bytesRecorded{0};
    // Done is set before the device's callback is made.
    std::atomic<std::uint32_t> flags{0};

    // Device bookkeeping.
    WaveBuffer* link = nullptr;
    std::uint32_t offset = 0;
    std::uint64_t mark = 0;

    bool Done() const noexcept { return flags.load(std::memory_order_acquire) & kWaveBufferDone; }
};

// The buffer bookkeeping every device shares; the device's own checks come first.
// Marks the buffer prepared; bytes without data are refused.
int PrepareWaveBuffer(WaveBuffer& b) noexcept;
// Fails with kWaveStillPlaying while the buffer is queued.
int UnprepareWaveBuffer(WaveBuffer& b) noexcept;
// Refuses a buffer not prepared or already queued; otherwise marks it queued,
// not done, nothing recorded, unlinked. Never allocates.
int QueueWaveBuffer(WaveBuffer& b) noexcept;
// No longer queued, done, with the extra flags; just before the callback.
void MarkWaveBufferDone(WaveBuffer& b, std::uint32_t extraFlags) noexcept;

enum class WaveEvent { Opened, Closed, Done };

// Called on a thread of the device (for Done) or on the caller's thread
// (Opened, Closed, and Done for buffers a reset hands back). Must be short.
using WaveCallback = void (*)(void* instance, WaveEvent event, WaveBuffer* buffer) noexcept;

class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    virtual WaveDirection Direction() const = 0;
    virtual int Prepare(WaveBuffer& b) = 0;
    // Fails with kWaveStillPlaying while the buffer is queued.
    virtual int Unprepare(WaveBuffer& b) = 0;
    // Output: play after the buffers queued before. Input: fill after them.
    // Never allocates.
    virtual int Queue(WaveBuffer& b) = 0;
    // Output only: stop and go on playing; buffers queued while paused wait.
    virtual int Pause() = 0;
    virtual int Restart() = 0;
    // Input only: begin filling buffers.
    virtual int Start() = 0;
    // Stops and hands every queued buffer back as done, one callback each.
    virtual int Reset() = 0;
    // Fails with kWaveStillPlaying while buffers are queued. After it
    // returns no callback of this device runs any more.
    virtual int Close() = 0;
    // Low word left, high word right; 0xFFFFFFFF is full on both.
    virtual int GetVolume(std::uint32_t& volume) = 0;
    virtual int SetVolume(std::uint32_t volume) = 0;
};

class WaveBackend {
public:
    virtual ~WaveBackend() = default;
    virtual std::vector<WaveDeviceInfo> Devices(WaveDirection dir) = 0;
    virtual int Open(WaveDirection dir, int id, const WaveFormat& format, WaveCallback callback,
                     void* instance, std::unique_ptr<WaveDevice>& device) = 0;
    // The text for a result code, at most 255 characters.
    virtual std::string ErrorText(int code) const;
};

// The backend in use: the installed one, else the ALSA backend.
WaveBackend& WaveSystem();
void InstallWaveBackend(WaveBackend* backend);

class ScopedWaveBackend {
public:
    explicit ScopedWaveBackend(WaveBackend& b);
    ~ScopedWaveBackend();
    ScopedWaveBackend(const ScopedWaveBackend&) = delete;
    ScopedWaveBackend& operator=(const ScopedWaveBackend&) = delete;

private:
    WaveBackend* previous_;
};

}  // namespace plat
