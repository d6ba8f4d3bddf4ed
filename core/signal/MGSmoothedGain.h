#pragma once
// One-pole gain smoother: per sample value = a x target + b x value.
#include "core/signal/MGSignal.h"

struct MGSmoothedGain {
    // 2 pi fc for the smoothing frequencies the modules use, written as they always were.
    static constexpr double k5Hz = 31.415926;
    static constexpr double k20Hz = 125.663704;

    float rate = 0.0f;
    float value = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    float target = 0.0f;

    // twoPiFc: 2 pi times the smoothing frequency (k5Hz, k20Hz); stepRate: the steps a second
    // (the sample rate, or the block rate for a value that moves once a block). Value and
    // target 0.
    void Setup(double twoPiFc, double stepRate = MGSampleRate);
    // New coefficients for the step rate already set; value and target are kept.
    void SetFrequency(double twoPiFc);
    void SetTarget(double v) { target = static_cast<float>(v); }
    // One step of the one-pole; the new value.
    float Step() { return value = a * target + b * value; }

    // in and out may be the same signal.
    void Apply(const MGSignal& in, MGSignal& out);
    void ApplyAdd(const MGSignal& in, MGSignal& out);
    void ApplyInPlace(MGSignal& signal) { Apply(signal, signal); }

private:
    // Keeps a decayed gain out of the denormal range; the thresholds are not symmetric.
    void SnapToZero() {
        if (value < 1e-7f && value > -1e-8f) value = 0.0f;
    }
};
