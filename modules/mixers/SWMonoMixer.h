#pragma once
// The mono mixers "M2Mixer" .. "M12Mixer": N inlets summed into one outlet, each at its own
// gain times the master gain; every change of a product is ramped over one block.
#include <array>

#include "core/signal/MGVInterp.h"
#include "modules/common/SWInletSignals.h"
#include "modules/mixers/SWChannelGains.h"

template <int N>
class SWMonoMixer : public SWChannelGains<N> {
public:
    SWMonoMixer() : SWChannelGains<N>(N, 1) {}
    void Process() override;
    // The gains are taken at once again, as in a new mixer.
    void ClearMemory() override;

private:
    std::array<MGVInterp, N> ramps_{};
    // A master change that came while the channel was unconnected, still to be applied.
    std::array<bool, N> masterPending_{};
    SWInletSignals in_{*this};
};

extern template class SWMonoMixer<2>;
extern template class SWMonoMixer<3>;
extern template class SWMonoMixer<4>;
extern template class SWMonoMixer<6>;
extern template class SWMonoMixer<8>;
extern template class SWMonoMixer<12>;

using SWM2Mixer = SWMonoMixer<2>;
using SWM3Mixer = SWMonoMixer<3>;
using SWM4Mixer = SWMonoMixer<4>;
using SWM6Mixer = SWMonoMixer<6>;
using SWM8Mixer = SWMonoMixer<8>;
using SWM12Mixer = SWMonoMixer<12>;
