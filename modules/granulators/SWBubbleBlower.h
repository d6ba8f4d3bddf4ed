#pragma once
// "BubbleBlower": a granular generator. Up to 20 overlapping grains at a time, each a short
// slice of one 16-bit wave file (at most 15 s) that starts at a random point of the "Inskip"
// range, transposed, shaped by a raised-cosine attack and decay and panned, on two outlets.
// Onsets come "Density" times a second at exponentially distributed intervals and can be
// pulled towards the tempo clock's grid; every other grain value is drawn from a range.
#include <cstdint>

#include "core/signal/MGProperty.h"
#include "core/signal/MGRotatingPhasor.h"
#include "modules/common/SWPcmSample.h"
#include "modules/common/SWSampleFileSlot.h"
#include "modules/granulators/SWGranulator.h"

// One grain: a read head in the file under an envelope that a rotating phasor draws.
struct SWBubbleGrain {
    enum State : std::uint8_t { Attack = 0, Sustain = 1, Decay = 2, Finished = 3 };

    const std::int16_t* samples = nullptr;  // the blower's, interleaved when stereo
    std::int32_t usableFrames = 0;           // reading stops here
    bool stereo = false;
    double rate = 1.0;          // file frames per output sample
    double readPosition = 0.0;  // in file frames
    std::uint32_t startOffset = 0;  // samples into the block at which the grain begins
    std::uint32_t attack = 0;
    std::uint32_t sustain = 0;
    std::uint32_t decay = 0;
    float leftGain = 0.0f;
    float rightGain = 0.0f;
    std::uint8_t state = Finished;
    MGRotatingPhasor envelope;  // the envelope is its output + 1: 0 .. 2
};

class SWBubbleBlower : public SWGranulator<SWBubbleGrain> {
public:
    SWBubbleBlower();

    void Process() override;
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    // The file in use; none before a file loaded and after one that could not be used.
    const SWPcmSample* GetSample() const { return sample_.CurrentAs<SWPcmSample>(); }
    // Frames a grain may read from: the file's frames less 2 (none without a file).
    std::int32_t GetUsableFrames() const { return usableFrames_; }

    // The table's order, the order of the values in documents and presets: "File",
    // "Amplitude", "Panning", "Inskip", "PitchScaler", "Density", then "QuantizeAmount" to
    // "MaxGrains". Times in milliseconds; the shared ones are the granulator's.
    MGCStringProperty file{nullptr};  // as the sound-file folders store it
    MGRangeProperty inskip{0.0f, 0.0f};  // where grains start, in milliseconds of the file
    MGDoubleProperty density{10.0};  // grains per second

private:
    // The file changed: sounding grains stop and a new one starts at the block's first sample.
    void TakeSample();
    void StartGrain(SWBubbleGrain& g, std::uint32_t start, double level);
    // One block of a grain added into the outlets; false once it has finished.
    bool RenderGrain(SWBubbleGrain& g, float* left, float* right);

    MGStaticPropertyTable table_;

    // Its draws lie in [0.00001, 1), so the log of one is always finite.
    SWRangeGenerator onsetGen_{static_cast<float>(0.00001), 1.0 - static_cast<float>(0.00001)};

    // Loaded off the audio thread; the processor reads it while it is the current one.
    SWSampleFileSlot sample_{file, SWPcmSample::Load};
    const std::int16_t* samples_ = nullptr;
    double rateRatio_ = 1.0;  // the file's rate / the program's rate
    std::int32_t usableFrames_ = 0;
    bool stereo_ = false;
};
