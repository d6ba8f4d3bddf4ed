#pragma once
// The pan-pot mixers "P2Mixer" .. "P12Mixer": N mono inlets placed between a left and a right
// outlet by an equal-power pan law, each at its own gain times the master gain. Pan 0 is hard
// left, 0.5 the centre with both sides at unity, 1 hard right.
#include <array>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGTableLookup.h"
#include "core/signal/MGVInterp.h"
#include "modules/common/SWInletSignals.h"
#include "modules/common/SWPropertyArray.h"

template <int N>
class SWPanPotMixer : public MGSignalProcessor {
public:
    static constexpr int kChannels = N;

    SWPanPotMixer();
    void Process() override;
    // The gains are taken at once again, as in a new mixer.
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    MGDoubleProperty masterGain{0.0};
    std::array<MGDoubleProperty, N> gains = SWPropertyArray<MGDoubleProperty, N>(0.0);
    std::array<MGDoubleProperty, N> pans = SWPropertyArray<MGDoubleProperty, N>(0.5);
    MGStaticPropertyTable table;

private:
    MGFunctionTable panLaw_{1024};
    MGTableLookup lookup_{0.0, 1.0, panLaw_};
    std::array<MGVInterp, N> leftRamps_{};
    std::array<MGVInterp, N> rightRamps_{};
    std::array<bool, N> masterPending_{};  // as in the mono mixer
    SWInletSignals in_{*this};
};

extern template class SWPanPotMixer<2>;
extern template class SWPanPotMixer<3>;
extern template class SWPanPotMixer<4>;
extern template class SWPanPotMixer<6>;
extern template class SWPanPotMixer<8>;
extern template class SWPanPotMixer<12>;

using SWP2Mixer = SWPanPotMixer<2>;
using SWP3Mixer = SWPanPotMixer<3>;
using SWP4Mixer = SWPanPotMixer<4>;
using SWP6Mixer = SWPanPotMixer<6>;
using SWP8Mixer = SWPanPotMixer<8>;
using SWP12Mixer = SWPanPotMixer<12>;
