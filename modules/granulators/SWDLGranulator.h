#pragma once
// "DLGranulator": a granular effect. Its input, plus the grains fed back, is written into an
// 11-second delay line, and up to 20 grains at a time read short, enveloped, transposed and
// panned slices out of it onto the two outlets, mixed with the dry input. Every grain value is
// drawn from a range; onsets follow a random inter-onset time and can be pulled towards the
// tempo clock's grid. Freeze stops the writing, so the grains keep reading the frozen line.
#include <cstdint>

#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDelayLine.h"
#include "core/signal/MGOutletLimiter.h"
#include "core/signal/MGNoise.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGWetDryMix.h"
#include "modules/granulators/SWGranulator.h"

// One grain: a moving read head on the delay line under a linear attack, sustain and decay.
struct SWDLGrain {
    enum State : std::uint8_t { Waiting = 0, Attack = 1, Sustain = 2, Decay = 3, Finished = 4 };

    double delay = 0.0;  // read delay in seconds; ReadAtRate moves it
    float rate = 1.0f;   // the transposition
    std::int32_t startOffset = 0;  // samples until the grain starts
    std::int32_t attack = 0;
    std::int32_t sustain = 0;
    std::int32_t decay = 0;
    float increment = 0.0f;  // the envelope's step per sample
    float envelope = 0.0f;   // the left outlet's gain now (level x pan law)
    float leftGain = 0.0f;
    float rightRatio = 0.0f;  // the right outlet's gain over the left's
    std::uint8_t state = Finished;
};

class SWDLGranulator : public SWGranulator<SWDLGrain> {
public:
    SWDLGranulator();

    void Process() override;
    // The line, the feedback path and the freeze as in a new granulator.
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    bool IsFrozen() const { return frozen_; }

    // The share of the feedback that a pitch range lets through: 0.05 for a range centred on
    // unison (the grains would ring), rising towards 1 the further and wider it strays.
    static double PitchFeedbackShare(double pitchLow, double pitchHigh);
    // The gain of the grains fed back into the line, from the feedback amount, the mean grain
    // amplitude (taken as 0 when below) and the pitch range's share.
    static double FeedbackGain(double feedback, double meanAmplitude, double pitchShare);
    const MGDelayLine& GetDelayLine() const { return delayLine_; }

    // The table's order, the order of the values in documents and presets: "InputGain",
    // "Amplitude", "Panning", "DelayTime", "Freeze" (not stored), "Feedback", "WetDryMix",
    // "PitchScaler", "InteronsetTime", then "QuantizeAmount" to "MaxGrains". Times in
    // milliseconds; the shared ones are the granulator's.
    MGDoubleProperty inputGain{1.0};
    MGRangeProperty delayTime{0.0f, 0.0f};
    MGBoolProperty freeze{false};
    MGDoubleProperty feedback{0.0};
    MGDoubleProperty wetDryMix{1.0};
    MGRangeProperty interonsetTime{20.0f, 25.0f};

private:
    void FollowRanges();
    // Draws a new grain's values; it starts start samples into the block at level (before
    // its amplitude draw).
    void StartGrain(SWDLGrain& g, std::int32_t start, double level);
    // One block of a grain into the outlets; false once it has finished.
    bool RenderGrain(SWDLGrain& g, float* left, float* right);
    void FeedBack(MGSignal& x);
    void WriteLine(const MGSignal& x);

    MGStaticPropertyTable table_;

    SWRangeGenerator onsetGen_;  // in samples

    MGDelayLine delayLine_{11.0};
    MGSignal input_;  // the inlet, copied first: the outlets may feed it
    MGSignal read_;   // a grain's block from the delay line
    MGSignal x_;      // what goes into the delay line

    // The feedback path.
    MGDynSigContext::OutletLimiter limiter_;
    float lowPassZ_;
    float lowPassY_ = 0.0f;
    float highPassZ_ = 0.0f;
    float highPassS_ = 0.0f;
    MGDCBlocker dcBlocker_;
    MGNoise dither_{-3.0517578125e-8, 6.103515625e-8};
    double pitchFeedback_ = 0.05;  // the feedback's share by the pitch range
    MGWetDryMix mix_;

    // The freeze in force: the line is not written while it is on. Only a real change of
    // state fades, whatever the property's writers do.
    bool frozen_ = false;
    bool freezeWanted_ = false;  // the property's value as last taken
    // This block: whether the write head stands still through it.
    bool headStands_ = false;
};
