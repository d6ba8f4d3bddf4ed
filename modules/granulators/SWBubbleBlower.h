#pragma once
// "BubbleBlower": a granular generator. Up to 20 overlapping grains at a time, each a short
// slice of one 16-bit wave file (at most 15 s) that starts at a random point of the "Inskip"
// range, transposed, shaped by a raised-cosine attack and decay and panned, on two outlets.
// Onsets come "Density" times a second at exponentially distributed intervals and can be
// pulled towards the tempo clock's grid; every other grain value is drawn from a range.
#include <cstdint>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGRotatingPhasor.h"
#include "core/signal/MGVoiceAllocator.h"
#include "modules/common/SWPcmSample.h"
#include "modules/common/SWSampleFileSlot.h"
#include "modules/granulators/SWRangeGenerator.h"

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

class SWBubbleBlower : public MGSignalProcessor {
public:
    static constexpr int kGrains = 20;

    SWBubbleBlower();

    void Reset() override;
    void Process() override;
    MGPropertyTable& GetPropertyTable() override;

    int GetActiveGrainCount() const { return allocator_.GetActiveCount(); }
    const SWBubbleGrain& GetActiveGrain(int i) const { return *allocator_.GetActive(i); }
    // Samples from the start of the next block to the next onset.
    std::int32_t GetNextOnset() const { return nextOnset_; }
    // The file in use; none before a file loaded and after one that could not be used.
    const SWPcmSample* GetSample() const { return sample_.CurrentAs<SWPcmSample>(); }
    // Frames a grain may read from: the file's frames less 2 (none without a file).
    std::int32_t GetUsableFrames() const { return usableFrames_; }

    // In table order, the order of the values in documents and presets. Times in milliseconds.
    MGCStringProperty file{nullptr};  // as the sound-file folders store it
    MGRangeProperty amplitude{1.0f, 1.0f};
    MGRangeProperty panning{0.0f, 1.0f};
    MGRangeProperty inskip{0.0f, 0.0f};  // where grains start, in milliseconds of the file
    MGRangeProperty pitchScaler{1.0f, 1.0f};
    MGDoubleProperty density{10.0};  // grains per second
    MGDoubleProperty quantizeAmount{0.0};
    MGIntProperty quantizeClocks{24};  // clock ticks of the grid; 0 none
    MGRangeProperty grainDuration{30.0f, 40.0f};
    MGRangeProperty attDecRatio{0.5f, 0.5f};  // the sustained share of a grain
    MGRangeProperty grainSkew{0.5f, 0.5f};    // the attack's share of the rest
    MGIntProperty maxGrains{20};

private:
    // The file changed: sounding grains stop and a new one starts at the block's first sample.
    void TakeSample();
    void FollowRanges();
    void StartGrain(SWBubbleGrain& g, std::uint32_t start, double level);
    // One block of a grain added into the outlets; false once it has finished.
    bool RenderGrain(SWBubbleGrain& g, float* left, float* right);

    MGStaticPropertyTable table_;

    SWRangeGenerator amplitudeGen_, panningGen_, pitchGen_, inskipGen_;
    // Its draws lie in [0.00001, 1), so the log of one is always finite.
    SWRangeGenerator onsetGen_{static_cast<float>(0.00001), 1.0 - static_cast<float>(0.00001)};
    SWRangeGenerator durationGen_, shapeGen_, skewGen_;

    std::int32_t nextOnset_ = 0;
    SWBubbleGrain grains_[kGrains];
    MGVoiceAllocator<SWBubbleGrain> allocator_{grains_, kGrains};

    // Loaded off the audio thread; the processor reads it while it is the current one.
    SWSampleFileSlot sample_{file, SWPcmSample::Load};
    const std::int16_t* samples_ = nullptr;
    double rateRatio_ = 1.0;  // the file's rate / the program's rate
    std::int32_t usableFrames_ = 0;
    bool stereo_ = false;
};
