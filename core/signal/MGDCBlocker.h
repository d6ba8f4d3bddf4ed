#pragma once
// One-pole filter that removes DC: y = 0.999827 x - 0.999827 x1 + 0.999655 y1.
#include "core/signal/MGSignal.h"

struct MGDCBlocker {
    float x1 = 0.0f;  // previous input
    float y1 = 0.0f;  // previous output

    float Tick(float x) {
        const float y = 0.999827f * x - 0.999827f * x1 + 0.999655f * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // in and out may be the same signal. The memory lives in registers during the block:
    // the samples could alias it.
    void Process(const MGSignal& in, MGSignal& out) {
        const float* s = in.Data();
        float* d = out.Data();
        MGDCBlocker m = *this;
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = m.Tick(s[i]);
        *this = m;
    }
};
