#pragma once
// The processor of "Flanger": a feedback comb whose delay sweeps between the periods of
// the two ends of "FrequencyRange", mixed with the dry input at equal power.
#include "core/signal/MGComb.h"
#include "core/signal/MGWetDryMix.h"
#include "modules/flanger/SWSweepEffect.h"

class SWFlanger : public SWSweepEffect {
public:
    static constexpr double kCombSeconds = 0.1;

    SWFlanger() : SWSweepEffect(1.0, 0.9) {}

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    void ClearMemory() override;

    MGDoubleProperty wetDryMix{0.7};  // 0 dry .. 1 wet
    MGStaticPropertyTable table;

    const MGComb& Comb() const { return comb_; }
    const MGWetDryMix& Mix() const { return mix_; }

private:
    MGComb comb_{kCombSeconds};
    MGWetDryMix mix_{1.0f, 0.0f};
};
