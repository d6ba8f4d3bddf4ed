/*
 * Plays and records audio through several wave devices at once, moving the rings of all open slots
 * in step so that one index names the same buffer on each device. Device callbacks release
 * semaphores; the output thread waits for one finished buffer on every open output, has the
 * closure fill that buffer and queues it again, while the input thread does the same for recorded
 * buffers. Both threads work on the rings under lock_, and runFlag_ and fadeOutRequest_ tell them
 * when to end. Configuration must not change under running threads, so setters stop the stream,
 * store the value and start it again. Device memory must outlive the device's use of it: buffers
 * are reset and unprepared before a handle closes, and freed only by a later Configure or by
 * destruction.
 */
#include "core/engine/KWWaveStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "core/signal/MGSignal.h"
#include "platform/sync/Clock.h"
#include "platform/sync/AudioThread.h"
#include "platform/sync/DenormalGuard.h"

namespace {

// Sizes count 4 bytes per frame (two 16-bit channels), so this is 32 frames.
constexpr int kMinBufferBytes = 128;
// Far beyond any useful latency; keeps buffer arithmetic well inside int.
constexpr int kMaxBufferBytes = 1 << 22;
constexpr int kFadeFrames = 256;

}  // namespace

// ---------------------------------------------------------------------------
// KWWaveBufferQueue

void KWWaveBufferQueue::Configure(int count, int size, int channels) {
    // The old memory goes first because its layout depends on the old count, size and channels. No
    // device may still hold these buffers; StartStream runs CloseAll before it gets here.
    Free();
    count_ = count;
    size_ = size;
    channels_ = channels;
}

std::size_t KWWaveBufferQueue::BufferBytes() const {
    // size_ is in stereo terms, so the real byte count scales with the channels: a size of 16384
    // is 4096 frames, which takes 16384 bytes with 2 channels and 49152 with 6. A negative channel
    // count gives 0 rather than a huge unsigned value.
    return static_cast<std::size_t>(Frames()) * static_cast<std::size_t>(std::max(channels_, 0)) * 2;
}

void KWWaveBufferQueue::Allocate() {
    // A second call keeps the existing memory, since a device may already have been given these
    // headers.
    if (headers_ || count_ <= 0) return;
    std::size_t perBuffer = BufferBytes() / 2;
    // One block serves the whole ring. The extra sample keeps it non-empty when a buffer has no
    // bytes.
    samples_ = std::make_unique<std::int16_t[]>(perBuffer * static_cast<std::size_t>(count_) + 1);
    headers_ = std::make_unique<plat::WaveBuffer[]>(static_cast<std::size_t>(count_));
    for (int i = 0; i < count_; ++i) {
        plat::WaveBuffer& h = headers_[i];
        // The header points into samples_ without owning it, so the two arrays have to be released
        // together.
        h.data = samples_.get() + perBuffer * static_cast<std::size_t>(i);
        h.bytes = static_cast<std::uint32_t>(BufferBytes());
        h.user = i;
        h.flags.store(0, std::memory_order_relaxed);
    }
}

void KWWaveBufferQueue::Free() {
    headers_.reset();
    samples_.reset();
}

void KWWaveBufferQueue::Fade(int i, bool in) {
    const int frames = Frames();
    const int n = std::min(kFadeFrames, frames);
    if (n <= 0 || channels_ <= 0) return;
    // A fade-out begins n frames before the end: with 4096 stereo frames that is frame 3840, or
    // sample 7680.
    std::int16_t* s = Samples(i) + (in ? 0 : static_cast<std::size_t>(frames - n) * channels_);
    for (int f = 0; f < n; ++f) {
        // With n = 256 a fade-in runs from gain 0 to 255/256, and a fade-out from 1 down to 1/256,
        // so the last frame is nearly but not exactly silent. All channels of a frame share one
        // gain.
        const float ramp = static_cast<float>(f) / static_cast<float>(n);
        const float gain = in ? ramp : 1.0f - ramp;
        for (int c = 0; c < channels_; ++c, ++s) *s = static_cast<std::int16_t>(static_cast<float>(*s) * gain);
    }
}

