/*
 * Plays and records 16-bit sound at 44100 Hz through ALSA, with a list of queued buffers and a
 * worker thread for each open device. The backend keeps an ALSA name for each listed id, and
 * opening goes by that id, so a listing must come first. Calls on a device change its lists and
 * flags under one mutex and wake the worker, which makes the PCM calls without holding it and
 * reports finished buffers through the callback. An output buffer moves to a second list once
 * written and is reported when its last frame has been heard.
 */
#include "platform/wave/AlsaWave.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/sync/Clock.h"
#include "platform/sync/Thread.h"

namespace plat {

namespace {

void quietHandler(const char*, int, const char*, int, const char*, ...) {}

int dirIndex(WaveDirection d) { return d == WaveDirection::Input ? 0 : 1; }

snd_pcm_stream_t alsaStream(WaveDirection d) {
    return d == WaveDirection::Input ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
}

// Takes a negative ALSA error. EAGAIN counts as busy because PCMs are opened non-blocking, so a
// device in use answers at once instead of waiting.
int openResult(int err) {
    switch (-err) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return kWaveBadDevice;
        case EBUSY:
        case EAGAIN: return kWaveBusy;
        case EINVAL: return kWaveBadFormat;
        case ENOMEM: return kWaveNoMemory;
        default: return kWaveError;
    }
}

constexpr unsigned kRate = 44100;

// What a PCM offers: channel count (2..8) and whether it takes 44100 Hz 16-bit stereo.
bool probe(const std::string& name, WaveDirection dir, int& channels, bool& stereo44k16) {
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so a device in use elsewhere does not stall the listing; it fails here and is
    // left out.
    if (snd_pcm_open(&pcm, name.c_str(), alsaStream(dir), SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0;
    if (ok) {
        unsigned cmax = 2;
        if (snd_pcm_hw_params_get_channels_max(hw, &cmax) < 0) cmax = 2;
        // A plug-in PCM can report a very large maximum and a mono device 1; here 32 becomes 8 and
        // 1 becomes 2.
        channels = static_cast<int>(std::clamp<unsigned>(cmax, 2, 8));
        stereo44k16 = snd_pcm_hw_params_test_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
                      snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE) == 0 &&
                      snd_pcm_hw_params_test_channels(pcm, hw, 2) == 0 &&
                      snd_pcm_hw_params_test_rate(pcm, hw, kRate, 0) == 0;
    }
    snd_pcm_close(pcm);
    return ok;
}

// The lists, flags and reset counters are guarded by m_. While the worker runs, it alone touches
// pcm_ and takes buffers off the lists, which is why it can go on using a buffer after letting go
// of the lock.
class AlsaWaveDevice final : public WaveDevice {
public:
    AlsaWaveDevice(snd_pcm_t* pcm, WaveDirection dir, int channels, snd_pcm_uframes_t period,
                   snd_pcm_uframes_t bufferFrames, WaveCallback cb, void* instance)
        : pcm_(pcm),
          dir_(dir),
          channels_(channels),
          frameBytes_(static_cast<std::size_t>(channels) * 2),
          period_(period),
          bufferFrames_(bufferFrames),
          cb_(cb),
          instance_(instance),
          scratch_(static_cast<std::size_t>(period) * channels) {
        // Started in the body, when the other fields exist. If this throws, the destructor does
        // not run and the PCM is left for Open to close.
        thread_.Start([this] { dir_ == WaveDirection::Output ? RunOutput() : RunInput(); },
                      ThreadPriority::TimeCritical);
        thread_.Resume();
    }

    ~AlsaWaveDevice() override {
        bool open;
        {
            std::lock_guard<std::mutex> g(m_);
            open = !closed_;
        }
        // Close refuses while buffers are queued, so Reset has to bring them back first. The
        // callback still gets their Done events and then Closed.
        if (open) {
            Reset();
            Close();
        }
    }

    WaveDirection Direction() const override { return dir_; }

    int Prepare(WaveBuffer& b) override { return PrepareWaveBuffer(b); }
    int Unprepare(WaveBuffer& b) override { return UnprepareWaveBuffer(b); }

    int Queue(WaveBuffer& b) override {
        {
            std::lock_guard<std::mutex> g(m_);
            if (closed_) return kWaveInvalidHandle;
            if (failed_) return kWaveDeviceGone;
            if (int r = QueueWaveBuffer(b)) return r;
            // Counts frames, not bytes.
            b.offset = 0;
            Append(head_, tail_, &b);
            ++queued_;
        }
        cv_.notify_all();
        return kWaveOk;
    }

    int Pause() override { return SetFlag(dir_ == WaveDirection::Output, paused_, true); }
    int Restart() override { return SetFlag(dir_ == WaveDirection::Output, paused_, false); }
    int Start() override { return SetFlag(dir_ == WaveDirection::Input, started_, true); }

    // Posts a numbered request and sleeps until the worker has answered it; by then the buffers
    // have been through the callback. A callback must not call this, as it would wait for its own
    // thread.
    int Reset() override {
        std::unique_lock<std::mutex> lk(m_);
        if (closed_) return kWaveInvalidHandle;
        unsigned want = ++resetRequest_;
        cv_.notify_all();
        cv_.wait(lk, [&] { return resetDone_ == want; });
        return kWaveOk;
    }

    int Close() override {
        {
            std::lock_guard<std::mutex> g(m_);
            if (closed_) return kWaveInvalidHandle;
            // queued_ also counts buffers written but not yet heard, so an output that is still
            // sounding refuses to close.
            if (queued_ > 0) return kWaveStillPlaying;
            closed_ = true;
        }
        cv_.notify_all();
        // The join lets a callback in progress finish, so Closed comes after the last Done and the
        // PCM is closed when the worker no longer uses it. Not for use in a callback, which runs
        // on the thread being joined.
        thread_.Join();
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
        cb_(instance_, WaveEvent::Closed, nullptr);
        return kWaveOk;
    }

    // ALSA has no per-stream volume; the device scales what it plays.
    int GetVolume(std::uint32_t& volume) override {
        if (dir_ != WaveDirection::Output) return kWaveNotSupported;
        volume = volume_.load(std::memory_order_relaxed);
        return kWaveOk;
    }
    int SetVolume(std::uint32_t volume) override {
        if (dir_ != WaveDirection::Output) return kWaveNotSupported;
        // The worker reads this before each write; frames already handed to ALSA keep the old
        // volume.
        volume_.store(volume, std::memory_order_relaxed);
        return kWaveOk;
    }

private:
    static void Append(WaveBuffer*& head, WaveBuffer*& tail, WaveBuffer* b) {
        b->link = nullptr;
        if (tail) tail->link = b;
        else head = b;
        tail = b;
    }

    int SetFlag(bool allowed, bool& flag, bool value) {
        {
            std::lock_guard<std::mutex> g(m_);
            if (closed_) return kWaveInvalidHandle;
            if (!allowed) return kWaveNotSupported;
            if (failed_) return kWaveDeviceGone;
            flag = value;
        }
        cv_.notify_all();
        return kWaveOk;
    }

    // Whole frames only: with 4-byte stereo frames, 1023 bytes give 255 and the last 3 bytes are
    // not used.
    std::uint32_t Frames(const WaveBuffer* b) const { return static_cast<std::uint32_t>(b->bytes / frameBytes_); }

    // Hands buffers back; called on the device thread without the lock.
    void HandBack(WaveBuffer* list, std::uint32_t extraFlags) {
        while (list) {
            WaveBuffer* b = list;
            // Read before the callback, which may queue the same buffer again and so change its
            // link.
            list = b->link;
            b->link = nullptr;
            // A reset can return a partly filled buffer: 300 stereo frames read give 1200 bytes
            // recorded, whatever the buffer's size.
            if (dir_ == WaveDirection::Input)
                b->bytesRecorded.store(static_cast<std::uint32_t>(b->offset * frameBytes_), std::memory_order_relaxed);
            MarkWaveBufferDone(*b, extraFlags);
            cb_(instance_, WaveEvent::Done, b);
        }
    }

    // Takes the oldest queued buffer when it is b; under the lock.
    bool PopHead(WaveBuffer* b) {
        // queued_ is left to the caller, since an output buffer still counts until it is heard.
        if (!b || b != head_) return false;
        head_ = b->link;
        if (!head_) tail_ = nullptr;
        b->link = nullptr;
        return true;
    }

    // Takes every buffer the device holds; under the lock.
    WaveBuffer* TakeAll() {
        // Written buffers are older than those still queued, so they go first: A in done_ with B
        // and C in the queue come back as A, B, C.
        WaveBuffer* list = done_;
        WaveBuffer* tail = doneTail_;
        if (head_) {
            if (tail) tail->link = head_;
            else list = head_;
        }
        head_ = tail_ = done_ = doneTail_ = nullptr;
        queued_ = 0;
        return list;
    }

    // Under the lock on entry and exit.
    void DoReset(std::unique_lock<std::mutex>& lk) {
        // Taken with the lock held; a request made while the lock is open below gets a new number
        // and another pass.
        unsigned serving = resetRequest_;
        WaveBuffer* list = TakeAll();
        // Input needs a new Start after this, while a paused output stays paused.
        started_ = false;
        lk.unlock();
        // Drop throws away the frames ALSA still holds, and prepare makes the stopped PCM usable
        // again.
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
        HandBack(list, 0);
        lk.lock();
        written_ = 0;
        anchored_ = false;
        // Comes after the hand-back, because Reset returns on it.
        resetDone_ = serving;
        cv_.notify_all();
    }

    // The device stopped working (unplugged, driver fault): every buffer comes
    // back failed so that nobody waits for it, and later queues fail.
    void Fail(std::unique_lock<std::mutex>& lk) {
        // Set while the lock is still held, so a callback that queues again is told
        // kWaveDeviceGone. Nothing clears it; a reset does not bring the device back.
        failed_ = true;
        WaveBuffer* list = TakeAll();
        lk.unlock();
        HandBack(list, kWaveBufferFailed);
        lk.lock();
    }

    // A device that takes data faster than it can play (the "null" PCM never
    // pushes back) is held to the wall clock instead.
    std::uint64_t WallFrames() const {
        if (!anchored_) return 0;
        // Half a second after the anchor this gives 22050 frames.
        return static_cast<std::uint64_t>((PerfCounter() - anchorTicks_) * static_cast<double>(kRate) / PerfFrequency());
    }
    void Anchor(std::uint64_t frames) {
        // Asked for before each write, but only the first call after anchored_ was cleared sets
        // the starting point.
        if (anchored_) return;
        anchored_ = true;
        anchorTicks_ = PerfCounter();
        anchorFrames_ = frames;
    }

    // Frames of the output that have been heard.
    std::uint64_t PlayedFrames() {
        // Until the device has pushed back, the time since the anchor tells how much was heard,
        // limited to what was written.
        if (!paced_) return std::min<std::uint64_t>(written_, anchorFrames_ + WallFrames());
        snd_pcm_state_t st = snd_pcm_state(pcm_);
        if (st != SND_PCM_STATE_RUNNING && st != SND_PCM_STATE_DRAINING) return written_;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0) return written_;
        if (delay < 0) delay = 0;
        // With 2048 frames written and a delay of 500, 1548 have been heard.
        return written_ > static_cast<std::uint64_t>(delay) ? written_ - delay : 0;
    }

    // Each pass starts with the lock held: close and reset come first, then at most one write
    // without the lock, then finished buffers move to done_ and those already heard are handed
    // back.
    void RunOutput() {
        std::unique_lock<std::mutex> lk(m_);
        for (;;) {
            if (closed_) return;
            if (resetDone_ != resetRequest_) {
                DoReset(lk);
                continue;
            }
            // A pause only stops further writes. What ALSA already holds plays on, and its buffers
            // are still reported.
            WaveBuffer* b = (!paused_ && !failed_) ? head_ : nullptr;
            if (!b && !done_) {
                // Idle time must not count as playing time: a second asleep would otherwise add
                // 44100 frames to the wall clock.
                anchored_ = false;
                cv_.wait(lk);
                continue;
            }
            lk.unlock();
            int err = 0;
            bool wait = b == nullptr;
            if (b) {
                std::uint32_t left = Frames(b) - b->offset;
                Anchor(written_);
                // Finds out whether the device keeps time itself. With a 2048-frame buffer,
                // periods of 512 and no time gone by, four writes fill it and a fifth is still
                // tried, as 2048 is not above 2048. A device that refuses it sets paced_; one that
                // accepts it reaches 2560 and must wait until 512 frames of wall time, about 12
                // ms, have passed.
                if (!paced_ && written_ - anchorFrames_ > WallFrames() + bufferFrames_) {
                    wait = true;
                } else if (left > 0) {
                    // At most one period, which is what scratch_ holds, and short enough for a
                    // reset or pause to be noticed soon. With periods of 512, 1300 frames go out
                    // as 512, 512 and 276.
                    auto n = static_cast<snd_pcm_uframes_t>(std::min<std::uint64_t>(left, period_));
                    const auto* src = static_cast<const std::int16_t*>(b->data) + std::size_t(b->offset) * channels_;
                    std::uint32_t vol = volume_.load(std::memory_order_relaxed);
                    if (vol != 0xFFFFFFFFu) src = Scaled(src, n, vol);
                    snd_pcm_sframes_t r = snd_pcm_writei(pcm_, src, n);
                    if (r == -EAGAIN) {
                        // The device does push back, so its own delay is used from now on. Nothing
                        // was taken, and the same frames are offered again after a wait of up to 3
                        // ms.
                        paced_ = true;
                        snd_pcm_wait(pcm_, 3);
                    } else if (r < 0) {
                        // An xrun or a suspend is recovered here; the queue ran dry and what was written has played.
                        if (snd_pcm_recover(pcm_, static_cast<int>(r), 1) < 0) err = static_cast<int>(r);
                        else Rebase();
                    } else {
                        // ALSA may take fewer than n frames, so both counts advance by what it
                        // took.
                        written_ += static_cast<std::uint64_t>(r);
                        b->offset += static_cast<std::uint32_t>(r);
                    }
                }
            }
            std::uint64_t played = PlayedFrames();
            lk.lock();
            if (err) {
                Fail(lk);
                continue;
            }
            // A buffer without frames passes here without a write and keeps its place behind those
            // before it.
            if (b && b->offset == Frames(b) && PopHead(b)) {
                // The stream position after the buffer's last frame. Two buffers of 1000 frames
                // get 1000 and 2000; with 1548 played, only the first is handed back.
                b->mark = written_;
                Append(done_, doneTail_, b);
            }
            // Gathered under the lock but handed back without it, so the callback can queue more.
            WaveBuffer* heard = nullptr;
            WaveBuffer* heardTail = nullptr;
            // Marks do not fall along the list, so the first one not yet reached ends the search.
            while (done_ && done_->mark <= played) {
                WaveBuffer* d = done_;
                done_ = d->link;
                if (!done_) doneTail_ = nullptr;
                --queued_;
                Append(heard, heardTail, d);
            }
            if (heard) {
                lk.unlock();
                HandBack(heard, 0);
                lk.lock();
            } else if (wait) {
                // Frames are still sounding or the output is too far ahead, so look again in 2 ms,
                // or sooner when a call wakes the worker.
                cv_.wait_for(lk, std::chrono::milliseconds(2));
            }
        }
    }

    // After a recovered xrun the PCM is stopped, so everything written counts
    // as played (PlayedFrames) and the wall clock starts again.
    void Rebase() { anchored_ = false; }

    const std::int16_t* Scaled(const std::int16_t* src, snd_pcm_uframes_t n, std::uint32_t vol) {
        // The low half is for even channels, the high half for odd ones. 0x8000 gives about 0.5
        // and turns a sample of 10000 into 5000; a gain is at most 1, so no sample overflows.
        float gain[2] = {static_cast<float>(vol & 0xFFFFu) / 65535.0f, static_cast<float>(vol >> 16) / 65535.0f};
        std::size_t count = static_cast<std::size_t>(n) * channels_;
        for (std::size_t i = 0; i < count; ++i)
            scratch_[i] = static_cast<std::int16_t>(static_cast<float>(src[i]) * gain[(i % channels_) & 1]);
        return scratch_.data();
    }

    // Once started, capture goes on even with no buffer queued: the samples are then read into
    // scratch_ and dropped, so the next buffer gets fresh sound. read counts them as well.
    void RunInput() {
        std::unique_lock<std::mutex> lk(m_);
        std::uint64_t read = 0;
        bool running = false;
        for (;;) {
            if (closed_) return;
            if (resetDone_ != resetRequest_) {
                DoReset(lk);
                read = 0;
                running = false;
                continue;
            }
            if (!started_ || failed_) {
                cv_.wait(lk);
                continue;
            }
            WaveBuffer* b = head_;
            lk.unlock();
            int err = 0;
            // Reached after Start, after a reset and after a recovered error. Anchoring at the
            // frames read so far keeps the time spent stopped from being counted as due.
            if (!running) {
                snd_pcm_prepare(pcm_);
                snd_pcm_start(pcm_);
                running = true;
                anchored_ = false;
                Anchor(read);
            }
            std::uint64_t n = period_;
            if (b) n = std::min<std::uint64_t>(n, Frames(b) - b->offset);
            // A PCM that has data at any moment is held to real time: 10 ms after an anchor at 0,
            // 441 frames are due, and with 256 read at most 185 more are asked for.
            if (!paced_) {
                std::uint64_t due = anchorFrames_ + WallFrames();
                n = due > read ? std::min(n, due - read) : 0;
            }
            // Zero means an empty buffer or nothing due yet; only the second case sleeps.
            if (n == 0) {
                if (b && b->offset == Frames(b)) {
                    // an empty buffer: hand it straight back
                } else {
                    SleepMs(2);
                }
            } else {
                auto* dst = b ? static_cast<std::int16_t*>(b->data) + std::size_t(b->offset) * channels_
                              : scratch_.data();
                snd_pcm_sframes_t r = snd_pcm_readi(pcm_, dst, static_cast<snd_pcm_uframes_t>(n));
                if (r == -EAGAIN) {
                    paced_ = true;
                    snd_pcm_wait(pcm_, 3);
                } else if (r < 0) {
                    // After a recovery the buffer keeps the frames it has, and the next pass
                    // starts the PCM again.
                    if (snd_pcm_recover(pcm_, static_cast<int>(r), 1) < 0) err = static_cast<int>(r);
                    else running = false;
                } else {
                    read += static_cast<std::uint64_t>(r);
                    if (b) b->offset += static_cast<std::uint32_t>(r);
                }
            }
            lk.lock();
            if (err) {
                Fail(lk);
                continue;
            }
            // A partly filled buffer stays at the head and is continued on the next pass.
            if (b && b->offset == Frames(b) && PopHead(b)) {
                --queued_;
                lk.unlock();
                HandBack(b, 0);
                lk.lock();
            }
        }
    }

    snd_pcm_t* pcm_;
    const WaveDirection dir_;
    const int channels_;
    const std::size_t frameBytes_;
    const snd_pcm_uframes_t period_;
    const snd_pcm_uframes_t bufferFrames_;
    WaveCallback cb_;
    void* instance_;
    // Room for one period: scaled output, or input that no buffer is waiting for.
    std::vector<std::int16_t> scratch_;
    std::atomic<std::uint32_t> volume_{0xFFFFFFFFu};

    std::mutex m_;
    std::condition_variable cv_;
    WaveBuffer* head_ = nullptr;  // queued, not yet all handed to ALSA (or not yet filled)
    WaveBuffer* tail_ = nullptr;
    WaveBuffer* done_ = nullptr;  // output: all handed to ALSA, not yet heard
    WaveBuffer* doneTail_ = nullptr;
    int queued_ = 0;
    bool paused_ = false;
    bool started_ = false;
    bool closed_ = false;
    bool failed_ = false;
    // Differs from resetDone_ while a reset waits for the worker.
    unsigned resetRequest_ = 0;
    unsigned resetDone_ = 0;

    // Device thread only.
    std::uint64_t written_ = 0;
    // Set by the first -EAGAIN and kept for the life of the device.
    bool paced_ = false;
    bool anchored_ = false;
    std::int64_t anchorTicks_ = 0;
    std::uint64_t anchorFrames_ = 0;

    // Declared last, so it is destroyed before the fields its loop uses.
    Thread thread_;
};

}  // namespace

