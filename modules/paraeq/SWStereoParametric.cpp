#include "modules/paraeq/SWStereoParametric.h"

void SWStereoParametric::ClearMemory() {
    SWMonoParametric::ClearMemory();
    right_.Clear();
}

void SWStereoParametric::Process() {
    if (TakeChanges()) right_.CopyCoefficients(left_);
    // One noise source: the right block continues the left one's sequence.
    dither_.Fill(ditherBlock_);
    dither_.Fill(rightDither_);
    left_.Run(InletSignal(0).Data(), ditherBlock_.Data(), OutletSignal(0).Data());
    right_.Run(InletSignal(1).Data(), rightDither_.Data(), OutletSignal(1).Data());
    left_.ClearIfNotFinite();
    right_.ClearIfNotFinite();
}
