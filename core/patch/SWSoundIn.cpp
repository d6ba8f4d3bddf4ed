/*
 * Delivers one stereo block per call of PullBlock, taken either from device samples or from a wave
 * file. PullBlock plays two buffers by turns without taking fileLock_, while ServiceFiles fills
 * them under that lock. They hand over through atomics: each buffer's state passes it back and
 * forth, and a pair of start counters tells when a fresh start has been filled. OpenFile and
 * CloseFile reset both sides at once, so no block may run during them.
 */
#include "core/patch/SWSoundIn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/engine/PcmSample.h"
#include "core/signal/MGPropertyUnits.h"
#include "platform/files/BinaryFile.h"

namespace {

// Large enough that a buffer refill is one or two reads from disk.
constexpr std::size_t kFileBufferBytes = 128 * 1024;
// A loop delay beyond a day is taken as a day: the sample count must stay countable.
constexpr double kMaxLoopDelayMs = 24.0 * 3600.0 * 1000.0;

}  // namespace

SWSoundIn::SWSoundIn() : MGSignalProcessor(nullptr, 0, 2) {}

// Detaching comes first because ServiceFiles uses the file, the buffers and the lock, which are
// destroyed after this body.
SWSoundIn::~SWSoundIn() { DetachFromFileThread(); }

