/*
 * Keeps the sweep's oscillator and holds the shared values within their bounds for the derived
 * effects. A derived Process calls TakeRate before SweepFrequency, so that a new rate counts for
 * the same block.
 */
#include "modules/flanger/SWSweepEffect.h"

#include "core/signal/MGSignal.h"
#include "modules/common/ValueGuards.h"

SWSweepEffect::SWSweepEffect(double initialRate, double initialFeedback)
    : MGSignalProcessor(nullptr, 1, 1), rate(initialRate), feedback(initialFeedback) {
    table_.AddSine(1.0, 0.5, 0.0, 0.5);
    oscillator_.increment = 1.0;
    oscillator_.table = &table_;
}

void SWSweepEffect::ClearMemory() {
    dcBlocker_ = MGDCBlocker{};
    oscillator_.phase = 0.0;
    dither_.Restart();
    MarkValuesChanged();
}

void SWSweepEffect::TakeRate() {
    if (!rate.TakeChanged()) return;
    const double r = modguard::HoldWithin(rate.GetValue(), kSlowestRate, kFastestRate);
    oscillator_.increment = kTableSize / ((MGSampleRate / MGBlockSize) / r);
}

float SWSweepEffect::SweepFrequency() {
    // Ticking moves the sweep on, so this must be called just once a block.
    const float v = oscillator_.Tick();
    const MGRangeProperty::Range range = frequencyRange.GetValue();
    const auto held = [](float f) {
        return static_cast<float>(modguard::HoldWithin(f, kLowestFrequency, kHighestFrequency));
    };
    const float low = held(range.low), high = held(range.high);
    // With 440 to 1600 Hz, v = 0.5 gives 1020 Hz. A range given high end first also works,
    // sweeping the other way.
    return low + v * (high - low);
}

double SWSweepEffect::HeldFeedback() const {
    return modguard::HoldWithin(feedback.GetValue(), 0.0, kMaxFeedback);
}
