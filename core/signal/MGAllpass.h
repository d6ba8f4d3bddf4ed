#pragma once
// The all-pass of the reverb and the phaser. Per sample, with the delay d and the
// coefficient g ramped (the walk through a block is MGFeedbackDelay::RunBlock):
//   y   = the sample stored d samples ago, read between its two neighbours
//   out = y (1 - g^2) - x
//   y g + x is stored
#include "core/signal/MGFeedbackDelay.h"

class MGAllpass : public MGFeedbackDelay {
public:
    explicit MGAllpass(double maxSeconds) : MGFeedbackDelay(maxSeconds) {}
    // out may be the same signal as in.
    void Process(const MGSignal& in, MGSignal& out);
    void ProcessAdd(const MGSignal& in, MGSignal& out);
    // The delay moves once per block; the gain still ramps per sample.
    void ProcessBlockRate(const MGSignal& in, MGSignal& out);

private:
    // One sample: input x, delayed sample y.
    Result Sample(float x, float y) const {
        const float g = static_cast<float>(gain.value);
        return {y * (1.0f - g * g) - x, y * g + x};
    }
};