MGPropertyTable& SWSoundIn::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& u = MGAbstractUnits::Instance();
        c.AddProperty(table, useADC, "UseADC", u, 0, 0, true);
        c.AddProperty(table, inputFile, "InputFile", u, 0, 0, true);
        c.AddProperty(table, fileIsGood, "FileIsGood", u, 0, 0, true);
        c.AddProperty(table, active, "Active", u, 0, 0, true);
        c.AddProperty(table, loop, "Loop", u, 0, 0, true);
        c.AddProperty(table, loopDelay, "LoopDelay", u, 0, 0, true);
        c.AddProperty(table, autoRewind, "AutoRewind", u, 0, 0, true);
        c.AddProperty(table, location, "Location", u, 0, 0, true);
        c.AddProperty(table, duration, "Duration", u, 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWSoundIn::Reset() {
    OpenFile();
    inputFile.ClearChanged();
}

void SWSoundIn::ResetProperties() {
    useADC.SetValue(true);
    inputFile.SetValue("");
    fileIsGood.SetValue(false);
    active.SetValue(false);
    loop.SetValue(false);
    autoRewind.SetValue(false);
    loopDelay.SetValue(0.0);
    location.SetValue(0.0);
    duration.SetValue(0.0);
    CloseFile();
}

void SWSoundIn::CloseFile() {
    // Declared outside the locked scope, so the file is closed after the lock has been released
    // and a slow close does not hold up ServiceFiles.
    std::unique_ptr<plat::BinaryFile> old;
    {
        std::lock_guard<plat::PiMutex> g(fileLock_);
        old.swap(file_);
        info_ = SWWaveFileInfo{};
        endIn_ = -1;
        channels_ = 0;
        positioned_ = false;
        for (Buffer& b : buffers_) b.state.store(kFull, std::memory_order_relaxed);
    }
}

// The file is probed and opened before the lock is taken, so the file side waits only
// for the exchange of handles.
void SWSoundIn::OpenFile() {
    const std::string path = inputFile.GetValue();
    SWWaveFileInfo info;
    std::unique_ptr<plat::BinaryFile> f;
    // Only mono and stereo files can be played.
    const bool valid = !path.empty() && ReadWaveFileInfo(path, info) && (info.channels == 1 || info.channels == 2);
    if (valid) {
        f = std::make_unique<plat::BinaryFile>();
        if (!f->Open(path, plat::BinaryFile::Mode::Read, kFileBufferBytes) || !f->Seek(info.dataOffset)) f.reset();
    }
    {
        std::lock_guard<plat::PiMutex> g(fileLock_);
        file_.swap(f);
        // A failed open leaves empty info, hence a channels_ of 0, which keeps PullBlock and
        // StartAskedPlay from asking for a start.
        info_ = file_ ? info : SWWaveFileInfo{};
        currentFrame_ = 0;
        pendingSilence_ = 0;
        endIn_ = -1;
        nextRefill_ = 0;
        // No block runs now: the audio side starts over too.
        channels_ = static_cast<int>(info_.channels);
        inUse_ = 0;
        readIndex_ = 0;
        positioned_ = false;
        // Marking the latest start as done cancels one asked for the old file; otherwise
        // ServiceFiles would see it as open work on the new one.
        startDone_.store(startWanted_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        awaitingStart_.store(false, std::memory_order_release);
        for (Buffer& b : buffers_) b.state.store(kFull, std::memory_order_relaxed);
    }
    if (valid) {
        duration.SetValue(info.frames / info.sampleRate * 1000.0);
        location.SetValue(0.0);
    }
    active.SetValue(false);
    fileIsGood.SetValue(file_ != nullptr);
}

void SWSoundIn::PullBlock(const std::int16_t* device, int channelOffset, int stride, float& leftPeak,
                          float& rightPeak) {
    float* l = OutputLeft().Data();
    float* r = OutputRight().Data();
    leftPeak = rightPeak = 0.0f;

    if (useADC.GetValue()) {
        // A stereo pair must fit in the device frame from the offset on: offset 2 needs a stride
        // of at least 4.
        if (!device || channelOffset < 0 || stride < channelOffset + 2) {
            std::fill(l, l + MGBlockSize, 0.0f);
            std::fill(r, r + MGBlockSize, 0.0f);
            return;
        }
        int lmax = 0, rmax = 0;
        const std::int16_t* p = device + channelOffset;
        for (unsigned f = 0; f < MGBlockSize; ++f, p += stride) {
            l[f] = SWSampleFromPcm(p[0]);
            r[f] = SWSampleFromPcm(p[1]);
            lmax = std::max(lmax, std::abs(static_cast<int>(p[0])));
            rmax = std::max(rmax, std::abs(static_cast<int>(p[1])));
        }
        leftPeak = static_cast<float>(lmax) * (1.0f / 32767.0f);
        rightPeak = static_cast<float>(rmax) * (1.0f / 32767.0f);
        return;
    }

    if (active.TakeChanged() && active.GetValue() && channels_ > 0) AskToStart();
    // The counters must match exactly: if start 6 was asked while start 5 was being filled, a done
    // count of 5 keeps the block silent. The acquire pairs with the release in ServiceFiles, so
    // the samples are visible once the count is.
    if (awaitingStart_.load(std::memory_order_relaxed) &&
        startDone_.load(std::memory_order_acquire) == startsAsked_) {
        awaitingStart_.store(false, std::memory_order_release);
        positioned_ = true;
        inUse_ = 0;
        readIndex_ = 0;
    }
    unsigned f = 0;
    if (active.GetValue() && fileIsGood.GetValue() && channels_ > 0 && positioned_ &&
        !awaitingStart_.load(std::memory_order_relaxed)) {
        const int c = channels_;
        int lmax = 0, rmax = 0;
        for (; f < MGBlockSize; ++f) {
            // Tested before each frame, so one block may draw on both buffers. 44100 divides by 1
            // and by 2 channels, so no frame is split between them.
            if (readIndex_ >= kBufferSamples) {
                // This buffer is played out: it is filled again while the other one plays.
                buffers_[inUse_].state.store(kWanted, std::memory_order_release);
                RequestFileWork();
                inUse_ ^= 1;
                readIndex_ = 0;
            }
            const Buffer& b = buffers_[inUse_];
            // The read index stays put, so the sound resumes with the first sample not yet played
            // instead of skipping ahead.
            if (b.state.load(std::memory_order_acquire) != kFull) {
                CountDropout();  // not filled in time: silence until it is
                break;
            }
            // The end index is the first sample after the data. When the data ends exactly with a
            // buffer, the next one carries an end index of 0 and the end is reached on its first
            // frame.
            if (b.endIndex >= 0 && readIndex_ >= b.endIndex) {
                ReachEnd();
                break;
            }
            const std::int16_t* s = &b.samples[readIndex_];
            const std::int16_t right = c == 2 ? s[1] : s[0];
            l[f] = SWSampleFromPcm(s[0]);
            r[f] = SWSampleFromPcm(right);
            lmax = std::max(lmax, std::abs(static_cast<int>(s[0])));
            rmax = std::max(rmax, std::abs(static_cast<int>(right)));
            readIndex_ += c;
        }
        leftPeak = static_cast<float>(lmax) * (1.0f / 32768.0f);
        rightPeak = static_cast<float>(rmax) * (1.0f / 32768.0f);
    }
    std::fill(l + f, l + MGBlockSize, 0.0f);
    std::fill(r + f, r + MGBlockSize, 0.0f);
}

void SWSoundIn::AskToStart() {
    // Both values are stored before the request, since the file work may run inline within it and
    // looks for the new count at once.
    startWanted_.store(++startsAsked_, std::memory_order_release);
    awaitingStart_.store(true, std::memory_order_release);
    RequestFileWork();
}

void SWSoundIn::StartAskedPlay() {
    // Returning before TakeChanged leaves the change for PullBlock to act on. Once it is taken
    // below, the first block does not ask for a second start.
    if (useADC.GetValue() || channels_ == 0 || !active.IsChanged()) return;
    if (active.TakeChanged() && active.GetValue()) AskToStart();
}

void SWSoundIn::ReachEnd() {
    active.SetValue(false);
    location.Publish(autoRewind.GetValue() ? 0.0 : duration.GetValue());
}

void SWSoundIn::ServiceFiles() {
    std::lock_guard<plat::PiMutex> g(fileLock_);
    if (!file_) return;
    // Read once and stored back below: a start asked for during the filling has a newer count, so
    // it stays open for the next call.
    const std::uint32_t wanted = startWanted_.load(std::memory_order_acquire);
    if (wanted != startDone_.load(std::memory_order_relaxed)) {
        // Fills both buffers afresh: refills asked for before are void.
        PositionForPlaying();
        startDone_.store(wanted, std::memory_order_release);
        return;
    }
    // Buffers are asked for in turn; fill them in that order.
    while (buffers_[nextRefill_].state.load(std::memory_order_acquire) == kWanted) {
        Refill(nextRefill_);
        buffers_[nextRefill_].state.store(kFull, std::memory_order_release);
        nextRefill_ ^= 1;
    }
}

// Fills both buffers from the play position and drops any loop silence still owed. Without
// AutoRewind or a moved location, filling goes on from currentFrame_. Buffer 0 comes first because
// PullBlock begins with it.
void SWSoundIn::PositionForPlaying() {
    if (autoRewind.GetValue()) {
        file_->Seek(info_.dataOffset);
        currentFrame_ = 0;
        location.SetValue(0.0);
    }
    // Silence owed by the end of a looped file carries into the buffers filled now.
    pendingSilence_ = 0;
    endIn_ = -1;
    Refill(0);
    Refill(1);
    for (Buffer& b : buffers_) b.state.store(kFull, std::memory_order_release);
    nextRefill_ = 0;
}

// Needs an open file and the file lock held. Each pass of the loop below adds owed silence, adds
// file data or rewinds, until the buffer is full or the data ends.
void SWSoundIn::Refill(int b) {
    Buffer& target = buffers_[b];
    std::int16_t* buf = target.samples.data();
    const int c = static_cast<int>(info_.channels);
    const double rate = info_.sampleRate;

    if (location.TakeChanged()) {
        // The user moved the position; a value from a document is held within the file.
        double ms = location.GetValue();
        if (!std::isfinite(ms) || ms < 0) ms = 0;
        // 1500 ms at 44100 Hz is frame 66150; in stereo that is 264600 bytes into the data. The
        // comparison is made in double, before the cast, so a huge position lands on the end of
        // the data.
        const double frame = std::floor(ms * 0.001 * rate);
        currentFrame_ = frame >= info_.frames ? info_.frames : static_cast<std::uint64_t>(frame);
        file_->Seek(info_.dataOffset + currentFrame_ * c * 2);
        pendingSilence_ = 0;
        endIn_ = -1;
    }
    target.endIndex = -1;
    if (endIn_ >= 0 && endIn_ != b) {
        // The data already ended in the other buffer.
        std::memset(buf, 0, sizeof(std::int16_t) * kBufferSamples);
        return;
    }
    endIn_ = -1;

    int pos = 0;
    while (pos < kBufferSamples) {
        if (pendingSilence_ > 0) {
            const int h = static_cast<int>(std::min<std::uint64_t>(kBufferSamples - pos, pendingSilence_));
            std::memset(buf + pos, 0, sizeof(std::int16_t) * h);
            pos += h;
            pendingSilence_ -= h;
            continue;
        }
        if (currentFrame_ < info_.frames) {
            const std::uint64_t want = std::min<std::uint64_t>(info_.frames - currentFrame_, (kBufferSamples - pos) / c);
            const std::size_t bytes = file_->Read(buf + pos, want * c * 2);
            const std::uint64_t got = bytes / (c * 2);
            pos += static_cast<int>(got * c);
            currentFrame_ += got;
            // A file that ends before its header says: it ends here.
            if (got < want) info_.frames = static_cast<unsigned>(currentFrame_);
            continue;
        }
        // A file found to hold no frames must not loop, or with no delay this loop would rewind it
        // endlessly.
        if (loop.GetValue() && info_.frames > 0) {
            file_->Seek(info_.dataOffset);
            currentFrame_ = 0;
            // Whole frames of silence, so that left and right keep their places.
            double ms = loopDelay.GetValue();
            if (!std::isfinite(ms) || ms < 0) ms = 0;
            ms = std::min(ms, kMaxLoopDelayMs);
            // Counted in samples: 500 ms at 44100 Hz is 22050 frames, or 44100 samples in stereo,
            // exactly one buffer.
            pendingSilence_ = static_cast<std::uint64_t>(ms * 0.001 * rate) * c;
            continue;
        }
        endIn_ = b;
        target.endIndex = pos;
        std::memset(buf + pos, 0, sizeof(std::int16_t) * (kBufferSamples - pos));
        break;
    }
    // During the loop delay the position rests at the end of the file; otherwise it shows how far
    // the file has been read, which runs ahead of the sound.
    location.Publish(pendingSilence_ > 0 ? duration.GetValue() : currentFrame_ / rate * 1000.0);
}
