#pragma once
// The wet and dry gains of an effect's mix, from a mix value 0 (dry) .. 1 (wet).
#include "core/signal/MGSignal.h"

struct MGWetDryMix {
    float wet = 0.0f;
    float dry = 0.0f;

    void SetMix(double m);

    // out holds the processed signal on entry; in is the dry input.
    void Apply(const MGSignal& in, MGSignal& out) const {
        if (&in != &out) return Mix(in.Data(), out.Data());
        float* d = out.Data();
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = d[i] * wet + d[i] * dry;
    }

private:
    // Apart, the loop vectorises.
    void Mix(const float* __restrict s, float* __restrict d) const {
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = d[i] * wet + s[i] * dry;
    }
};
