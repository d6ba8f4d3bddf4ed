#pragma once
// The processor of output port 0: an output port whose inlets go to the port; besides,
// it records its inlets into a 16-bit stereo 44100 Hz wave file, or plays that file to
// the port in place of its inlets.
//
// "Action" is a command: the processor takes it at the next block and carries it out
// from then on, leaving the property at 0 (stop). So a document, a paste or a preset
// stored while recording holds 0 and never starts a recording again when read.
//
// The file itself is read and written by ServiceFiles: on the engine's file thread
// while audio runs, otherwise inline (see core/engine/SWFileThread.h). Process only
// hands over: recorded samples go into a ring, played ones come from chunks read
// ahead, and the commands that start and stop go in order through a queue of their
// own. Stopping a recording writes what is left and fixes the header in place.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/document/SWWaveOutFile.h"
#include "core/engine/SWFileThread.h"
#include "core/engine/SWSpscRing.h"
#include "core/patch/SWAuxOut.h"
#include "platform/sync/PiMutex.h"

class SWSoundOut : public SWAuxOut, public SWFileClient {
public:
    // Recorder states.
    static constexpr int kNoFile = -1;
    static constexpr int kIdle = 0;
    static constexpr int kRecording = 1;
    static constexpr int kArmed = 2;
    static constexpr int kPlaying = 3;
    // Frames read or written at a time.
    static constexpr int kChunkFrames = 16384;

    SWSoundOut();
    ~SWSoundOut() override;

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    // Opens "OutputFile" (a recording under way is finished first) and drops any
    // pending command. User-interface thread, under the signal-context lock.
    void Reset() override;
    // Every value back to its initial one; the file is finished and closed.
    void ResetProperties();

    // What the port plays: the playback signals while playing (and for the block that
    // ended playback), otherwise the inlets of the last block; false (and none) before
    // the first block after a claim.
    bool PortBuffers(const MGSignal*& left, const MGSignal*& right) const override;

    int GetRecorderState() const { return state_.load(std::memory_order_acquire); }
    // Why "OutputFile" could not be opened by the last Reset (None for no file).
    // User-interface thread.
    SWWaveOutFile::Refusal GetFileRefusal() const { return refusal_; }
    // The file's current position and length in milliseconds.
    double GetPosition() const { return positionMs_.load(std::memory_order_relaxed); }
    double GetLength() const { return lengthMs_.load(std::memory_order_relaxed); }
    // Whether a recording stopped because the file could not be written since the
    // last call (the editor says so).
    bool TakeWriteFailure() { return writeFailed_.exchange(false, std::memory_order_acq_rel); }

    MGCStringProperty outputFile{""};
    MGIntProperty action{0};    // 0 stop, 1 play, 2 record
    MGIntProperty fileMode{0};  // 0 append, 1 overwrite
    MGIntProperty punchMode{0};  // 0 manual, 1 with SoundIn, 2 timed
    MGDoubleProperty recordDuration{300.0};  // seconds
    MGStaticPropertyTable table;

protected:
    void ServiceFiles() override;

private:
    // What the audio side asks of the file side, in order. `at` is the number of
    // recorded samples pushed before it was asked; `session` names the recording or
    // playback it starts.
    struct Command {
        enum Kind : std::uint8_t { Record, FinishRecording, Play, StopPlaying };
        Kind kind = StopPlaying;
        bool overwrite = false;
        std::uint32_t session = 0;
        int slot = 0;
        std::uint64_t at = 0;
    };
    // A chunk read ahead for playback. The file side fills it and tags it with the
    // playback it belongs to; the audio side plays it and sets the tag to 0.
    struct PlayChunk {
        std::array<std::int16_t, 2 * kChunkFrames> samples{};
        unsigned frames = 0;    // read from the file; the rest is zeros
        unsigned endFrame = 0;  // the file's position after reading it
        bool last = false;      // it reached the end of the file
        std::atomic<std::uint32_t> session{0};
    };
    static constexpr int kPlayChunks = 3;
    static constexpr int kRecordChunks = 4;

    // Audio side.
    void TakeCommand(bool soundInRunning, bool& stopDue);
    void RecordBlock(bool& stopDue);
    void PlayBlock(bool& stopDue);
    // Ends a recording or playback: buffered frames written and the header fixed
    // unless it was playing; back to idle.
    void Stop();
    void Ask(const Command& c);

    // File side, under the file lock.
    void DoCommand(const Command& c);
    // Writes the recorded samples up to `upTo` pushed (or only whole chunks).
    void WriteRecorded(std::uint64_t upTo, bool wholeChunks);
    void ReadAhead();
    void PublishFilePosition();
    // Everything asked for done, the file finished and closed, both sides empty.
    // No block runs meanwhile.
    void CloseFile();

    MGSignal playLeft_;
    MGSignal playRight_;
    std::atomic<int> state_{kNoFile};
    std::atomic<double> positionMs_{0.0};
    std::atomic<double> lengthMs_{0.0};
    std::atomic<bool> writeFailed_{false};
    SWWaveOutFile::Refusal refusal_ = SWWaveOutFile::Refusal::None;

    // Audio side.
    int running_ = 0;  // the action being carried out
    // The block just processed was played from the file: the port plays it even when
    // playback ended with it.
    bool playedLast_ = false;
    long frameCount_ = 0;  // frames recorded since the recording started
    int fill_ = 0;         // samples played of the current chunk
    int playChunk_ = 0;
    std::uint32_t session_ = 0;  // the recording or playback under way, counted from 1
    bool playSounded_ = false;   // this playback has played a chunk

    // Between the sides.
    SWSpscRing<Command> commands_{16};
    SWSpscRing<std::int16_t> recorded_{kRecordChunks * 2 * kChunkFrames};
    std::array<PlayChunk, kPlayChunks> chunks_;
    std::atomic<std::uint32_t> failedSession_{0};  // the recording a write failed in

    // File side.
    plat::PiMutex fileLock_{plat::PiMutex::Kind::Recursive};
    std::unique_ptr<SWWaveOutFile> file_;
    bool recording_ = false;      // recorded samples go to the file
    std::uint32_t recordSession_ = 0;
    std::uint32_t fillSession_ = 0;  // the playback being read ahead, or 0
    int fillChunk_ = 0;
    std::array<std::int16_t, 2 * kChunkFrames> writeBuffer_{};
};