// ---------------------------------------------------------------------------
// KWWaveStream: construction and configuration

KWWaveStream::KWWaveStream(plat::WaveBackend* backend) : backend_(backend ? *backend : plat::WaveSystem()) {
    BuildList(plat::WaveDirection::Input, in_);
    BuildList(plat::WaveDirection::Output, out_);
    for (Direction* d : {&in_, &out_}) {
        d->devices.fill(0);
        d->channels.fill(2);
        // WaitAll takes an array of pointers, so semSet holds the addresses of the semaphores
        // inside this object; they stay valid because the stream cannot be copied.
        for (int j = 0; j < kSlots; ++j) d->semSet[j] = &d->sems[j];
        StoreBuffers(*d, 4, 16384);
    }
    for (int j = 0; j < kSlots; ++j) {
        done_[j].sem = &out_.sems[j];
        done_[j].time.store(INT32_MAX, std::memory_order_relaxed);
    }
}

KWWaveStream::~KWWaveStream() {
    try {
        StopStream();
    } catch (...) {
        // Nothing is left running or open; the error has no one to go to.
    }
    // StopStream gives up the lock only when the stream was active, so a lock taken on a stopped
    // stream is released here.
    if (locked_) Unlock();
}

void KWWaveStream::BuildList(plat::WaveDirection dir, Direction& d) {
    // The three lists are parallel and share one index. Entry 0 stands for no device, which is why
    // a slot whose device index is 0 is skipped when the stream starts.
    d.names = {"(None)"};
    d.ids = {-1};
    d.channelCounts = {2};
    for (const auto& info : backend_.Devices(dir)) {
        if (!info.supportsStereo44k16) continue;
        d.names.push_back(info.name);
        d.ids.push_back(info.id);
        // Routing divides by the channel count: a device claims at least a stereo pair.
        d.channelCounts.push_back(std::max(2, info.channels));
    }
}

int KWWaveStream::GetInputDeviceChannelCount(int index) const {
    return index >= 0 && index < static_cast<int>(in_.channelCounts.size()) ? in_.channelCounts[index] : 2;
}

int KWWaveStream::GetOutputDeviceChannelCount(int index) const {
    return index >= 0 && index < static_cast<int>(out_.channelCounts.size()) ? out_.channelCounts[index] : 2;
}

int KWWaveStream::ClampDevice(const Direction& d, int index) {
    // An index outside the list selects entry 0, so an unknown device turns the slot off instead
    // of failing.
    return index < 0 || index >= static_cast<int>(d.names.size()) ? 0 : index;
}

void KWWaveStream::StoreBuffers(Direction& d, int count, int size) {
    d.count = count;
    d.size = size;
    // Adding 1 before the cut to int makes the duration at least 1 ms: 92.9 becomes 93, and an
    // exact 10.0 becomes 11. Wait times and time stamps are built from this value, so it must not
    // be 0.
    d.durationMs = static_cast<int>(size / 4 / MGSampleRate * 1000.0 + 1.0);
}

// If the stop throws, the change is not made; if the restart throws, the new setting stays stored.
// In both cases the stream is left stopped. A lock held through Lock() is given up by the stop and
// is not taken again.
template <typename Change>
void KWWaveStream::Reconfigure(Change change) {
    const bool wasActive = active_;
    if (wasActive) StopStream();
    change();
    if (wasActive) StartStream();
}

static void clampBuffers(int& count, int& size) {
    count = std::clamp(count, 1, 16);
    // Rounds down to whole stereo frames, so 1001 becomes 1000. Both limits are multiples of 4
    // themselves, so clamping afterwards keeps that rule.
    size = size / 4 * 4;
    if (size < kMinBufferBytes) size = kMinBufferBytes;
    if (size > kMaxBufferBytes) size = kMaxBufferBytes;
}

void KWWaveStream::SetInputBuffers(int count, int size) {
    clampBuffers(count, size);
    // The comparison uses the clamped values, so a request that ends up at the current setting
    // does not interrupt the sound.
    if (count == in_.count && size == in_.size) return;
    Reconfigure([&] { StoreBuffers(in_, count, size); });
}

