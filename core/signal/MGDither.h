#pragma once
// The dither an effect adds to its input so that its recirculating filters never sink
// into denormals: noise in [-2^-25, 2^-25), far below anything audible.
#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGNoise.h"

struct MGDither : MGNoise {
    MGDither() : MGNoise(-3.0517578125e-8, 6.103515625e-8) {}

    // out[i] = dither + in[i]; in and out may be one signal.
    void AddTo(const MGSignal& in, MGSignal& out) {
        const float* s = in.Data();
        float* d = out.Data();
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = static_cast<float>(Next() + s[i]);
    }

    // out[i] = the blocker's answer to dither + in[i]; in and out may be one signal.
    void AddThroughDCBlocker(const MGSignal& in, MGSignal& out, MGDCBlocker& blocker) {
        const float* s = in.Data();
        float* d = out.Data();
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = blocker.Tick(static_cast<float>(Next() + s[i]));
    }
};
