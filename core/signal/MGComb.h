#pragma once
// Interpolating feedback comb and all-pass filters with ramped delay (in samples) and
// ramped gain. The buffer length is a whole number of blocks, so the write index wraps
// only at block starts.
#include <cstdint>
#include <memory>

#include "core/signal/MGSignal.h"
#include "core/signal/MGVInterp.h"

class MGRampedDelay {
public:
    double frequency = 440.0;  // the owner's tuning; the filter itself does not read it
    MGVInterp delay;           // delay in samples
    MGVInterp gain;            // feedback gain (comb) or coefficient g (all-pass)

    int32_t GetLength() const { return length_; }

protected:
    explicit MGRampedDelay(double maxSeconds);
    MGRampedDelay(const MGRampedDelay&) = delete;
    MGRampedDelay& operator=(const MGRampedDelay&) = delete;

    // Per-block read position: the delay d (kept within the buffer), c = trunc(d + 1) and
    // the interpolation fraction c - d.
    struct Tap {
        int32_t c;
        float frac;
    };
    Tap TapFor(float d) const;
    float Read(const Tap& t) const {
        int32_t r = write_ - t.c;
        if (r < 0) r += length_;
        return buffer_[r] + (buffer_[r + 1] - buffer_[r]) * t.frac;
    }
    void Write(float v) {
        buffer_[write_] = v;
        if (write_ == 0) buffer_[length_] = v;  // guard copy of element 0
        ++write_;
    }
    // What one sample gives: the output and what goes back into the buffer.
    struct Result {
        float out;
        float store;
    };
    // One block: per sample the delayed y is read, the gain ramp steps, then the filter's
    // Sample(x, y) gives the output (written, or added times amount) and the value stored.
    template <bool BlockRateDelay, bool Accumulate, class Filter, Result (Filter::*Sample)(float, float) const>
    void Run(const MGSignal& in, MGSignal& out, float amount);

    int32_t length_;
    int32_t write_ = 0;
    std::unique_ptr<float[]> buffer_;  // length + 1; the last is a guard copy of element 0
};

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

// Output y (1 - g^2) - in, with y the delayed sample and y g + in written back.
class MGAllpass : public MGRampedDelay {
public:
    explicit MGAllpass(double maxSeconds) : MGRampedDelay(maxSeconds) {}
    void Process(const MGSignal& in, MGSignal& out);
    void ProcessAdd(const MGSignal& in, MGSignal& out);
    void ProcessBlockRate(const MGSignal& in, MGSignal& out);

private:
    Result Sample(float x, float y) const {
        const float g = static_cast<float>(gain.value);
        return {y * (1.0f - g * g) - x, y * g + x};
    }
};
