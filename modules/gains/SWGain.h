#pragma once
// The gains "MGain", "SGain", "QGain" and "OGain": C channels (1, 2, 4, 8) scaled by one
// "Gain", whose changes are ramped over one block; one ramp serves every channel, so they
// stay in step.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGVInterp.h"
#include "modules/common/SWInletSignals.h"

template <int C>
class SWGain : public MGSignalProcessor {
public:
    static constexpr int kChannels = C;

    SWGain() : MGSignalProcessor(nullptr, C, C) {}
    void Process() override;
    // The gain is taken at once again, as in a new one.
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    MGDoubleProperty gain{0.0};
    MGStaticPropertyTable table;

private:
    MGVInterp ramp_;
    SWInletSignals in_{*this};
};

extern template class SWGain<1>;
extern template class SWGain<2>;
extern template class SWGain<4>;
extern template class SWGain<8>;

using SWMGain = SWGain<1>;
using SWSGain = SWGain<2>;
using SWQGain = SWGain<4>;
using SWOGain = SWGain<8>;
