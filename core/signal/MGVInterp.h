#pragma once
// A linear ramp: the first value is taken at once, every later one is reached over
// exactly one block. Also the delay and gain ramps of the comb and all-pass filters.
#include <cstdint>

#include "core/signal/MGSignal.h"

struct MGVInterp {
    int32_t count = -1;  // samples left in the ramp; -1 until the first value is set
    double value = 0.0;
    double increment = 0.0;

    void SetTarget(double v) {
        if (count < 0) {
            count = 0;
            value = v;
        } else {
            count = static_cast<int32_t>(MGBlockSize);
            increment = (v - value) / MGBlockSize;
        }
    }

    // One per-sample step of the ramp.
    void Step() {
        if (count > 0) {
            value += increment;
            --count;
        }
    }

    // n steps at once, n = min(block, samples left); a never-set ramp stays never set.
    void StepBlock() {
        if (count > 0) {
            const int32_t n = count < static_cast<int32_t>(MGBlockSize) ? count : static_cast<int32_t>(MGBlockSize);
            value += increment * n;
            count -= n;
        }
    }

    // The step comes before the multiply, so the last sample of a ramping block uses the target.
    // A ramp at rest takes a loop without the step, which the compiler can vectorise; the
    // samples are the same.
    void Apply(const MGSignal& in, MGSignal& out) {
        const float* s = in.Data();
        float* d = out.Data();
        if (count <= 0) {
            const double v = value;
            for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = static_cast<float>(s[i] * v);
            return;
        }
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            Step();
            d[i] = static_cast<float>(s[i] * value);
        }
    }

    void ApplyAdd(const MGSignal& in, MGSignal& out) {
        const float* s = in.Data();
        float* d = out.Data();
        if (count <= 0) {
            const double v = value;
            for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = static_cast<float>(d[i] + s[i] * v);
            return;
        }
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            Step();
            d[i] = static_cast<float>(d[i] + s[i] * value);
        }
    }
};
