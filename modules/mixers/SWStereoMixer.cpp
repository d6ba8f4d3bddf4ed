/*
 * Mixes stereo channels into a left and a right outlet, block by block. Process brings each
 * channel's ramp target up to date, writes the ramp's gains for the block into a buffer, and has
 * Mix apply that buffer to both sides. Since targets are set even for unconnected channels, no
 * pending master flag is needed here.
 */
#include "modules/mixers/SWStereoMixer.h"

#include "modules/common/ValueGuards.h"

namespace {

// Scales s by the per-sample gains v; the first channel mixed replaces what d held, later ones add
// to it.
void Mix(float* d, const float* s, const float* v, bool first) {
    if (first) {
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = s[i] * v[i];
    } else {
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] += s[i] * v[i];
    }
}

}  // namespace

template <int N>
void SWStereoMixer<N>::ClearMemory() {
    ramps_ = {};
    this->MarkValuesChanged();
}

template <int N>
void SWStereoMixer<N>::Process() {
    in_.Take(*this);
    const bool masterChanged = this->masterGain.TakeChanged();
    const double master = modguard::HoldWithin(this->masterGain.GetValue(), 0.0, 1.0);
    float* left = this->OutletSignal(0).Data();
    float* right = this->OutletSignal(1).Data();
    bool first = true;
    for (int k = 0; k < N; ++k) {
        // Unlike the mono and pan-pot kinds, the gain is taken whether or not the channel is
        // connected.
        MGVInterp& ramp = ramps_[size_t(k)];
        MGDoubleProperty& gain = this->gains[size_t(k)];
        if (gain.TakeChanged() || masterChanged) ramp.SetTarget(modguard::HoldWithin(gain.GetValue(), 0.0, 1.0) * master);

        const bool hasLeft = in_.IsConnected(2 * k);
        const bool hasRight = in_.IsConnected(2 * k + 1);
        if (!hasLeft && !hasRight) continue;  // nor does the ramp move

        // The gains are worked out once and used for both sides: stepping the ramp separately for
        // each side would advance it twice per sample.
        float v[MGBlockSize];
        if (ramp.count > 0) {
            for (unsigned i = 0; i < MGBlockSize; ++i) {
                ramp.Step();
                v[i] = static_cast<float>(ramp.value);
            }
        } else {
            const float g = static_cast<float>(ramp.value);
            for (unsigned i = 0; i < MGBlockSize; ++i) v[i] = g;
        }
        // A missing side borrows the other's signal: if channel 1 has only inlet 3 connected, both
        // l and r are inlet 3.
        const MGSignal& l = in_[hasLeft ? 2 * k : 2 * k + 1];
        const MGSignal& r = in_[hasRight ? 2 * k + 1 : 2 * k];
        Mix(left, l.Data(), v, first);
        Mix(right, r.Data(), v, first);
        first = false;
    }
    // Nothing was mixed, so the outlets still need their silence.
    if (first) {
        this->OutletSignal(0).Fill(0.0f);
        this->OutletSignal(1).Fill(0.0f);
    }
}

template class SWStereoMixer<2>;
template class SWStereoMixer<3>;
template class SWStereoMixer<4>;
template class SWStereoMixer<6>;
template class SWStereoMixer<8>;
template class SWStereoMixer<12>;
