#include "core/signal/MGComb.h"

#include <algorithm>
#include <cmath>

#include "core/signal/MGOpt.h"

namespace {

// trunc(seconds x rate) rounded down to whole blocks, plus one block.
int32_t CombLength(double seconds) {
    const double samples = seconds * MGSampleRate;
    int32_t n = 0;
    if (samples > 0.0) n = static_cast<int32_t>(std::min(samples, 1e9));  // also refuses NaN
    return n / int32_t(MGBlockSize) * int32_t(MGBlockSize) + int32_t(MGBlockSize);
}

}  // namespace

MGRampedDelay::MGRampedDelay(double maxSeconds)
    : length_(CombLength(maxSeconds)), buffer_(new float[size_t(length_) + 1]()) {}

MGRampedDelay::Tap MGRampedDelay::TapFor(float d) const {
    // A delay outside 0 .. length - 1 would read outside the buffer.
    const float maxDelay = static_cast<float>(length_ - 1);
    if (!(d >= 0.0f)) d = 0.0f;
    if (d > maxDelay) d = maxDelay;
    const int32_t c = MGTruncate(d + 1.0f);
    return {c, static_cast<float>(c) - d};
}

template <bool BlockRateDelay, bool Accumulate, class Filter, MGRampedDelay::Result (Filter::*Sample)(float, float) const>
void MGRampedDelay::Run(const MGSignal& in, MGSignal& out, float amount) {
    const float* s = in.Data();
    float* o = out.Data();
    if (write_ >= length_) write_ = 0;  // the buffer is whole blocks long: wraps fall here
    Tap t{};
    if constexpr (BlockRateDelay) {
        delay.StepBlock();
        t = TapFor(static_cast<float>(delay.value));
    }
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];  // before out[i] is written: in and out may be one signal
        if constexpr (!BlockRateDelay) {
            delay.Step();
            t = TapFor(static_cast<float>(delay.value));
        }
        const float y = Read(t);
        gain.Step();
        const Result r = (static_cast<const Filter*>(this)->*Sample)(x, y);
        if constexpr (Accumulate)
            o[i] += amount * r.out;
        else
            o[i] = r.out;
        Write(r.store);
    }
}

void MGComb::Process(const MGSignal& in, MGSignal& out) { Run<false, false, MGComb, &MGComb::Sample>(in, out, 1.0f); }

void MGComb::ProcessAdd(const MGSignal& in, MGSignal& out, float amount) {
    Run<false, true, MGComb, &MGComb::Sample>(in, out, amount);
}

void MGComb::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    Run<true, false, MGComb, &MGComb::Sample>(in, out, 1.0f);
}

void MGAllpass::Process(const MGSignal& in, MGSignal& out) {
    Run<false, false, MGAllpass, &MGAllpass::Sample>(in, out, 1.0f);
}

void MGAllpass::ProcessAdd(const MGSignal& in, MGSignal& out) {
    Run<false, true, MGAllpass, &MGAllpass::Sample>(in, out, 1.0f);
}

void MGAllpass::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    Run<true, false, MGAllpass, &MGAllpass::Sample>(in, out, 1.0f);
}
