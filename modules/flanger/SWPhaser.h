#pragma once
// The processor of "Phaser": six first-order all-pass sections, their break frequencies
// swept together across "FrequencyRange", with feedback from the last section to the
// first; the dry input is added to the chain.
#include "modules/flanger/SWSweepEffect.h"

class SWPhaser : public SWSweepEffect {
public:
    // The break frequency is held within these, so that every section stays stable.
    static constexpr double kLowestBreak = 1.0;
    static constexpr double kHighestBreak = MGSampleRate / 2;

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

    SWPhaser() : SWSweepEffect(0.55, 0.7) {}

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    void ClearMemory() override;

    MGDoubleProperty depth{1.0};
    MGStaticPropertyTable table;

    // The sections: A at the break frequency, B 1.1 and C 1.2 times above it.
    const AllpassPair& PairA() const { return a_; }
    const AllpassPair& PairB() const { return b_; }
    const AllpassPair& PairC() const { return c_; }

private:
    MGDCBlocker feedbackDCBlocker_;
    AllpassPair a_;
    AllpassPair b_;
    AllpassPair c_;
    float feedbackSample_ = 0.0f;
};
