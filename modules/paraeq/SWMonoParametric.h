#pragma once
// "MParaEQ": a four-band equaliser on one channel. After a DC blocker the signal passes a
// high shelf, a low shelf and two peaking bands, in that order. The stereo equaliser derives
// from it and shares its property table.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"
#include "modules/paraeq/ParametricChannel.h"

class SWMonoParametric : public MGSignalProcessor {
public:
    SWMonoParametric() : SWMonoParametric(1, 1) {}

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    void ClearMemory() override;

    MGDoubleProperty hsCutoffFrequency{10000.0};
    MGDoubleProperty hsGain{0.0};
    MGDoubleProperty bp1CenterFrequency{1000.0};
    // Below the editor's minimum of 85 Hz: a new equaliser runs its bands 20 Hz wide.
    MGDoubleProperty bp1Bandwidth{20.0};
    MGDoubleProperty bp1Gain{0.0};
    MGDoubleProperty bp2CenterFrequency{500.0};
    MGDoubleProperty bp2Bandwidth{20.0};
    MGDoubleProperty bp2Gain{0.0};
    MGDoubleProperty lsCutoffFrequency{100.0};
    MGDoubleProperty lsGain{0.0};
    MGStaticPropertyTable table;

protected:
    SWMonoParametric(int inlets, int outlets);
    // Takes every changed property into the left channel's coefficients; true when any changed.
    bool TakeChanges();

    SWParametricChannel left_;
    MGDither dither_;
    MGSignal ditherBlock_;
};
