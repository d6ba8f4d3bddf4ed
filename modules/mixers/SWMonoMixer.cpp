/*
 * Sums the connected inlets into one outlet, block by block. Process takes the inlets, sets a new
 * ramp target where a gain or the master changed, and lets each channel's ramp write or add its
 * signal.
 */
#include "modules/mixers/SWMonoMixer.h"

#include "modules/common/ValueGuards.h"

template <int N>
void SWMonoMixer<N>::ClearMemory() {
    ramps_ = {};
    masterPending_ = {};
    // The ramps were just reset, so the gains must count as changed for the next Process to set
    // their targets again.
    this->MarkValuesChanged();
}

template <int N>
void SWMonoMixer<N>::Process() {
    in_.Take(*this);
    const bool masterChanged = this->masterGain.TakeChanged();
    const double master = modguard::HoldWithin(this->masterGain.GetValue(), 0.0, 1.0);
    MGSignal& out = this->OutletSignal(0);
    bool first = true;
    for (int i = 0; i < N; ++i) {
        // An unconnected channel costs nothing: its gain change waits, and so does the master's.
        if (!in_.IsConnected(i)) {
            masterPending_[size_t(i)] = masterPending_[size_t(i)] || masterChanged;
            continue;
        }
        MGVInterp& ramp = ramps_[size_t(i)];
        MGDoubleProperty& gain = this->gains[size_t(i)];
        if (gain.TakeChanged() || masterChanged || masterPending_[size_t(i)]) {
            masterPending_[size_t(i)] = false;
            // A master moved to 0.8 while the channel was unconnected arrives here on
            // reconnection: a gain of 0.5 then gets the target 0.4.
            ramp.SetTarget(modguard::HoldWithin(gain.GetValue(), 0.0, 1.0) * master);
        }
        // The first connected channel, whatever its index, overwrites the outlet's old block; the
        // later ones add to it.
        if (first) {
            ramp.Apply(in_[i], out);
            first = false;
        } else {
            ramp.ApplyAdd(in_[i], out);
        }
    }
    if (first) out.Fill(0.0f);
}

template class SWMonoMixer<2>;
template class SWMonoMixer<3>;
template class SWMonoMixer<4>;
template class SWMonoMixer<6>;
template class SWMonoMixer<8>;
template class SWMonoMixer<12>;
