/*
 * Scales C channels by one ramped gain. A changed "Gain" becomes the ramp's new target, and
 * Process applies that ramp to the channels.
 */
#include "modules/gains/SWGain.h"

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

template <int C>
MGPropertyTable& SWGain<C>::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, gain, "Gain", MGGainUnits::Instance(), 0.0, 1.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

template <int C>
void SWGain<C>::ClearMemory() {
    ramp_ = MGVInterp{};
    // Makes the next Process hand the current gain to the fresh ramp, which otherwise would have
    // no target.
    MarkValuesChanged();
}

template <int C>
void SWGain<C>::Process() {
    if (gain.TakeChanged()) ramp_.SetTarget(modguard::HoldWithin(gain.GetValue(), 0.0, 1.0));
    in_.Take(*this);
    // Every channel runs the same steps of the ramp from where it stood at the block's start.
    MGVInterp channel = ramp_;
    for (int c = 0; c < C; ++c) {
        channel = ramp_;
        channel.Apply(in_[c], OutletSignal(c));
    }
    // Keeps the advanced copy, so the next block continues from there.
    ramp_ = channel;
}

template class SWGain<1>;
template class SWGain<2>;
template class SWGain<4>;
template class SWGain<8>;
