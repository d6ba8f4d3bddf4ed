/*
 * Turns a smoothing frequency into one-pole coefficients and multiplies a block by the gliding
 * gain, replacing the output or adding to it. Setup stores the rate before the coefficients are
 * worked out, since they divide by it. The gain reached is carried into the next block.
 */
#include "core/signal/MGSmoothedGain.h"

#include <cmath>

void MGSmoothedGain::Setup(double twoPiFc, double stepRate) {
    rate = static_cast<float>(stepRate);
    SetFrequency(twoPiFc);
    value = 0.0f;
    target = 0.0f;
}

void MGSmoothedGain::SetFrequency(double twoPiFc) {
    const double k = 2.0 - std::cos(twoPiFc / rate);
    // The root below 1 of b*b - 2*k*b + 1 = 0: 31.4159 at 1000 steps a second gives k = 1.000493
    // and b of about 0.969.
    b = static_cast<float>(k - std::sqrt(k * k - 1.0));
    // a + b = 1, so the value settles on the target itself.
    a = 1.0f - b;
}

// The value lives in a register during the block (the samples could alias it), four
// samples a turn.
void MGSmoothedGain::Apply(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* d = out.Data();
    const float at = a * target, keep = b;
    float v = value;
    for (unsigned i = 0; i < MGBlockSize; i += 4) {
        for (unsigned j = i; j < i + 4; ++j) {
            v = at + keep * v;
            d[j] = v * s[j];
        }
    }
    value = v;
    SnapToZero();
}

void MGSmoothedGain::ApplyAdd(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* d = out.Data();
    const float at = a * target, keep = b;
    float v = value;
    for (unsigned i = 0; i < MGBlockSize; i += 4) {
        for (unsigned j = i; j < i + 4; ++j) {
            v = at + keep * v;
            d[j] += v * s[j];
        }
    }
    value = v;
    SnapToZero();
}
