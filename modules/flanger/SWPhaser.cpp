/*
 * Sets the all-pass breaks once per block from the shared sweep, then runs the conditioned input
 * through the pairs sample by sample. The chain's output, freed of DC, is kept in feedbackSample_
 * for the next sample, also across blocks. Depth scales only the chain, so at 0 the dry input
 * alone remains.
 */
#include "modules/flanger/SWPhaser.h"

#include "modules/common/ValueGuards.h"

MGPropertyTable& SWPhaser::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        AddSweepProperties(c, table);
        c.AddProperty(table, depth, "Depth", MGFractionUnits::Instance(), 0.0, 1.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWPhaser::ClearMemory() {
    SWSweepEffect::ClearMemory();
    // The coefficients can stay, as Process sets them before use.
    for (AllpassPair* p : {&a_, &b_, &c_}) p->s1 = p->s2 = 0.0f;
    feedbackDCBlocker_ = MGDCBlocker{};
    feedbackSample_ = 0.0f;
}

void SWPhaser::Process() {
    const MGSignal& in = InletSignal(0);
    MGSignal& out = OutletSignal(0);
    TakeRate();

    // At or below 0 a section would turn unstable; a broken range rests at the bottom.
    const float f = static_cast<float>(modguard::HoldWithin(SweepFrequency(), kLowestBreak, kHighestBreak));
    // The break as a fraction of half the sample rate: 2205 Hz gives 0.1, hence c = 0.9 / 1.1,
    // about 0.818.
    const float w = static_cast<float>(f / (MGSampleRate * 0.5));
    a_.SetBreak(w);
    b_.SetBreak(static_cast<float>(w * 1.1));
    c_.SetBreak(static_cast<float>(w * 1.2));

    ConditionInput(in, out);
    const float fb = static_cast<float>(HeldFeedback());
    float* o = out.Data();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float u = feedbackSample_ * fb + o[i];
        const float y = a_.Tick(b_.Tick(c_.Tick(u)));
        o[i] = y;
        feedbackSample_ = feedbackDCBlocker_.Tick(y);
    }
    out.Scale(static_cast<float>(modguard::HoldWithin(depth.GetValue(), 0.0, 1.0)));
    out.Add(in);
}
