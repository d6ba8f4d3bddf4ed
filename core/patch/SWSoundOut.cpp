/*
 * Records the latched stereo signal into a wave file, or plays that file back in its place.
 * Process, on the audio side, takes an action, queues a command for the file side and then moves
 * samples through a queue or read-ahead chunks. ServiceFiles carries out the commands, writes and
 * reads under fileLock_. A session number, new for each play or record, tells both sides which
 * chunks and write failures belong to the current run. CloseFile and Reset touch the fields of
 * both sides, so no block may run during them.
 */
#include "core/patch/SWSoundOut.h"

#include <mutex>

#include "core/document/SWWaveOutFile.h"
#include "core/engine/PcmSample.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/signal/MGPropertyUnits.h"
#include "core/signal/MGSignal.h"

namespace {
constexpr int kRate = static_cast<int>(MGSampleRate);  // the file's rate in whole hertz
constexpr int kChunkSamples = 2 * SWSoundOut::kChunkFrames;

double FramesToMs(double frames) { return frames * 1000.0 / kRate; }
}  // namespace

SWSoundOut::SWSoundOut() {
    // A new processor does not act on the initial value.
    action.ClearChanged();
}

SWSoundOut::~SWSoundOut() {
    // After detaching, CloseFile does the remaining file work on this thread, so the last samples
    // are written while the members still exist.
    DetachFromFileThread();
    CloseFile();
}

