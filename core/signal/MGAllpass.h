#pragma once
// The all-pass of the reverb and the phaser: output y (1 - g^2) - in, with y
// the delayed sample and y g + in written back.
#include "core/signal/MGRampedDelay.h"

class MGAllpass : public MGRampedDelay {
public:
    explicit MGAllpass(double maxSeconds) : MGRampedDelay(maxSeconds) {}
    // out may be the same signal as in.
    void Process(const MGSignal& in, MGSignal& out);
    void ProcessAdd(const MGSignal& in, MGSignal& out);
    // The delay moves once per block; the gain still ramps per sample.
    void ProcessBlockRate(const MGSignal& in, MGSignal& out);

private:
    Result Sample(float x, float y) const {
        const float g = static_cast<float>(gain.value);
        return {y * (1.0f - g * g) - x, y * g + x};
    }
};
