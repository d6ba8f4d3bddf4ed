#include "modules/flanger/SWFlanger.h"

#include "modules/common/ValueGuards.h"

MGPropertyTable& SWFlanger::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        AddSweepProperties(c, table);
        c.AddProperty(table, wetDryMix, "WetDryMix", MGFractionUnits::Instance(), 0.0, 1.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWFlanger::ClearMemory() {
    SWSweepEffect::ClearMemory();
    comb_.ClearMemory();  // delay and feedback are taken at once again
}

void SWFlanger::Process() {
    const MGSignal& in = InletSignal(0);
    MGSignal& out = OutletSignal(0);
    TakeRate();
    if (feedback.TakeChanged()) comb_.gain.SetTarget(HeldFeedback());
    if (wetDryMix.TakeChanged()) mix_.SetMix(modguard::HoldWithin(wetDryMix.GetValue(), 0.0, 1.0));

    // A range below about 10 Hz from a document would reach past the comb's memory: the
    // delay is held within it, and a frequency at or below 0 takes the longest delay.
    const float f = SweepFrequency();
    const double longest = comb_.GetLength() - 2;
    comb_.delay.SetTarget(f > 0.0f ? modguard::HoldWithin(MGSampleRate / f, 1.0, longest) : longest);

    ConditionInput(in, out);
    comb_.Process(out, out);
    mix_.Apply(in, out);
}
