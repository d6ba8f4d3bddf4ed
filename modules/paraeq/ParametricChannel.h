#pragma once
// One channel of a parametric equaliser: the DC blocker, then the high shelf, the low shelf
// and the two peaking bands, each working on what the stage before it gave, rounded to a
// float as a block of samples holds it.
#include "core/signal/MGDCBlocker.h"
#include "modules/paraeq/ParametricSections.h"

struct SWParametricChannel {
    SWPeakingSection bp1;
    SWPeakingSection bp2;
    SWShelfSection lowShelf;
    SWShelfSection highShelf;
    MGDCBlocker dcBlocker;

    // dither + in through the DC blocker and the four sections into out. in may be out: each
    // sample is read before it is written.
    void Run(const float* in, const float* dither, float* out);
    // The same in plain code, whatever the processor offers; the samples are the same.
    void RunPortable(const float* in, const float* dither, float* out);

    // The coefficients of other; this channel's memories are kept.
    void CopyCoefficients(const SWParametricChannel& other);
    // Every memory silent; the coefficients stay.
    void Clear();
    // A memory that is not finite any more (a NaN or an infinity came in) starts again from
    // silence, so it cannot stay in the filter.
    void ClearIfNotFinite();
};
