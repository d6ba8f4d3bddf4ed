#pragma once
// The limiter the signal graph puts on an outlet that closes a feedback loop; a
// processor may keep one of its own with other levels.
#include <cstdint>

#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGNoise.h"

// Dither, DC blocker and level limiter on an outlet that closes a feedback loop, so that a
// loop can neither grow without bound nor carry a DC offset, a denormal tail or a NaN for ever.
class MGDynSigContext::OutletLimiter {
public:
    enum State : uint8_t { Idle = 0, Attack = 1, Hold = 2, Release = 3 };

    // The graph's limiter on (source pipe, outlet): threshold 1.0, clip 2.0, 0.05 s ramps.
    OutletLimiter(MGDynSigPipe* sourcePipe, int outletIndex);
    // A limiter with other levels, for use inside a processor.
    OutletLimiter(float threshold, float clipLevel, int attackLength, int releaseLength);

    // The level limiter alone, one block; in and out may be the same signal.
    void Process(const MGSignal& in, MGSignal& out);
    // What the graph does to the outlet at the end of a block, in place: clear non-finite
    // samples, add the dither, block DC, limit.
    void Apply(MGSignal& signal);
    // Back to how it was made: idle at unity gain, the DC blocker empty, the dither from its
    // first seed. The levels stay.
    void Clear();

    float threshold;
    float clipLevel;
    int attackLength;
    int holdLength = 0;
    int releaseLength;
    uint8_t state = Idle;
    float gain = 1.0f;
    float slope = 0.0f;
    int counter = 0;
    MGDCBlocker dcBlocker;
    MGNoise dither{-3.0517578125e-8, 6.103515625e-8};
    MGDynSigPipe* sourcePipe = nullptr;
    int outletIndex = 0;
};