MGPropertyTable& SWSoundOut::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& u = MGAbstractUnits::Instance();
        c.AddProperty(table, outputFile, "OutputFile", u, 0, 0, true);
        c.AddProperty(table, action, "Action", u, 0, 0, true);
        c.AddProperty(table, fileMode, "FileMode", u, 0, 0, true);
        c.AddProperty(table, punchMode, "PunchMode", u, 0, 0, true);
        c.AddProperty(table, recordDuration, "RecordDuration", u, 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

bool SWSoundOut::PortBuffers(const MGSignal*& left, const MGSignal*& right) const {
    // A play that ends does so inside Process, which sets the state to idle although the block
    // just made has not been handed out. playedLast_ keeps the play buffers selected for that
    // final block.
    if (state_.load(std::memory_order_relaxed) == kPlaying || playedLast_) {
        left = &playLeft_;
        right = &playRight_;
        return true;
    }
    return SWAuxOut::PortBuffers(left, right);
}

// ---------------------------------------------------------------------------
// User-interface thread

void SWSoundOut::CloseFile() {
    std::lock_guard<plat::PiMutex> g(fileLock_);
    // What the audio side asked for is done first: a recording keeps every frame.
    ServiceFiles();
    // ServiceFiles leaves a rest shorter than a chunk in the queue; this writes it, and must do so
    // before the file is closed.
    if (recording_) WriteRecorded(recorded_.Pushed(), false);
    file_.reset();  // fixes the header and closes
    recording_ = false;
    fillSession_ = 0;
    fillChunk_ = 0;
    commands_.Clear();
    recorded_.Clear();
    for (PlayChunk& c : chunks_) c.session.store(0, std::memory_order_relaxed);
    failedSession_.store(0, std::memory_order_relaxed);
    running_ = 0;
    fill_ = 0;
    playChunk_ = 0;
    playSounded_ = false;
}

void SWSoundOut::Reset() {
    CloseFile();
    frameCount_ = 0;
    // A command read from a document or a paste is not carried out.
    action.SetValue(0);
    action.ClearChanged();
    const std::string path = outputFile.GetValue();
    refusal_ = SWWaveOutFile::Refusal::None;
    {
        std::lock_guard<plat::PiMutex> g(fileLock_);
        if (!path.empty()) {
            file_ = std::make_unique<SWWaveOutFile>(path, kRate, 2, false);
            refusal_ = file_->GetRefusal();
            if (!file_->IsOpen()) file_.reset();
        }
        if (file_) {
            lengthMs_.store(FramesToMs(file_->GetFrameCount()), std::memory_order_relaxed);
            positionMs_.store(0.0, std::memory_order_relaxed);
            state_.store(kIdle, std::memory_order_release);
        } else {
            state_.store(kNoFile, std::memory_order_release);
        }
    }
    outputFile.ClearChanged();
}

void SWSoundOut::ResetProperties() {
    outputFile.SetValue("");
    action.SetValue(0);
    fileMode.SetValue(0);
    punchMode.SetValue(0);
    recordDuration.SetValue(300.0);
    CloseFile();
    refusal_ = SWWaveOutFile::Refusal::None;
    state_.store(kNoFile, std::memory_order_release);
    positionMs_.store(0.0, std::memory_order_relaxed);
    lengthMs_.store(0.0, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Audio side

void SWSoundOut::Process() {
    SWAuxOut::Process();
    playedLast_ = false;
    if (state_.load(std::memory_order_relaxed) == kNoFile) return;

    SWSoundIn* in = SWIOContraptionPool::Instance().GetSoundIn();
    const bool soundInRunning = in && in->IsSounding();
    // A mode from a document that is none of the three is manual.
    int punch = punchMode.GetValue();
    if (punch < 0 || punch > 2) punch = 0;

    bool stopDue = false;
    // The command is handled before the samples so that this same block is already recorded or, on
    // a stop, left out.
    if (action.TakeChanged()) TakeCommand(soundInRunning, stopDue);
    if (running_ != 0) {
        int state = state_.load(std::memory_order_relaxed);
        if (state == kArmed && soundInRunning) state_.store(state = kRecording, std::memory_order_release);
        if (state == kRecording) {
            // Recorded before the stop tests, so the block that meets a limit is kept whole.
            // SoundIn is pulled before the graph, so on the block where its file runs out it
            // already counts as stopped, though that block still carries the last samples.
            RecordBlock(stopDue);
            if (punch == 1 && !soundInRunning) stopDue = true;
            if (punch == 2 && static_cast<double>(frameCount_) >= recordDuration.GetValue() * kRate) stopDue = true;
        } else if (state == kPlaying) {
            PlayBlock(stopDue);
            playedLast_ = true;
        }
    }
    if (stopDue) Stop();
}

void SWSoundOut::Ask(const Command& c) {
    Command command = c;
    // The mark ties the command to a place in the sample stream. If 3000 samples were pushed
    // before a new recording is asked for, DoCommand gives those 3000 to the old one, however late
    // it runs.
    command.at = recorded_.Pushed();
    // The queue holds far more than the few commands a file thread can fall
    // behind by; one that does not fit is lost like a dropped block.
    if (!commands_.Push(command)) CountDropout();
    RequestFileWork();
}

void SWSoundOut::TakeCommand(bool soundInRunning, bool& stopDue) {
    const int command = action.GetValue();
    action.SetValue(0);
    action.ClearChanged();
    const int state = state_.load(std::memory_order_relaxed);
    if (command != 1 && command != 2) {
        // Nothing more is recorded or played from this block on.
        running_ = 0;
        stopDue = state != kIdle;
        return;
    }
    // Whatever was recorded so far stays in the file.
    if (state == kRecording) Ask({Command::FinishRecording});
    fill_ = 0;
    running_ = command;
    // Zero is skipped when the counter wraps, since it marks a chunk with no content and the
    // absence of a failure. Chunks left from an earlier play bear another number and so are not
    // played.
    if (++session_ == 0) ++session_;
    if (command == 1) {
        state_.store(kPlaying, std::memory_order_release);
        playSounded_ = false;
        Command play{Command::Play};
        play.session = session_;
        // Playing goes on from whichever chunk is current, not from the first, so the file side
        // must be told where to begin filling.
        play.slot = playChunk_;
        Ask(play);
        return;
    }
    Command record{Command::Record};
    record.overwrite = fileMode.GetValue() == 1;
    record.session = session_;
    Ask(record);
    // Counts this recording alone, so a timed one appended to a long file still gets its full
    // duration.
    frameCount_ = 0;
    int punch = punchMode.GetValue();
    state_.store(punch == 1 && !soundInRunning ? kArmed : kRecording, std::memory_order_release);
}

void SWSoundOut::RecordBlock(bool& stopDue) {
    const float* l = LatchedLeft()->Data();
    const float* r = LatchedRight()->Data();
    std::int16_t block[2 * MGBlockSize];
    for (unsigned f = 0; f < MGBlockSize; ++f) {
        block[2 * f] = SWPcmFromSample(l[f]);
        block[2 * f + 1] = SWPcmFromSample(r[f]);
    }
    frameCount_ += MGBlockSize;
    if (!recorded_.Push(block, 2 * MGBlockSize)) CountDropout();  // the file side is too far behind
    // The file is written a whole chunk at a time.
    if (recorded_.Readable() >= static_cast<std::size_t>(kChunkSamples)) RequestFileWork();
    if (failedSession_.load(std::memory_order_acquire) == session_) stopDue = true;
}

void SWSoundOut::PlayBlock(bool& stopDue) {
    PlayChunk& chunk = chunks_[playChunk_];
    float* l = playLeft_.Data();
    float* r = playRight_.Data();
    // The acquire pairs with the release in ReadAhead: once the number matches, the samples, frame
    // count and last flag are complete.
    if (chunk.session.load(std::memory_order_acquire) != session_) {
        // Not read yet: silence. At the start that is only the wait for the first chunk.
        playLeft_.Fill(0.0f);
        playRight_.Fill(0.0f);
        if (playSounded_) CountDropout();
        return;
    }
    playSounded_ = true;
    // The position shown while playing is where the file has been read to.
    if (fill_ == 0) positionMs_.store(FramesToMs(chunk.endFrame), std::memory_order_relaxed);
    const std::int16_t* in = chunk.samples.data() + fill_;
    for (unsigned f = 0; f < MGBlockSize; ++f) {
        l[f] = SWSampleFromPcm(in[2 * f]);
        r[f] = SWSampleFromPcm(in[2 * f + 1]);
    }
    fill_ += 2 * MGBlockSize;
    // The last chunk is tested first, so it ends the play even when it is full. Blocks must meet a
    // chunk's end exactly, so kChunkFrames has to be a multiple of MGBlockSize.
    if (fill_ >= 2 * static_cast<int>(chunk.frames) && chunk.last) {
        stopDue = true;
    } else if (fill_ >= kChunkSamples) {
        chunk.session.store(0, std::memory_order_release);
        playChunk_ = (playChunk_ + 1) % kPlayChunks;
        fill_ = 0;
        RequestFileWork();
    }
}

void SWSoundOut::Stop() {
    // An armed recording has sent its Record command too, so it is finished like a running one.
    const int state = state_.load(std::memory_order_relaxed);
    Ask({state == kPlaying ? Command::StopPlaying : Command::FinishRecording});
    fill_ = 0;
    running_ = 0;
    action.SetValue(0);
    action.ClearChanged();
    state_.store(kIdle, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// File side

void SWSoundOut::ServiceFiles() {
    std::lock_guard<plat::PiMutex> g(fileLock_);
    Command c;
    while (commands_.Pop(c)) DoCommand(c);
    // Commands go first, as each writes the samples up to its own mark. What was pushed after the
    // last one waits until a whole chunk is ready.
    if (recording_) WriteRecorded(recorded_.Pushed(), true);
    ReadAhead();
}

void SWSoundOut::DoCommand(const Command& c) {
    // Written before recording_ changes, because these samples belong to the run that came before
    // the command. It happens even without a file, which empties the queue.
    WriteRecorded(c.at, false);
    if (!file_) return;
    switch (c.kind) {
        case Command::FinishRecording:
            recording_ = false;
            file_->UpdateHeader();
            PublishFilePosition();
            break;
        case Command::Record:
            fillSession_ = 0;
            if (c.overwrite)
                file_->Restart();
            else
                file_->Seek(file_->GetFrameCount());
            recording_ = true;
            recordSession_ = c.session;
            PublishFilePosition();
            break;
        case Command::Play:
            recording_ = false;
            fillSession_ = c.session;
            fillChunk_ = c.slot;
            file_->Seek(0);
            break;
        case Command::StopPlaying:
            fillSession_ = 0;
            break;
    }
}

void SWSoundOut::WriteRecorded(std::uint64_t upTo, bool wholeChunks) {
    for (;;) {
        const std::uint64_t popped = recorded_.Popped();
        if (popped >= upTo) return;
        const std::uint64_t left = upTo - popped;
        // With wholeChunks set, a short rest stays queued: from two and a half chunks, two are
        // written and the half waits.
        if (wholeChunks && left < static_cast<std::uint64_t>(kChunkSamples)) return;
        const std::size_t n = recorded_.Pop(writeBuffer_.data(), static_cast<std::size_t>(
                                                                      std::min<std::uint64_t>(left, kChunkSamples)));
        if (n == 0) return;
        // After a failed write the rest of that recording is dropped.
        if (!recording_ || !file_) continue;
        const unsigned frames = static_cast<unsigned>(n / 2);
        // A short write ends the recording here, and RecordBlock sees the failed session and asks
        // for a stop. The loop goes on, taking the remaining samples off the queue.
        if (file_->Write(writeBuffer_.data(), frames) != frames) {
            recording_ = false;
            writeFailed_.store(true, std::memory_order_release);
            failedSession_.store(recordSession_, std::memory_order_release);
        }
        PublishFilePosition();
    }
}

void SWSoundOut::ReadAhead() {
    while (fillSession_ != 0 && file_) {
        PlayChunk& chunk = chunks_[fillChunk_];
        // Still to be played.
        if (chunk.session.load(std::memory_order_acquire) == fillSession_) return;
        chunk.frames = file_->Read(chunk.samples.data(), kChunkFrames);
        chunk.endFrame = file_->GetPosition();
        // In an empty file the position and the count are both 0, so the first chunk is also the
        // last and the play ends with its first block.
        chunk.last = file_->GetPosition() == file_->GetFrameCount();
        chunk.session.store(fillSession_, std::memory_order_release);
        fillChunk_ = (fillChunk_ + 1) % kPlayChunks;
        if (chunk.last) fillSession_ = 0;
    }
}

// ReadAhead does not call this: while playing, PlayBlock publishes the position as it begins each
// chunk.
void SWSoundOut::PublishFilePosition() {
    if (!file_) return;
    positionMs_.store(FramesToMs(file_->GetPosition()), std::memory_order_relaxed);
    lengthMs_.store(FramesToMs(file_->GetFrameCount()), std::memory_order_relaxed);
}