// ALSA has one error handler for the whole process, so setting it once serves each backend.
void QuietAlsaErrors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietHandler); });
}

AlsaWaveBackend::AlsaWaveBackend() { QuietAlsaErrors(); }

AlsaWaveBackend::AlsaWaveBackend(std::vector<std::string> pcmNames) : fixed_(std::move(pcmNames)) {
    QuietAlsaErrors();
}

// A device that is busy now may be listed next time, so ids can shift between listings; Open goes
// by the latest one for the direction. An empty fixed_ means the full search.
std::vector<WaveDeviceInfo> AlsaWaveBackend::Devices(WaveDirection dir) {
    std::vector<WaveDeviceInfo> out;
    std::vector<std::string> pcms;
    // A device that fails the probe gets no id, which leaves no gaps and keeps out in step with
    // pcms.
    auto add = [&](const std::string& display, const std::string& pcm, const std::string& probeName) {
        if (static_cast<int>(out.size()) >= kMaxDevices) return;
        WaveDeviceInfo info;
        if (!probe(probeName, dir, info.channels, info.supportsStereo44k16)) return;
        info.name = display;
        info.id = static_cast<int>(out.size());
        out.push_back(info);
        pcms.push_back(pcm);
    };
    if (!fixed_.empty()) {
        for (auto& n : fixed_) add(n, n, n);
    } else {
        add("default", "default", "default");
        int card = -1;
        // card becomes -1 after the last card; one that cannot be opened is passed over.
        while (snd_card_next(&card) >= 0 && card >= 0 && static_cast<int>(out.size()) < kMaxDevices) {
            std::string hw = "hw:" + std::to_string(card);
            snd_ctl_t* ctl = nullptr;
            if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0) continue;
            snd_ctl_card_info_t* ci;
            snd_ctl_card_info_alloca(&ci);
            std::string cardName = hw;
            if (snd_ctl_card_info(ctl, ci) >= 0) cardName = snd_ctl_card_info_get_name(ci);
            int dev = -1;
            while (snd_ctl_pcm_next_device(ctl, &dev) >= 0 && dev >= 0) {
                snd_pcm_info_t* pi;
                snd_pcm_info_alloca(&pi);
                snd_pcm_info_set_device(pi, static_cast<unsigned>(dev));
                snd_pcm_info_set_subdevice(pi, 0);
                snd_pcm_info_set_stream(pi, alsaStream(dir));
                if (snd_ctl_pcm_info(ctl, pi) < 0) continue;
                std::string where = std::to_string(card) + "," + std::to_string(dev);
                std::string display = cardName + ": " + snd_pcm_info_get_name(pi);
                // The plug layer converts rate and format; the channel count is the hardware's.
                int hwChannels = 2;
                bool hwStereo = false;
                // The result is not needed: if the hardware cannot be opened, hwChannels stays 2.
                probe("hw:" + where, dir, hwChannels, hwStereo);
                std::size_t before = out.size();
                add(display, "plughw:" + where, "plughw:" + where);
                // add may have refused the device, and back() would then be another entry.
                if (out.size() > before) out.back().channels = hwChannels;
            }
            snd_ctl_close(ctl);
        }
    }
    // Locked only now, so slow probing does not hold up Open.
    std::lock_guard<std::mutex> g(m_);
    pcm_[dirIndex(dir)] = pcms;
    return out;
}