void KWWaveStream::SetOutputBuffers(int count, int size) {
    clampBuffers(count, size);
    if (count == out_.count && size == out_.size) return;
    Reconfigure([&] { StoreBuffers(out_, count, size); });
}

void KWWaveStream::SetInputDeviceMask(int mask) {
    // Bit n enables slot n: a mask of 5 allows slots 0 and 2, and the default of -1 allows them
    // all.
    if (mask != in_.mask) Reconfigure([&] { in_.mask = mask; });
}

void KWWaveStream::SetOutputDeviceMask(int mask) {
    if (mask != out_.mask) Reconfigure([&] { out_.mask = mask; });
}

int KWWaveStream::InputDevices(int slot) const { return slot >= 0 && slot < kSlots ? in_.devices[slot] : 0; }
int KWWaveStream::OutputDevices(int slot) const { return slot >= 0 && slot < kSlots ? out_.devices[slot] : 0; }

void KWWaveStream::SetInputDevices(int slot, int index) {
    if (slot < 0 || slot >= kSlots) return;
    index = ClampDevice(in_, index);
    if (index != in_.devices[slot]) Reconfigure([&] { in_.devices[slot] = index; });
}

void KWWaveStream::SetOutputDevices(int slot, int index) {
    if (slot < 0 || slot >= kSlots) return;
    index = ClampDevice(out_, index);
    if (index != out_.devices[slot]) Reconfigure([&] { out_.devices[slot] = index; });
}

int KWWaveStream::InputDeviceChannels(int slot) const { return slot >= 0 && slot < kSlots ? in_.channels[slot] : 0; }
int KWWaveStream::OutputDeviceChannels(int slot) const {
    return slot >= 0 && slot < kSlots ? out_.channels[slot] : 0;
}

void KWWaveStream::SetInputDeviceChannels(int slot, int channels) {
    if (slot < 0 || slot >= kSlots) return;
    if (channels != in_.channels[slot]) Reconfigure([&] { in_.channels[slot] = channels; });
}

void KWWaveStream::SetOutputDeviceChannels(int slot, int channels) {
    if (slot < 0 || slot >= kSlots) return;
    if (channels != out_.channels[slot]) Reconfigure([&] { out_.channels[slot] = channels; });
}

void KWWaveStream::SetActive(bool on) {
    if (on == active_) return;
    if (on) StartStream();
    else StopStream();
}

void KWWaveStream::SetLocked(bool on) {
    if (on) Lock();
    else Unlock();
}

void KWWaveStream::Lock() {
    // A repeated Lock has no effect, so a single Unlock releases the mutex however often Lock was
    // called.
    if (locked_) return;
    lock_.lock();
    locked_ = true;
}

void KWWaveStream::Unlock() {
    if (!locked_) return;
    // The flag is cleared while the mutex is still held; after the unlock another thread may take
    // the lock and set it.
    locked_ = false;
    lock_.unlock();
}

void KWWaveStream::SetBufferClosure(BufferProc code, void* data) {
    // Never while the output thread may be calling the old one.
    std::lock_guard<plat::PiMutex> g(lock_);
    // Code and data change together under the lock, so the output thread cannot call one with the
    // other's old value. The mutex is recursive, so the closure itself, or a thread that holds
    // Lock(), can make this call without blocking itself.
    closure_ = code;
    closureData_ = data;
}

// Reading and clearing in one atomic step means a dropout counted at the same moment by the output
// thread is not lost.
bool KWWaveStream::TakeDropouts() { return dropouts_.exchange(0, std::memory_order_acq_rel) != 0; }

double KWWaveStream::CpuLoad() const {
    double sum = 0;
    for (const auto& t : loadTimes_) sum += t.load(std::memory_order_relaxed);
    // The five times are in tenths of a millisecond. Times 0.2 gives their mean, and the divisor
    // is the buffer duration in the same unit, so 1.0 means that processing takes as long as
    // playing.
    return sum * 0.2 / (out_.size / 4 / MGSampleRate * 10000.0);
}

