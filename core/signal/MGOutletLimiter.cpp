#include <algorithm>
#include <cmath>

#include "core/signal/MGOutletLimiter.h"

namespace {

constexpr int kRampLength = static_cast<int>(MGSampleRate * 0.05);  // 2205

}  // namespace

MGDynSigContext::OutletLimiter::OutletLimiter(MGDynSigPipe* sourcePipe_, int outletIndex_)
    : OutletLimiter(1.0f, 2.0f, kRampLength, kRampLength) {
    sourcePipe = sourcePipe_;
    outletIndex = outletIndex_;
}

MGDynSigContext::OutletLimiter::OutletLimiter(float threshold_, float clipLevel_, int attackLength_,
                                              int releaseLength_)
    : threshold(threshold_),
      clipLevel(clipLevel_),
      attackLength(std::max(1, attackLength_)),
      releaseLength(std::max(1, releaseLength_)) {}

void MGDynSigContext::OutletLimiter::Process(const MGSignal& in, MGSignal& out) {
    const float* s = in.Data();
    float* d = out.Data();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        float x = s[i];
        if (!std::isfinite(x)) x = 0.0f;  // an infinite peak would otherwise ramp the gain to 0
        const float a = std::fabs(x);
        // While idle the counter stops at 0 instead of running down for ever.
        if (state != Idle || counter > 0) --counter;
        if (a * (gain + counter * slope) > threshold) {
            // The gain reached at the end of the running ramp would still let this sample
            // through too loud: ramp towards 1/a from where the gain is now.
            slope = (1.0f / a - gain) / attackLength;
            counter = attackLength;
            state = Attack;
        } else if (counter < 1) {
            switch (state) {
                case Attack:
                    slope = 0.0f;
                    counter = holdLength;
                    state = Hold;
                    break;
                case Hold:
                    slope = (1.0f - gain) / releaseLength;
                    counter = releaseLength;
                    state = Release;
                    break;
                case Release:
                    slope = 0.0f;
                    counter = releaseLength;
                    state = Idle;
                    break;
                default:
                    break;
            }
        }
        d[i] = std::clamp(x * gain, -clipLevel, clipLevel);
        gain += slope;
    }
}

void MGDynSigContext::OutletLimiter::Clear() {
    state = Idle;
    gain = 1.0f;
    slope = 0.0f;
    counter = 0;
    dcBlocker = MGDCBlocker{};
    dither.Restart();
}

void MGDynSigContext::OutletLimiter::Apply(MGSignal& signal) {
    // A NaN or infinity reaching the DC blocker would stay in its memory and circulate in the
    // loop for good.
    float* d = signal.Data();
    for (unsigned i = 0; i < MGBlockSize; ++i)
        if (!std::isfinite(d[i])) d[i] = 0.0f;
    dither.Add(signal);
    dcBlocker.Process(signal, signal);
    if (!std::isfinite(dcBlocker.x1) || !std::isfinite(dcBlocker.y1)) dcBlocker = MGDCBlocker{};
    Process(signal, signal);
}
