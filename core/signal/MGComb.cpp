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

void MGComb::Process(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* o = out.Data();
    StartBlock();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];
        delay.Step();
        const float y = Read(TapFor(static_cast<float>(delay.value)));
        o[i] = y;
        gain.Step();
        Write(static_cast<float>(gain.value * y + x));
    }
}

void MGComb::ProcessAdd(const MGSignal& in, MGSignal& out, float amount) {
    const float* s = in.Data();
    float* o = out.Data();
    StartBlock();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];
        delay.Step();
        const float y = Read(TapFor(static_cast<float>(delay.value)));
        o[i] += amount * y;
        gain.Step();
        Write(static_cast<float>(gain.value * y + x));
    }
}

void MGComb::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* o = out.Data();
    StartBlock();
    delay.StepBlock();
    const Tap t = TapFor(static_cast<float>(delay.value));
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];
        const float y = Read(t);
        o[i] = y;
        gain.Step();
        Write(static_cast<float>(gain.value * y + x));
    }
}

void MGAllpass::Process(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* o = out.Data();
    StartBlock();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];
        delay.Step();
        const float y = Read(TapFor(static_cast<float>(delay.value)));
        gain.Step();
        const float g = static_cast<float>(gain.value);
        Write(y * g + x);
        o[i] = y * (1.0f - g * g) - x;
    }
}

void MGAllpass::ProcessAdd(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* o = out.Data();
    StartBlock();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];
        delay.Step();
        const float y = Read(TapFor(static_cast<float>(delay.value)));
        gain.Step();
        const float g = static_cast<float>(gain.value);
        Write(y * g + x);
        o[i] += y * (1.0f - g * g) - x;
    }
}

void MGAllpass::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* o = out.Data();
    StartBlock();
    delay.StepBlock();
    const Tap t = TapFor(static_cast<float>(delay.value));
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = s[i];
        const float y = Read(t);
        gain.Step();
        const float g = static_cast<float>(gain.value);
        Write(y * g + x);
        o[i] = y * (1.0f - g * g) - x;
    }
}
