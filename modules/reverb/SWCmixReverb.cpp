/*
 * Wraps the reverberator as a processor with two properties. Each block goes dithered into the
 * left outlet, through the reverberator to both outlets, and is then mixed with the dry input,
 * which must stay unaltered until both mixes are done.
 */
#include "modules/reverb/SWCmixReverb.h"

#include <cmath>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

MGPropertyTable& SWCmixReverb::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, reverbTime, "ReverbTime", MGTimeSecondsUnits::Instance(), kMinReverbTime,
                      kMaxReverbTime, true);
        c.AddProperty(table, wetDryMix, "WetDryMix", MGFractionUnits::Instance(), 0.0, 1.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWCmixReverb::ClearMemory() {
    core_.Clear();
    dither_.Restart();
    // core_.Clear tuned the combs for 1 s; without this mark a stored time of 3 s would not be set
    // again.
    MarkValuesChanged();
}

void SWCmixReverb::Process() {
    const MGSignal& in = InletSignal(0);
    MGSignal& left = OutletSignal(0);
    MGSignal& right = OutletSignal(1);
    // Taken before the core runs, so this block uses it. The 0.0297 s comb gets a gain of about
    // 0.98 at 10 s and 0.13 at 0.1 s.
    if (reverbTime.TakeChanged()) {
        // An endless time would hold the combs at a gain of exactly 1.
        core_.SetReverbTime(modguard::HoldWithin(reverbTime.GetValue(), kMinReverbTime, kMaxReverbTime));
    }
    dither_.AddTo(in, left);
    core_.Process(left, left, right);
    if (wetDryMix.TakeChanged()) mix_.SetMix(modguard::HoldWithin(wetDryMix.GetValue(), 0.0, 1.0));
    mix_.Apply(in, left);
    mix_.Apply(in, right);
}
