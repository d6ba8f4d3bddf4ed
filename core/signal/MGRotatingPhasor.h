#pragma once
// A sine oscillator that rotates a point by a fixed angle per sample, in single precision.
// The point keeps its phase when the angle changes. sin w and cos w are rounded to floats,
// so the radius drifts a little every sample; an owner that runs for long renormalises once
// a block.
#include <cmath>

#include "core/signal/MGSignal.h"

struct MGRotatingPhasor {
    float sinW = 0.0f;
    float cosW = 0.0f;
    float x = 1.0f;
    float y = 0.0f;

    // The rotation per sample, in radians; the point is kept.
    void SetOmega(float w) {
        sinW = static_cast<float>(std::sin(static_cast<double>(w)));
        cosW = static_cast<float>(std::cos(static_cast<double>(w)));
    }

    float Tick() {
        const float ny = sinW * x + cosW * y;
        const float nx = cosW * x - sinW * y;
        x = nx;
        y = ny;
        return ny;
    }

    // Pulls the point back onto the unit circle (one Newton step towards radius 1).
    void Renormalise() {
        const float k = (3.0f - (x * x + y * y)) * 0.5f;
        x *= k;
        y *= k;
    }

    void Fill(MGSignal& out) {
        float* d = out.Data();
        for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = Tick();
    }
};
