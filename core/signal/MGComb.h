#pragma once
// Interpolating feedback comb. Per sample, with the delay d and the gain g ramped
// (the walk through a block is MGFeedbackDelay::RunBlock):
//   y   = the sample stored d samples ago, read between its two neighbours
//   out = y
//   g y + x is stored
#include "core/signal/MGFeedbackDelay.h"

class MGComb : public MGFeedbackDelay {
public:
    explicit MGComb(double maxSeconds) : MGFeedbackDelay(maxSeconds) {}
    // out may be the same signal as in.
    void Process(const MGSignal& in, MGSignal& out);
    void ProcessAdd(const MGSignal& in, MGSignal& out, float amount);
    // The delay moves once per block; the gain still ramps per sample.
    void ProcessBlockRate(const MGSignal& in, MGSignal& out);

private:
    // One sample: input x, delayed sample y. The feedback sum is taken in double,
    // as the gain is.
    Result Sample(float x, float y) const { return {y, static_cast<float>(gain.value * y + x)}; }
};
