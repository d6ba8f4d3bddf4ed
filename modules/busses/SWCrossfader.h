#pragma once
// The crossfader "Crossfader": fades between two stereo sources, A on inlets 0 and 1 and B on
// inlets 2 and 3, with one fader, a trim per source and a master gain, through two 5 Hz
// smoothed gains. A source with one side connected is heard on both sides.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGSmoothedGain.h"
#include "modules/common/SWInletSignals.h"

class SWCrossfader : public MGSignalProcessor {
public:
    SWCrossfader();
    void Process() override;
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    MGDoubleProperty masterGain{1.0};
    MGDoubleProperty trimA{1.0};
    MGDoubleProperty trimB{1.0};
    MGDoubleProperty fade{0.0};
    MGStaticPropertyTable table;

    // For tests: the smoothers' current values.
    float GainA() const { return smoothA_.value; }
    float GainB() const { return smoothB_.value; }

private:
    MGSmoothedGain smoothA_;
    MGSmoothedGain smoothB_;
    SWInletSignals in_{*this};
};
