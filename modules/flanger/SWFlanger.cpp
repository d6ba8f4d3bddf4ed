#include "modules/flanger/SWFlanger.h"

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

MGPropertyTable& SWFlanger::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& hz = MGFrequencyUnits::Instance();
        const MGPropertyUnits& fraction = MGFractionUnits::Instance();
        c.AddProperty(table, frequencyRange, "FrequencyRange", hz, 20.0, 4000.0, true);
        c.AddProperty(table, rate, "Rate", hz, 0.001, 100.0, true);
        c.AddProperty(table, feedback, "Feedback", fraction, 0.0, kMaxFeedback, true);
        c.AddProperty(table, wetDryMix, "WetDryMix", fraction, 0.0, 1.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWFlanger::Process() {
    const MGSignal& in = InletSignal(0);
    MGSignal& out = OutletSignal(0);
    if (rate.TakeChanged()) sweep_.SetRate(rate.GetValue());
    if (feedback.TakeChanged())
        comb_.gain.SetTarget(modguard::HoldWithin(feedback.GetValue(), -kMaxFeedback, kMaxFeedback));
    if (wetDryMix.TakeChanged()) mix_.SetMix(modguard::FiniteMix(wetDryMix.GetValue()));

    const float v = sweep_.Tick();
    const MGRangeProperty::Range range = frequencyRange.GetValue();
    const float f = range.low + v * (range.high - range.low);
    // A range below about 10 Hz from a document would reach past the comb's memory: the
    // delay is held within it, and a frequency at or below 0 takes the longest delay.
    const double longest = comb_.GetLength() - 2;
    comb_.delay.SetTarget(f > 0.0f ? modguard::HoldWithin(MGSampleRate / f, 1.0, longest) : longest);

    dither_.AddThroughDCBlocker(in, out, dcBlocker_);
    comb_.Process(out, out);
    mix_.Apply(in, out);
}
