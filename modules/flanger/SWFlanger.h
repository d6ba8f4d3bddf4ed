#pragma once
// The processor of "Flanger": one inlet, one outlet. A feedback comb whose delay sweeps
// between the periods of the two ends of "FrequencyRange", mixed with the dry input at
// equal power.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGComb.h"
#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGWetDryMix.h"
#include "modules/flanger/SWSweepOscillator.h"

class SWFlanger : public MGSignalProcessor {
public:
    static constexpr double kCombSeconds = 0.1;
    // Feedback is held within +-this: beyond it the comb would ring for ever or grow.
    static constexpr double kMaxFeedback = 0.95;

    SWFlanger() : MGSignalProcessor(nullptr, 1, 1) {}

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;

    MGRangeProperty frequencyRange{440.0f, 1600.0f};  // hertz
    MGDoubleProperty rate{1.0};                         // sweeps a second
    MGDoubleProperty feedback{0.9};
    MGDoubleProperty wetDryMix{0.7};  // 0 dry .. 1 wet
    MGStaticPropertyTable table;

    const MGComb& Comb() const { return comb_; }
    const SWSweepOscillator& Sweep() const { return sweep_; }
    const MGWetDryMix& Mix() const { return mix_; }

private:
    MGComb comb_{kCombSeconds};
    MGDCBlocker dcBlocker_;
    MGWetDryMix mix_{1.0f, 0.0f};
    SWSweepOscillator sweep_;
    MGDither dither_;
};
