#pragma once
// The wave-device stream: up to eight input and eight output device slots,
// each with a ring of device buffers, driven by an output thread that calls
// the owner's buffer closure once per output buffer, and an input thread that
// hands filled input buffers back to their devices.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sync/PiMutex.h"
#include "platform/sync/Semaphore.h"
#include "platform/sync/Thread.h"
#include "platform/wave/WaveDevice.h"

// A failed wave input call: the system's text for the code, and the code.
class EWaveInError : public std::runtime_error {
public:
    EWaveInError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// A failed wave output call.
class EWaveOutError : public std::runtime_error {
public:
    EWaveOutError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// One slot's ring of device buffers. The memory is made by Allocate, before
// the device sees the buffers, and kept until Configure or destruction; the
// audio threads only use it.
class KWWaveBufferQueue {
public:
    KWWaveBufferQueue() = default;
    ~KWWaveBufferQueue() { Free(); }
    KWWaveBufferQueue(const KWWaveBufferQueue&) = delete;
    KWWaveBufferQueue& operator=(const KWWaveBufferQueue&) = delete;

    // count buffers of `size` bytes per stereo pair (size / 4 frames) with
    // `channels` interleaved channels; frees the memory.
    void Configure(int count, int size, int channels);
    void Allocate();
    void Free();
    bool Allocated() const { return headers_ != nullptr; }

    // Only once allocated.
    plat::WaveBuffer& Header(int i) { return headers_[i]; }
    std::int16_t* Samples(int i) { return static_cast<std::int16_t*>(headers_[i].data); }

    int Count() const { return count_; }
    int Size() const { return size_; }
    int Channels() const { return channels_; }
    int Frames() const { return size_ / 4; }
    // Bytes of one buffer: every frame holds all the slot's channels.
    std::size_t BufferBytes() const;

    // Fades buffer i in from silence over its first 256 frames, or out over
    // its last 256; a shorter buffer is faded over all its frames.
    void FadeIn(int i) { Fade(i, true); }
    void FadeOut(int i) { Fade(i, false); }

private:
    void Fade(int i, bool in);

    std::unique_ptr<plat::WaveBuffer[]> headers_;
    std::unique_ptr<std::int16_t[]> samples_;
    int count_ = 0;
    int size_ = 0;
    int channels_ = 0;
};

class KWWaveStream {
public:
    static constexpr int kSlots = 8;

    // The buffer closure: a code and data pair. Called on the output thread
    // with the stream lock held: input[slot] holds `frames` frames to read,
    // output[slot] takes `frames` frames (null for an unused slot); timeMs is
    // when the first output frame will be heard, on the shared clock.
    using BufferProc = void (*)(void* data, KWWaveStream& stream, const std::int16_t* const* input,
                                std::int16_t* const* output, int frames, std::int32_t timeMs);

    explicit KWWaveStream(plat::WaveBackend* backend = nullptr);
    ~KWWaveStream();
    KWWaveStream(const KWWaveStream&) = delete;
    KWWaveStream& operator=(const KWWaveStream&) = delete;

    // Device lists: entry 0 is "(None)". Channel counts are at least 2 (also
    // for an index outside the list), so routing can always divide by them.
    const std::vector<std::string>& InputDeviceNames() const { return in_.names; }
    const std::vector<std::string>& OutputDeviceNames() const { return out_.names; }
    int GetInputDeviceChannelCount(int index) const;
    int GetOutputDeviceChannelCount(int index) const;

    int InputBufferCount() const { return in_.count; }
    int InputBufferSize() const { return in_.size; }
    int OutputBufferCount() const { return out_.count; }
    int OutputBufferSize() const { return out_.size; }
    void SetInputBufferCount(int count) { SetInputBuffers(count, in_.size); }
    void SetInputBufferSize(int size) { SetInputBuffers(in_.count, size); }
    void SetOutputBufferCount(int count) { SetOutputBuffers(count, out_.size); }
    void SetOutputBufferSize(int size) { SetOutputBuffers(out_.count, size); }
    // Count 1..16; size a multiple of 4, at least 128 bytes.
    void SetInputBuffers(int count, int size);
    void SetOutputBuffers(int count, int size);
    // Buffer durations in ms.
    int InputBufferDuration() const { return in_.durationMs; }
    int OutputBufferDuration() const { return out_.durationMs; }

    int InputDeviceMask() const { return in_.mask; }
    int OutputDeviceMask() const { return out_.mask; }
    void SetInputDeviceMask(int mask);
    void SetOutputDeviceMask(int mask);
    int InputDevices(int slot) const;
    int OutputDevices(int slot) const;
    void SetInputDevices(int slot, int index);
    void SetOutputDevices(int slot, int index);
    int InputDeviceChannels(int slot) const;
    int OutputDeviceChannels(int slot) const;
    void SetInputDeviceChannels(int slot, int channels);
    void SetOutputDeviceChannels(int slot, int channels);

