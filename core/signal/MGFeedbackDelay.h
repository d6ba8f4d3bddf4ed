#pragma once
// The feedback delay loop under the interpolating comb (MGComb) and all-pass
// (MGAllpass): a delay memory of a whole number of blocks, a ramped delay (in
// samples), a ramped gain, and the walk through one block. What one sample does
// with the input and the delayed sample is each filter's own Sample. The write
// index wraps only at block starts.
#include <cstdint>
#include <memory>

#include "core/signal/MGOpt.h"
#include "core/signal/MGSignal.h"
#include "core/signal/MGVInterp.h"

class MGFeedbackDelay {
public:
    double frequency = 440.0;  // the owner's tuning; the filter itself does not read it
    MGVInterp delay;           // delay in samples
    MGVInterp gain;            // feedback gain (comb) or coefficient g (all-pass)

    int32_t GetLength() const { return length_; }
    // Silence in the memory; the ramps and the write index stay.
    void Clear();
    // Silence, and the delay and the gain taken at once at their next targets, as the filter
    // was made.
    void ClearMemory();

protected:
    explicit MGFeedbackDelay(double maxSeconds);
    MGFeedbackDelay(const MGFeedbackDelay&) = delete;
    MGFeedbackDelay& operator=(const MGFeedbackDelay&) = delete;

    // What one sample gives: the output and what goes back into the memory.
    struct Result {
        float out;
        float store;
    };
    enum class DelayMoves { PerSample, PerBlock };
    enum class Output { Replace, Add };

    // One block. For each sample x of in: the delay ramp steps (once for the whole
    // block with PerBlock) and y, the sample stored d samples ago, is read between
    // its two neighbours; the gain ramp steps; sample(x, y) gives the output
    // (written, or added times amount) and the value stored. in and out may be one
    // signal.
    template <DelayMoves moves, Output output, typename Sample>
    void RunBlock(const MGSignal& in, MGSignal& out, float amount, Sample sample);

private:
    // Per-block read position: the delay d (kept within the memory), c = trunc(d + 1)
    // and the interpolation fraction c - d.
    struct Tap {
        int32_t c;
        float frac;
    };
    Tap TapFor(float d) const {
        // A delay outside 0 .. length - 1 would read outside the memory.
        const float maxDelay = static_cast<float>(length_ - 1);
        if (!(d >= 0.0f)) d = 0.0f;
        if (d > maxDelay) d = maxDelay;
        const int32_t c = MGTruncate(d + 1.0f);
        return {c, static_cast<float>(c) - d};
    }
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

    int32_t length_;
    int32_t write_ = 0;
    std::unique_ptr<float[]> buffer_;  // length + 1; the last is a guard copy of element 0
};

template <MGFeedbackDelay::DelayMoves moves, MGFeedbackDelay::Output output, typename Sample>
void MGFeedbackDelay::RunBlock(const MGSignal& in, MGSignal& out, float amount, Sample sample) {
    const float* s = in.Data();
    float* o = out.Data();
    if (write_ >= length_) write_ = 0;  // the memory is whole blocks long: wraps fall here
    Tap t{};
    if constexpr (moves == DelayMoves::PerBlock) {
        delay.StepBlock();
        t = TapFor(static_cast<float>(delay.value));
    }
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];  // before out[i] is written: in and out may be one signal
        if constexpr (moves == DelayMoves::PerSample) {
            delay.Step();
            t = TapFor(static_cast<float>(delay.value));
        }
        const float y = Read(t);
        gain.Step();
        const Result r = sample(x, y);
        if constexpr (output == Output::Add)
            o[i] += amount * r.out;
        else
            o[i] = r.out;
        Write(r.store);
    }
}