void KWWaveStream::ThrowIn(int code) const {
    throw EWaveInError(code, backend_.ErrorText(code).substr(0, 255));
}

void KWWaveStream::ThrowOut(int code) const {
    throw EWaveOutError(code, backend_.ErrorText(code).substr(0, 255));
}

// ---------------------------------------------------------------------------
// Device callbacks: they only stamp the time and release a semaphore.

void KWWaveStream::WaveInCallback(void* instance, plat::WaveEvent event, plat::WaveBuffer*) noexcept {
    if (event == plat::WaveEvent::Done) static_cast<plat::Semaphore*>(instance)->Release(1);
}

void KWWaveStream::WaveOutCallback(void* instance, plat::WaveEvent event, plat::WaveBuffer*) noexcept {
    if (event != plat::WaveEvent::Done) return;
    auto* rec = static_cast<DoneRecord*>(instance);
    // The time is stored before the release, so the thread woken by the semaphore reads the stamp
    // of the buffer that woke it or a later one.
    rec->time.store(static_cast<std::int32_t>(plat::NowMs()), std::memory_order_release);
    rec->sem->Release(1);
}

// ---------------------------------------------------------------------------
// Start and stop

void KWWaveStream::CloseAll() {
    for (Direction* d : {&in_, &out_}) {
        for (int slot = 0; slot < kSlots; ++slot) {
            auto& h = d->handles[slot];
            if (!h) continue;
            // Reset makes the device hand its buffers back; only then can they be unprepared and
            // the device closed.
            h->Reset();
            // A start can fail after a device was opened but before its buffers were allocated.
            // Count() is already set then, while Header() would have nothing to refer to.
            if (d->queues[slot].Allocated())
                for (int b = 0; b < d->queues[slot].Count(); ++b) h->Unprepare(d->queues[slot].Header(b));
            h->Close();
            h.reset();
        }
    }
}

