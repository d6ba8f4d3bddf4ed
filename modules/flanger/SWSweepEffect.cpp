#include "modules/flanger/SWSweepEffect.h"

#include "core/signal/MGSignal.h"
#include "modules/common/ValueGuards.h"

SWSweepEffect::SWSweepEffect(double initialRate, double initialFeedback)
    : MGSignalProcessor(nullptr, 1, 1), rate(initialRate), feedback(initialFeedback) {
    table_.AddSine(1.0, 0.5, 0.0, 0.5);
    oscillator_.increment = 1.0;
    oscillator_.table = &table_;
}

void SWSweepEffect::TakeRate() {
    if (!rate.TakeChanged()) return;
    const double increment = kTableSize / ((MGSampleRate / MGBlockSize) / rate.GetValue());
    oscillator_.increment = modguard::HoldWithin(increment, 0.0, kTableSize);
}

float SWSweepEffect::SweepFrequency() {
    const float v = oscillator_.Tick();
    const MGRangeProperty::Range range = frequencyRange.GetValue();
    return range.low + v * (range.high - range.low);
}

double SWSweepEffect::HeldFeedback() const {
    return modguard::HoldWithin(feedback.GetValue(), -kMaxFeedback, kMaxFeedback);
}
