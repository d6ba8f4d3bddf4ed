#pragma once
// The stereo mixers "S2Mixer" .. "S12Mixer": N stereo channels (channel k on inlets 2k left and
// 2k + 1 right) summed into a left and a right outlet, each channel at its own gain times the
// master gain, ramped over one block. A channel with one side connected is heard on both.
#include <array>

#include "core/signal/MGVInterp.h"
#include "modules/common/SWInletSignals.h"
#include "modules/mixers/SWChannelGains.h"

template <int N>
class SWStereoMixer : public SWChannelGains<N> {
public:
    SWStereoMixer() : SWChannelGains<N>(2 * N, 2) {}
    void Process() override;
    // The gains are taken at once again, as in a new mixer.
    void ClearMemory() override;

private:
    std::array<MGVInterp, N> ramps_{};
    SWInletSignals in_{*this};
};

extern template class SWStereoMixer<2>;
extern template class SWStereoMixer<3>;
extern template class SWStereoMixer<4>;
extern template class SWStereoMixer<6>;
extern template class SWStereoMixer<8>;
extern template class SWStereoMixer<12>;

using SWS2Mixer = SWStereoMixer<2>;
using SWS3Mixer = SWStereoMixer<3>;
using SWS4Mixer = SWStereoMixer<4>;
using SWS6Mixer = SWStereoMixer<6>;
using SWS8Mixer = SWStereoMixer<8>;
using SWS12Mixer = SWStereoMixer<12>;