void KWWaveStream::StartStream() {
    if (active_) return;
    // The input side serves whole output buffers: its size is a whole
    // multiple of the output size, so its pointers never run past its end.
    if (in_.size < out_.size || in_.size % out_.size != 0)
        StoreBuffers(in_, in_.count, (in_.size + out_.size - 1) / out_.size * out_.size);

    CloseAll();
    try {
        in_.opened = out_.opened = 0;
        for (int slot = 0; slot < kSlots; ++slot) {
            plat::WaveFormat fmt;
            if (in_.devices[slot] != 0 && ((in_.mask >> slot) & 1)) {
                in_.queues[slot].Configure(in_.count, in_.size, in_.channels[slot]);
                fmt.channels = in_.channels[slot];
                // Semaphores go by order of opening, not by slot: if only slots 0 and 3 open, they
                // get numbers 0 and 1. This lets the threads wait on the first `opened` entries
                // without gaps.
                const int j = in_.opened;
                int r = backend_.Open(plat::WaveDirection::Input, in_.ids[in_.devices[slot]], fmt, WaveInCallback,
                                      &in_.sems[j], in_.handles[slot]);
                if (r != plat::kWaveOk) ThrowIn(r);
                inSlotOfOpened_[j] = slot;
                ++in_.opened;
            }
            if (out_.devices[slot] != 0 && ((out_.mask >> slot) & 1)) {
                out_.queues[slot].Configure(out_.count, out_.size, out_.channels[slot]);
                fmt.channels = out_.channels[slot];
                const int j = out_.opened;
                // Until a device has finished a buffer, its time is the largest value, so it
                // cannot win the search for the earliest one.
                done_[j].time.store(INT32_MAX, std::memory_order_relaxed);
                int r = backend_.Open(plat::WaveDirection::Output, out_.ids[out_.devices[slot]], fmt, WaveOutCallback,
                                      &done_[j], out_.handles[slot]);
                if (r != plat::kWaveOk) ThrowOut(r);
                outSlotOfOpened_[j] = slot;
                ++out_.opened;
                std::uint32_t volume = 0;
                out_.handles[slot]->GetVolume(volume);
                // A device found at volume 0 is set to full; any other volume is left as it is.
                if (volume == 0) out_.handles[slot]->SetVolume(0xFFFFFFFFu);
            }
        }
        // Outputs are paused before any buffer is queued, so that they begin close together at the
        // Restart calls below instead of one by one as their rings fill.
        for (auto& h : out_.handles)
            if (h)
                if (int r = h->Pause()) ThrowOut(r);
        for (int slot = 0; slot < kSlots; ++slot) {
            for (Direction* d : {&in_, &out_}) {
                auto& h = d->handles[slot];
                if (!h) continue;
                KWWaveBufferQueue& q = d->queues[slot];
                q.Allocate();
                for (int b = 0; b < q.Count(); ++b) {
                    if (int r = h->Prepare(q.Header(b))) d == &in_ ? ThrowIn(r) : ThrowOut(r);
                    std::memset(q.Samples(b), 0, q.BufferBytes());
                }
            }
        }
        for (int slot = 0; slot < kSlots; ++slot)
            if (auto& h = in_.handles[slot])
                for (int b = 0; b < in_.count; ++b)
                    if (int r = h->Queue(in_.queues[slot].Header(b))) ThrowIn(r);
        inPtrs_.fill(nullptr);

        // Set before the threads exist; if a later step throws, UnwindFailedStart clears it again.
        active_ = true;
        runFlag_.store(1, std::memory_order_release);

        if (in_.opened > 0) {
            inRing_ = inChosen_ = inBytesLeft_ = 0;
            // StopStream releases these semaphores to wake the input thread, and counts can be
            // left over. Without the drain they would pass for filled buffers.
            for (auto& s : in_.sems) s.Drain();
            // The thread is held until Resume, so a device that fails to start can still be
            // unwound before the loop has run.
            in_.thread.Start([this] { InputThreadLoop(); }, plat::ThreadPriority::TimeCritical);
            for (auto& h : in_.handles)
                if (h)
                    if (int r = h->Start()) ThrowIn(r);
            in_.thread.Resume();
        }

        outRing_ = 0;
        dropouts_.store(0, std::memory_order_relaxed);
        // RampEnds is read once here; switching it later affects how the stream stops, not this
        // start.
        fadeInPending_ = RampEnds();
        fadeOutRequest_.store(0, std::memory_order_relaxed);

        for (auto& s : out_.sems) s.Drain();
        out_.thread.Start([this] { OutputThreadLoop(); }, plat::ThreadPriority::TimeCritical);
        outPriority_.store(out_.thread.Priority(), std::memory_order_relaxed);

        for (int slot = 0; slot < kSlots; ++slot)
            if (auto& h = out_.handles[slot])
                for (int b = 0; b < out_.count; ++b)
                    if (int r = h->Queue(out_.queues[slot].Header(b))) ThrowOut(r);

        out_.thread.Resume();
        for (auto& h : out_.handles)
            if (h)
                if (int r = h->Restart()) ThrowOut(r);
    } catch (...) {
        UnwindFailedStart();
        throw;
    }
}

// A start that failed half-way leaves nothing behind: threads end (a thread
// still held at its gate never runs), devices hand their buffers back and close.
void KWWaveStream::UnwindFailedStart() {
    // The flag has to be cleared before the semaphores are released below, because a woken thread
    // looks at it to decide whether to leave.
    runFlag_.store(0, std::memory_order_release);
    fadeOutRequest_.store(0, std::memory_order_relaxed);
    out_.thread.Cancel();
    in_.thread.Cancel();
    {
        std::lock_guard<plat::PiMutex> g(lock_);
        for (auto& h : out_.handles)
            if (h) h->Reset();
        for (auto& h : in_.handles)
            if (h) h->Reset();
    }
    for (int j = 0; j < out_.opened; ++j) out_.sems[j].Release(1);
    for (int j = 0; j < in_.opened; ++j) in_.sems[j].Release(1);
    out_.thread.Join();
    in_.thread.Join();
    CloseAll();
    active_ = false;
}

