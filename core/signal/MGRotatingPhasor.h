#pragma once
// A sine oscillator that rotates a point by a fixed angle per sample, in single precision.
// The point keeps its phase when the angle changes. Fill never renormalises it, so a block's
// samples are the plain rotation; the rounding lets the radius (the level) wander over many
// blocks, and an owner that plays for long calls Renormalise between blocks.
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

    // Puts the point back on the unit circle, keeping its phase.
    void Renormalise() {
        const double r = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
        if (r > 0.0) {
            x = static_cast<float>(x / r);
            y = static_cast<float>(y / r);
        }
    }

    // The point lives in registers during the block (the samples could alias it), four
    // samples a turn.
    void Fill(MGSignal& out) {
        float* d = out.Data();
        const float s = sinW, c = cosW;
        float px = x, py = y;
        for (unsigned i = 0; i < MGBlockSize; i += 4) {
            for (unsigned j = i; j < i + 4; ++j) {
                const float ny = s * px + c * py;
                const float nx = c * px - s * py;
                px = nx;
                py = ny;
                d[j] = ny;
            }
        }
        x = px;
        y = py;
    }
};
