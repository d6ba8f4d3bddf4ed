#pragma once
// The processor of "Phaser": one inlet, one outlet. Six first-order all-pass sections,
// their break frequencies swept together across "FrequencyRange", with feedback from the
// last section to the first; the dry input is added to the chain.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGProperty.h"
#include "modules/flanger/SWSweepOscillator.h"

class SWPhaser : public MGSignalProcessor {
public:
    // Feedback is held within +-this: beyond it the loop would ring for ever or grow.
    static constexpr double kMaxFeedback = 0.95;
    // The break frequency is held within these, so that every section stays stable.
    static constexpr float kLowestBreak = 1.0f;
    static constexpr float kHighestBreak = 22050.0f;

    // Two first-order all-pass sections (z^-1 - c) / (1 - c z^-1) in turn.
    struct AllpassPair {
        float s1 = 0.0f;  // state of the first section
        float s2 = 0.0f;  // state of the second
        float c = 0.0f;
        float minusC = 0.0f;

        void SetBreak(float w) {
            c = (1.0f - w) / (1.0f + w);
            minusC = -c;
        }
        float Tick(float x) {
            const float y1 = minusC * x + s1;
            s1 = x + c * y1;
            const float y2 = minusC * y1 + s2;
            s2 = y1 + c * y2;
            return y2;
        }
    };

    SWPhaser() : MGSignalProcessor(nullptr, 1, 1) {}

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;

    MGRangeProperty frequencyRange{440.0f, 1600.0f};  // hertz
    MGDoubleProperty rate{0.55};                        // sweeps a second
    MGDoubleProperty feedback{0.7};
    MGDoubleProperty depth{1.0};
    MGStaticPropertyTable table;

    // The sections: A at the break frequency, B 1.1 and C 1.2 times above it.
    const AllpassPair& PairA() const { return a_; }
    const AllpassPair& PairB() const { return b_; }
    const AllpassPair& PairC() const { return c_; }
    const SWSweepOscillator& Sweep() const { return sweep_; }

private:
    MGDCBlocker dcBlocker_;
    MGDCBlocker feedbackDCBlocker_;
    SWSweepOscillator sweep_;
    AllpassPair a_;
    AllpassPair b_;
    AllpassPair c_;
    float feedbackSample_ = 0.0f;
    MGDither dither_;
};