void KWWaveStream::StopStream() {
    if (!active_) {
        CloseAll();
        active_ = false;
        return;
    }
    // The output thread may be waiting for the lock held here, and Join would then never return.
    // This path ends without a fade.
    if (locked_) {
        runFlag_.store(0, std::memory_order_release);
        Unlock();
    } else if (RampEnds()) {
        // runFlag_ stays set so that the output thread still fills one last buffer, fades it out
        // and then clears the flag itself.
        fadeOutRequest_.store(1, std::memory_order_release);
    } else {
        runFlag_.store(0, std::memory_order_release);
    }
    out_.thread.Join();
    // However the output thread ended, the input thread must end too.
    runFlag_.store(0, std::memory_order_release);

    // Everything is closed whatever fails; the first failure is reported after.
    int inError = 0;
    int outError = 0;
    auto keep = [](int& first, int r) {
        if (r != plat::kWaveOk && first == 0) first = r;
    };
    if (in_.opened > 0) {
        {
            // The input thread checks runFlag_ and queues buffers under this same lock, so it
            // cannot give a buffer back to a device that has just been reset.
            std::lock_guard<plat::PiMutex> g(lock_);
            for (auto& h : in_.handles)
                if (h) keep(inError, h->Reset());
        }
        for (int j = 0; j < in_.opened; ++j) in_.sems[j].Release(1);
        in_.thread.Join();
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (auto& h = in_.handles[slot]) {
            for (int b = 0; b < in_.queues[slot].Count(); ++b) keep(inError, h->Unprepare(in_.queues[slot].Header(b)));
            keep(inError, h->Close());
            h.reset();
        }
        if (auto& h = out_.handles[slot]) {
            for (int b = 0; b < out_.queues[slot].Count(); ++b) h->Unprepare(out_.queues[slot].Header(b));
            keep(outError, h->Close());
            h.reset();
        }
    }
    // The state is settled before anything is thrown, so a caller that catches the error finds a
    // stopped stream. An input failure is reported ahead of an output failure.
    active_ = false;
    if (inError) ThrowIn(inError);
    if (outError) ThrowOut(outError);
}

// ---------------------------------------------------------------------------
// The threads