    bool RampEnds() const { return rampEnds_.load(std::memory_order_relaxed); }
    void SetRampEnds(bool on) { rampEnds_.store(on, std::memory_order_relaxed); }
    bool Overdrive() const { return overdrive_.load(std::memory_order_relaxed); }
    void SetOverdrive(bool on) { overdrive_.store(on, std::memory_order_relaxed); }

    bool Active() const { return active_; }
    void SetActive(bool on);
    bool Locked() const { return locked_; }
    void SetLocked(bool on);

    // Start and stop raise EWaveInError / EWaveOutError. A failed start leaves
    // nothing open and no thread running; a stop closes everything it can and
    // then reports the first failure.
    void StartStream();
    void StopStream();

    // The stream lock, for one thread at a time (they do not nest).
    void Lock();
    void Unlock();

    void SetBufferClosure(BufferProc code, void* data);
    template <auto Method, typename T>
    void SetBufferClosure(T* receiver) {
        SetBufferClosure(
            [](void* d, KWWaveStream& s, const std::int16_t* const* in, std::int16_t* const* out, int frames,
               std::int32_t t) { (static_cast<T*>(d)->*Method)(s, in, out, frames, t); },
            receiver);
    }

    // Whether dropouts (underruns or overloads) happened since the last call.
    bool TakeDropouts();
    // Mean processing time of the last five output buffers over the buffer duration.
    double CpuLoad() const;
    int LastResult() const { return lastResult_.load(std::memory_order_relaxed); }
    // The priority the output thread has now (it drops to normal under
    // overload without Overdrive, or when real-time scheduling is refused).
    plat::ThreadPriority OutputThreadPriority() const { return outPriority_.load(std::memory_order_relaxed); }

private:
    struct Direction {
        std::vector<std::string> names;
        std::vector<int> ids;
        std::vector<int> channelCounts;
        int count = 4;
        int size = 16384;
        int durationMs = 0;
        int mask = -1;
        std::array<int, kSlots> devices{};
        std::array<int, kSlots> channels{};
        std::array<std::unique_ptr<plat::WaveDevice>, kSlots> handles;
        std::array<plat::Semaphore, kSlots> sems;
        std::array<plat::Semaphore*, kSlots> semSet{};
        int opened = 0;
        std::array<KWWaveBufferQueue, kSlots> queues;
        plat::Thread thread;
    };
    struct DoneRecord {
        plat::Semaphore* sem = nullptr;
        std::atomic<std::int32_t> time{0};
    };

    void BuildList(plat::WaveDirection dir, Direction& d);
    static int ClampDevice(const Direction& d, int index);
    static void StoreBuffers(Direction& d, int count, int size);
    // Runs a change of configuration: stops an active stream and starts it again.
    template <typename Change>
    void Reconfigure(Change change);
    void CloseAll();
    void UnwindFailedStart();
    [[noreturn]] void ThrowIn(int code) const;
    [[noreturn]] void ThrowOut(int code) const;
    bool WaitOutputDone(int limitMs);

    static void WaveInCallback(void* instance, plat::WaveEvent event, plat::WaveBuffer* buffer) noexcept;
    static void WaveOutCallback(void* instance, plat::WaveEvent event, plat::WaveBuffer* buffer) noexcept;
    void OutputThreadLoop();
    void InputThreadLoop();
    void FillAndWrite(int i, int k, std::int32_t stamp, bool fadeOut);

    plat::WaveBackend& backend_;
    Direction in_;
    Direction out_;
    std::atomic<bool> rampEnds_{true};
    std::atomic<bool> overdrive_{true};
    bool active_ = false;
    bool locked_ = false;

    BufferProc closure_ = nullptr;
    void* closureData_ = nullptr;
    std::atomic<int> lastResult_{0};

    // Input side, owned by the threads while the stream runs.
    std::array<const std::int16_t*, kSlots> inPtrs_{};
    int inBytesLeft_ = 0;
    int inRing_ = 0;
    int inChosen_ = 0;

    // Output side.
    std::array<DoneRecord, kSlots> done_;
    std::array<int, kSlots> outSlotOfOpened_{};
    std::array<int, kSlots> inSlotOfOpened_{};
    int outRing_ = 0;
    bool fadeInPending_ = false;
    std::atomic<std::int32_t> fadeOutRequest_{0};
    plat::PiMutex lock_{plat::PiMutex::Kind::Recursive};
    std::atomic<plat::ThreadPriority> outPriority_{plat::ThreadPriority::Normal};

    std::array<std::atomic<std::int32_t>, 5> loadTimes_{};
    int loadIndex_ = 0;
    std::atomic<std::int32_t> dropouts_{0};
    std::atomic<std::int32_t> runFlag_{0};
};
