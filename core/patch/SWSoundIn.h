#pragma once
// The processor of input port 0: either the device input or a 16-bit wave file (mono
// or stereo) read from disk through two alternating buffers, with looping after a
// delay of silence, rewinding, and seeking by "Location". The engine pulls it once per
// block before the graph runs (the export pulls it without device input); its own
// Process does nothing.
//
// The file is read by ServiceFiles: on the engine's file thread while audio runs,
// otherwise inline (see core/engine/SWFileThread.h). The block that uses up a buffer
// asks for it to be filled again while the other one plays; a buffer not filled in
// time plays silence. Starting to play asks for both buffers to be filled from the
// start position, and the file sounds from the first block that finds them ready.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/document/SWWaveFileInfo.h"
#include "core/engine/SWFileThread.h"
#include "core/patch/MGSignalProcessor.h"
#include "platform/sync/PiMutex.h"

namespace plat {
class BinaryFile;
}

class SWSoundIn : public MGSignalProcessor, public SWFileClient {
public:
    // Samples per file buffer: one second of mono, half a second of stereo.
    static constexpr int kBufferSamples = 44100;

    SWSoundIn();
    ~SWSoundIn() override;

    MGPropertyTable& GetPropertyTable() override;
    void Process() override {}
    // Reopens "InputFile" and takes its changed bit. User-interface thread, with the
    // signal-context lock held (or no audio running).
    void Reset() override;
    // Every property back to its initial value (each through SetValue); the file closes.
    void ResetProperties();

    // Its two outlet signals (input port 0).
    MGSignal& OutputLeft() { return OutletSignal(0); }
    MGSignal& OutputRight() { return OutletSignal(1); }

    // One block into the outlets: device samples (at the channel offset, `stride`
    // channels a frame) while "UseADC" is set, else the file; the peaks of the block.
    // Device samples may be none (nothing routed): the block is silent.
    void PullBlock(const std::int16_t* device, int channelOffset, int stride, float& leftPeak, float& rightPeak);
    // A play of the file asked for while no block ran (the editor's play button with audio
    // off) starts now: its buffers are filled before this returns unless the file thread has
    // the file side, so that the first block sounds the file. User-interface thread, while no
    // block runs.
    void StartAskedPlay();

    // Whether the processor reads the device rather than its file.
    bool ReadsDevice() const { return useADC.GetValue(); }
    // "Active": the file is playing, or about to.
    bool IsPlaying() const { return active.GetValue(); }
    // Playing and sounding: not waiting for its first buffers (what a recording
    // synchronised with SoundIn follows).
    bool IsSounding() const { return IsPlaying() && !awaitingStart_.load(std::memory_order_acquire); }

    MGBoolProperty useADC{true};
    MGCStringProperty inputFile{""};
    MGBoolProperty fileIsGood{false};
    MGBoolProperty active{false};
    MGBoolProperty loop{false};
    MGDoubleProperty loopDelay{0.0};  // milliseconds
    MGBoolProperty autoRewind{false};
    MGDoubleProperty location{0.0};  // milliseconds: the read position
    MGDoubleProperty duration{0.0};  // milliseconds
    MGStaticPropertyTable table;

protected:
    void ServiceFiles() override;

private:
    // A buffer is filled by the file side and played by the audio side; its state
    // hands it over.
    enum BufferState { kFull, kWanted };
    struct Buffer {
        std::array<std::int16_t, kBufferSamples> samples{};
        // Where the data of a file that does not loop ends in it, or -1.
        int endIndex = -1;
        std::atomic<int> state{kFull};
    };

    void OpenFile();
    void CloseFile();
    // Asks for both buffers to be filled from the play position; the file sounds from the
    // block that finds them filled.
    void AskToStart();
    // Reaching the last sample of a file that does not loop (audio side).
    void ReachEnd();

    // The file side, under the file lock.
    void PositionForPlaying();
    void Refill(int b);

    plat::PiMutex fileLock_{plat::PiMutex::Kind::Recursive};
    std::array<Buffer, 2> buffers_;

    // Audio side. The channel count of the open file (0: none) changes only while no
    // block runs (the signal-context lock).
    int channels_ = 0;
    int inUse_ = 0;
    int readIndex_ = 0;
    bool positioned_ = false;  // the buffers hold this file from the play position
    std::uint32_t startsAsked_ = 0;
    std::atomic<bool> awaitingStart_{false};

    // Between the sides: starts asked for, and starts done.
    std::atomic<std::uint32_t> startWanted_{0};
    std::atomic<std::uint32_t> startDone_{0};

    // File side.
    std::unique_ptr<plat::BinaryFile> file_;
    SWWaveFileInfo info_;
    std::uint64_t currentFrame_ = 0;    // the next frame to read from the file
    std::uint64_t pendingSilence_ = 0;  // samples of loop delay still to insert
    int endIn_ = -1;                    // the buffer in which the data ended, or -1
    int nextRefill_ = 0;                // buffers are filled in turn
};
