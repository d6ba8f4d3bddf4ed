#pragma once
// The processor of output port 0: an output port whose inlets go to the port; besides,
// it records its inlets into a 16-bit stereo 44100 Hz wave file, or plays that file to
// the port in place of its inlets.
//
// "Action" is a command: the processor takes it at the next block and carries it out
// from then on, leaving the property at 0 (stop). So a document, a paste or a preset
// stored while recording holds 0 and never starts a recording again when read.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/patch/SWAuxOut.h"

class SWWaveOutFile;

class SWSoundOut : public SWAuxOut {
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
    MGIntProperty recordDuration{300};  // whole seconds
    MGStaticPropertyTable table;

private:
    void TakeCommand(bool soundInRunning, bool& stopDue);
    void RecordBlock();
    void PlayBlock(bool& stopDue);
    // Writes what the buffer holds; false when the file took less.
    bool FlushBuffer();
    // Ends a recording or playback: buffered frames written and the header fixed
    // unless it was playing; back to idle.
    void Stop();
    void PublishPosition();
    void DeleteFile();

    MGSignal playLeft_;
    MGSignal playRight_;
    std::unique_ptr<SWWaveOutFile> file_;
    int running_ = 0;  // the action being carried out
    // The block just processed was played from the file: the port plays it even when
    // playback ended with it.
    bool playedLast_ = false;
    long frameCount_ = 0;
    std::array<std::int16_t, 2 * kChunkFrames> buffer_{};
    int fill_ = 0;  // samples
    std::atomic<int> state_{kNoFile};
    std::atomic<double> positionMs_{0.0};
    std::atomic<double> lengthMs_{0.0};
    std::atomic<bool> writeFailed_{false};
};