void KWWaveStream::OutputThreadLoop() {
    plat::DenormalGuard ftz;
    plat::AudioThreadScope audioThread;
    const int k = out_.count;
    const int d = out_.durationMs;
    const int n = out_.opened;
    const int frames = out_.size / 4;
    plat::Semaphore* const* set = out_.semSet.data();
    int i = outRing_;

    for (;;) {
        // Takes one finished buffer from every open output at once, so the slowest device sets the
        // pace.
        plat::WaitResult w = plat::Semaphore::WaitAll(set, n, 2 * d);
        if (w == plat::WaitResult::Failed) return;  // no output slot: nothing to play, nothing to wait for
        if (w == plat::WaitResult::TimedOut) {
            // A stalled device must not keep a stop waiting.
            if (runFlag_.load(std::memory_order_acquire) == 0 || fadeOutRequest_.load(std::memory_order_acquire) != 0)
                break;
            continue;
        }
        if (runFlag_.load(std::memory_order_acquire) == 0) break;

        lock_.lock();
        // Counts further complete rounds beyond the one already taken. With four buffers, e = 3
        // means that all of them have played.
        int e = 0;
        while (plat::Semaphore::WaitAll(set, n, 0) == plat::WaitResult::Signalled) ++e;
        const bool fadeOut = fadeOutRequest_.load(std::memory_order_acquire) != 0;
        if (!fadeOut) {
            if (e >= k - 1) {
                // Every queued buffer has played: repeat the last one to fill the gap.
                dropouts_.fetch_add(1, std::memory_order_acq_rel);
                const int repeats = std::min(e, k - 1);
                for (int x = 0; x < repeats; ++x) {
                    // The buffer before i is the one written last. Each pass copies it one place
                    // on, so with k = 4 and e = 3 three buffers are queued again and the fourth is
                    // left for the closure to fill.
                    const int prev = i == 0 ? k - 1 : i - 1;
                    for (int slot = 0; slot < kSlots; ++slot) {
                        auto& h = out_.handles[slot];
                        if (!h) continue;
                        KWWaveBufferQueue& q = out_.queues[slot];
                        std::memcpy(q.Samples(i), q.Samples(prev), q.BufferBytes());
                        lastResult_.store(h->Queue(q.Header(i)), std::memory_order_relaxed);
                    }
                    i = (i + 1) % k;
                }
                e = 0;
            } else if (e > 0) {
                // The thread was late but the device still has sound: the extra rounds go back,
                // and the next passes find them without waiting.
                for (int j = 0; j < n; ++j) set[j]->Release(e);
            }
        }

        // After the newest finish, k - e - 1 buffers are still to play before this one. With k =
        // 4, e = 0 and 93 ms buffers it will be heard 279 ms after that finish. The earliest
        // device counts, and 64 bits keep the sum from overflowing before it is cut to the clock's
        // 32.
        std::int64_t firstDone = INT64_MAX;
        for (int j = 0; j < n; ++j)
            firstDone = std::min<std::int64_t>(firstDone, done_[j].time.load(std::memory_order_acquire));
        const auto stamp = static_cast<std::int32_t>(firstDone + static_cast<std::int64_t>(k - e - 1) * d);

        if (in_.opened > 0 && inBytesLeft_ <= 0) {
            // inRing_ is the next buffer the input thread will hand back, so the one before it was
            // filled most recently. It is already at the end of the device's queue and is
            // overwritten only after the others in the ring.
            inChosen_ = inRing_ == 0 ? in_.count - 1 : inRing_ - 1;
            for (int slot = 0; slot < kSlots; ++slot)
                inPtrs_[slot] = in_.handles[slot] ? in_.queues[slot].Samples(inChosen_) : nullptr;
            // One input buffer lasts for several output buffers when it is larger: 16384 bytes
            // serve four output buffers of 4096.
            inBytesLeft_ = in_.size;
        }

        const std::int64_t t0 = plat::PerfCounter();
        FillAndWrite(i, k, stamp, fadeOut);
        inBytesLeft_ -= out_.size;
        i = (i + 1) % k;
        // In tenths of a millisecond.
        const std::int64_t elapsed = (plat::PerfCounter() - t0) / (plat::PerfFrequency() / 10000);
        loadTimes_[loadIndex_].store(static_cast<std::int32_t>(std::min<std::int64_t>(elapsed, INT32_MAX)),
                                     std::memory_order_relaxed);
        loadIndex_ = (loadIndex_ + 1) % 5;

        if (fadeOut) {
            runFlag_.store(0, std::memory_order_release);
            lock_.unlock();
            break;
        }
        // The load is a mean of five, so a single slow buffer need not trigger this: four at 0.5
        // and one at 2.0 give 0.8.
        if (CpuLoad() > 1.0) {
            dropouts_.fetch_add(1, std::memory_order_acq_rel);
            lock_.unlock();
            if (!Overdrive() && outPriority_.load(std::memory_order_relaxed) != plat::ThreadPriority::Normal)
                outPriority_.store(plat::SetCurrentThreadPriority(plat::ThreadPriority::Normal), std::memory_order_relaxed);
            // Sleeps for 2.5% of the buffer duration, such as 2 ms for a 100 ms buffer, after the
            // lock is released so that other threads get a turn.
            plat::SleepMs(static_cast<int>(frames / MGSampleRate * 25.0));
        } else {
            lock_.unlock();
            // The stored value is what the system granted, so a refused request is tried again
            // after each buffer that is not overloaded.
            if (outPriority_.load(std::memory_order_relaxed) != plat::ThreadPriority::TimeCritical)
                outPriority_.store(plat::SetCurrentThreadPriority(plat::ThreadPriority::TimeCritical),
                                   std::memory_order_relaxed);
        }
    }
    outRing_ = i;
    // StopStream unprepares the output buffers once this thread has ended, so the queued sound,
    // including a fade-out, must finish first.
    WaitOutputDone(2 * k * d);
}