int AlsaWaveBackend::Open(WaveDirection dir, int id, const WaveFormat& format, WaveCallback callback,
                          void* instance, std::unique_ptr<WaveDevice>& device) {
    std::string name;
    {
        std::lock_guard<std::mutex> g(m_);
        auto& list = pcm_[dirIndex(dir)];
        if (id < 0 || id >= static_cast<int>(list.size())) return kWaveBadDevice;
        name = list[id];
    }
    if (format.channels < 1 || format.samplesPerSec != static_cast<int>(kRate) || format.bitsPerSample != 16)
        return kWaveBadFormat;
    snd_pcm_t* pcm = nullptr;
    // The PCM stays non-blocking after this. Both loops count on -EAGAIN when it is full or has no
    // data.
    int r = snd_pcm_open(&pcm, name.c_str(), alsaStream(dir), SND_PCM_NONBLOCK);
    if (r < 0) return openResult(r);
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = kRate;
    // Wishes only, about 12 ms for the period and 46 or 93 ms for the buffer. ALSA may choose
    // other sizes, so the real ones are read back before the device is made.
    snd_pcm_uframes_t period = 512;
    snd_pcm_uframes_t buffer = dir == WaveDirection::Output ? 2048 : 4096;
    // The rate must be met exactly, since the wall clock reckons with kRate.
    if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
        snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(format.channels)) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0) {
        snd_pcm_close(pcm);
        return kWaveBadFormat;
    }
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if ((r = snd_pcm_hw_params(pcm, hw)) < 0) {
        snd_pcm_close(pcm);
        return openResult(r);
    }
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) >= 0) {
        // Play from the first frame: a queue of tiny buffers must not wait for a threshold.
        if (dir == WaveDirection::Output) snd_pcm_sw_params_set_start_threshold(pcm, sw, 1);
        // Lets snd_pcm_wait return once a whole period can be written or read.
        snd_pcm_sw_params_set_avail_min(pcm, sw, period);
        snd_pcm_sw_params(pcm, sw);
    }
    if (snd_pcm_prepare(pcm) < 0) {
        snd_pcm_close(pcm);
        return kWaveError;
    }
    try {
        // Once made, the device owns the PCM. A thread that cannot be started is reported as
        // kWaveNoMemory too.
        device = std::make_unique<AlsaWaveDevice>(pcm, dir, format.channels, period, buffer, callback, instance);
    } catch (...) {
        snd_pcm_close(pcm);
        return kWaveNoMemory;
    }
    callback(instance, WaveEvent::Opened, nullptr);
    return kWaveOk;
}

}  // namespace plat
