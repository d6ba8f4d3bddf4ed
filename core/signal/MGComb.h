#pragma once
// Interpolating feedback comb: the sample written d samples ago comes out, and
// gain x it + the input goes back in.
#include "core/signal/MGRampedDelay.h"

class MGComb : public MGRampedDelay {
public:
    explicit MGComb(double maxSeconds) : MGRampedDelay(maxSeconds) {}
    // out may be the same signal as in.
    void Process(const MGSignal& in, MGSignal& out);
    void ProcessAdd(const MGSignal& in, MGSignal& out, float amount);
    // The delay moves once per block; the gain still ramps per sample.
    void ProcessBlockRate(const MGSignal& in, MGSignal& out);

private:
    Result Sample(float x, float y) const { return {y, static_cast<float>(gain.value * y + x)}; }
};
