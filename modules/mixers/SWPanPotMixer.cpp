/*
 * Places mono channels between two outlets, block by block. For each connected channel Process
 * turns gain, master and pan into one target per side, which two ramps then follow while they
 * write or add the channel to the left and right outlets. An unconnected channel keeps its changes
 * waiting, the master's in masterPending_ and its own in the properties.
 */
#include "modules/mixers/SWPanPotMixer.h"

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

template <int N>
SWPanPotMixer<N>::SWPanPotMixer() : MGSignalProcessor(nullptr, N, 2) {
    // Process reads this curve through lookup_ for both sides.
    panLaw_.MakeEqualPowerCurve();
}

template <int N>
MGPropertyTable& SWPanPotMixer<N>::GetPropertyTable() {
    // A channel's gain and pan stand together in the table, although they live in two arrays.
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, masterGain, "MasterGain", MGGainUnits::Instance(), 0.0, 1.0, true);
        for (int i = 0; i < N; ++i) {
            c.AddProperty(table, gains[size_t(i)], SWIndexedName("Gain_", i), MGGainUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, pans[size_t(i)], SWIndexedName("Pan_", i), MGPanningUnits::Instance(), 0.0, 1.0, true);
        }
    });
    table.SetClassInfo(info);
    return table;
}

template <int N>
void SWPanPotMixer<N>::ClearMemory() {
    leftRamps_ = {};
    rightRamps_ = {};
    masterPending_ = {};
    // Without this the next Process would see no change and leave the new ramps without targets.
    MarkValuesChanged();
}

template <int N>
void SWPanPotMixer<N>::Process() {
    in_.Take(*this);
    const bool masterChanged = masterGain.TakeChanged();
    const double master = modguard::HoldWithin(masterGain.GetValue(), 0.0, 1.0);
    MGSignal& left = OutletSignal(0);
    MGSignal& right = OutletSignal(1);
    bool first = true;
    for (int i = 0; i < N; ++i) {
        const size_t c = size_t(i);
        if (!in_.IsConnected(i)) {
            masterPending_[c] = masterPending_[c] || masterChanged;
            continue;
        }
        // A pan change that comes with a gain change is taken in the next block, which
        // recomputes the same targets.
        bool changed = gains[c].TakeChanged();
        if (!changed) changed = pans[c].TakeChanged();
        if (changed || masterChanged || masterPending_[c]) {
            masterPending_[c] = false;
            const double g = modguard::HoldWithin(gains[c].GetValue(), 0.0, 1.0) * master;
            const double pan = modguard::HoldWithin(pans[c].GetValue(), 0.0, 1.0);
            // One curve serves both sides, read from opposite ends: pan 0.25 looks up 0.25 for the
            // left and 0.75 for the right. At 0.5 both read the same point, so the sides are
            // equal.
            leftRamps_[c].SetTarget(lookup_.Lookup(pan) * g);
            rightRamps_[c].SetTarget(lookup_.Lookup(1.0 - pan) * g);
        }
        if (first) {
            leftRamps_[c].Apply(in_[i], left);
            rightRamps_[c].Apply(in_[i], right);
            first = false;
        } else {
            leftRamps_[c].ApplyAdd(in_[i], left);
            rightRamps_[c].ApplyAdd(in_[i], right);
        }
    }
    // With no channel connected nothing has written the outlets, which would otherwise keep their
    // old contents.
    if (first) {
        left.Fill(0.0f);
        right.Fill(0.0f);
    }
}

// The member bodies are in this file and the header declares these widths extern, so a new width
// needs a line in both.
template class SWPanPotMixer<2>;
template class SWPanPotMixer<3>;
template class SWPanPotMixer<4>;
template class SWPanPotMixer<6>;
template class SWPanPotMixer<8>;
template class SWPanPotMixer<12>;