void KWWaveStream::FillAndWrite(int i, int k, std::int32_t stamp, bool fadeOut) {
    std::int16_t* outPtrs[kSlots];
    for (int slot = 0; slot < kSlots; ++slot)
        outPtrs[slot] = out_.handles[slot] ? out_.queues[slot].Samples(i) : nullptr;
    auto writeAll = [&] {
        for (int slot = 0; slot < kSlots; ++slot)
            if (auto& h = out_.handles[slot])
                lastResult_.store(h->Queue(out_.queues[slot].Header(i)), std::memory_order_relaxed);
    };
    // Without a closure silence is queued to keep the rings turning. fadeInPending_ stays set, so
    // the fade-in is kept for the first buffer that a closure fills.
    if (!closure_) {
        for (int slot = 0; slot < kSlots; ++slot)
            if (outPtrs[slot]) std::memset(outPtrs[slot], 0, out_.queues[slot].BufferBytes());
        writeAll();
        return;
    }
    // With two buffers the one written now plays after the one playing, so it
    // is filled while it waits in the device's queue. With one there is no
    // such time: it is filled first, like any other count.
    const bool writeFirst = k == 2;
    if (writeFirst) writeAll();
    const int frames = out_.size / 4;
    closure_(closureData_, *this, inPtrs_.data(), outPtrs, frames, stamp);
    // Moves past the frames just read, so the next call continues in the same input buffer. The
    // step is in samples, hence the slot's own channel count.
    for (int slot = 0; slot < kSlots; ++slot)
        if (inPtrs_[slot]) inPtrs_[slot] += static_cast<std::size_t>(frames) * std::max(in_.channels[slot], 0);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!outPtrs[slot]) continue;
        if (fadeOut) out_.queues[slot].FadeOut(i);
        else if (fadeInPending_) out_.queues[slot].FadeIn(i);
    }
    if (!fadeOut) fadeInPending_ = false;
    if (!writeFirst) writeAll();
}

bool KWWaveStream::WaitOutputDone(int limitMs) {
    const int step = std::max(1, out_.durationMs);
    for (int waited = 0;; waited += step) {
        bool all = true;
        for (int slot = 0; slot < kSlots && all; ++slot) {
            if (!out_.handles[slot]) continue;
            KWWaveBufferQueue& q = out_.queues[slot];
            for (int b = 0; b < q.Count() && all; ++b)
                if (q.Header(b).flags.load(std::memory_order_acquire) & plat::kWaveBufferQueued) all = false;
        }
        if (all) return true;
        // The limit bounds the wait for a device that has stalled; a buffer still marked as queued
        // after it is taken back by force.
        if (waited >= limitMs) break;
        plat::SleepMs(step);
    }
    // The device stopped playing: take its buffers back so that it can close.
    for (auto& h : out_.handles)
        if (h) h->Reset();
    return false;
}

void KWWaveStream::InputThreadLoop() {
    const int n = in_.opened;
    const int d = in_.durationMs;
    for (;;) {
        plat::WaitResult w = plat::Semaphore::WaitAll(in_.semSet.data(), n, 2 * d);
        // Checked before the wait result, because a stop wakes this thread with a release that
        // does not stand for a filled buffer.
        if (runFlag_.load(std::memory_order_acquire) == 0) return;
        if (w == plat::WaitResult::TimedOut) continue;
        if (w == plat::WaitResult::Failed) return;
        std::lock_guard<plat::PiMutex> g(lock_);
        // The stream may have been stopped and its devices reset while this thread waited for the
        // lock. Queuing a buffer now would leave it with a device that is about to close.
        if (runFlag_.load(std::memory_order_acquire) == 0) return;
        // The wait covered every open input, so the buffer at inRing_ is done on each of them and
        // one index serves all slots.
        for (int slot = 0; slot < kSlots; ++slot)
            if (auto& h = in_.handles[slot])
                lastResult_.store(h->Queue(in_.queues[slot].Header(inRing_)), std::memory_order_relaxed);
        inRing_ = (inRing_ + 1) % in_.count;
    }
}
