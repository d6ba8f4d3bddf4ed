#pragma once
// The processor of input port 0: either the device input or a 16-bit wave file (mono
// or stereo) read from disk through two alternating buffers, with looping after a
// delay of silence, rewinding, and seeking by "Location". The engine pulls it once per
// block before the graph runs (the export pulls it without device input); its own
// Process does nothing.
#include <array>
#include <cstdint>
#include <memory>

#include "core/document/SWWaveFileInfo.h"
#include "core/patch/MGSignalProcessor.h"
#include "platform/sync/PiMutex.h"

namespace plat {
class BinaryFile;
}

class SWSoundIn : public MGSignalProcessor {
public:
    // Samples per file buffer: one second of mono, half a second of stereo.
    static constexpr int kBufferSamples = 44100;

    SWSoundIn();
    ~SWSoundIn() override;

    MGPropertyTable& GetPropertyTable() override;
    void Process() override {}
    // Reopens "InputFile" and takes its changed bit. User-interface thread.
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

    // Whether the processor reads the device rather than its file.
    bool ReadsDevice() const { return useADC.GetValue(); }
    bool IsPlaying() const { return active.GetValue(); }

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

private:
    void OpenFile();
    void PositionForPlaying();
    // Fills buffer b from the file (under the file lock).
    void Refill(int b);
    // Reaching the last sample of a file that does not loop.
    void ReachEnd();
    void CloseFile();

    plat::PiMutex fileLock_{plat::PiMutex::Kind::Recursive};
    std::unique_ptr<plat::BinaryFile> file_;
    SWWaveFileInfo info_;
    std::array<std::array<std::int16_t, kBufferSamples>, 2> buffers_{};
    int inUse_ = 0;
    int readIndex_ = 0;
    std::uint64_t currentFrame_ = 0;  // the next frame to read from the file
    std::uint64_t pendingSilence_ = 0;  // samples of loop delay still to insert
    // Where the data of a file that does not loop ends: buffer and sample index,
    // or buffer -1 while the end is not in a buffer.
    int endBuffer_ = -1;
    int endIndex_ = 0;
};
