#include "modules/reverb/MGCmixReverb.h"

#include <cmath>

namespace {

// The delays as the design keeps them, in single precision.
constexpr float kCombDelays[MGCmixReverb::kCombCount] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
constexpr float kDiffuserDelay = 0.005f;
constexpr float kOutputDelay = 0.0017f;
constexpr double kRightStretch = 1.01;  // the right side's all-pass is 1 % longer
// The all-pass coefficients are 0.001^(delay x these), about 0.7.
constexpr double kDiffuserDecay = 10.326844632622501;
constexpr double kOutputDecay = 30.37298019681691;
// Room beyond the delay in each element's memory.
constexpr double kHeadroom = 0.1;

// An element tuned to its delay: the frequency is one period of it.
template <class Filter>
void TuneTo(Filter& f, double delay) {
    f.frequency = 1.0 / delay;
    f.delay.SetTarget(MGSampleRate / f.frequency);
}

}  // namespace

MGCmixReverb::MGCmixReverb()
    : combs_{MGComb(kCombDelays[0] + kHeadroom), MGComb(kCombDelays[1] + kHeadroom),
             MGComb(kCombDelays[2] + kHeadroom), MGComb(kCombDelays[3] + kHeadroom)},
      diffuser_(kDiffuserDelay + kHeadroom),
      left_(kOutputDelay + kHeadroom),
      right_(kOutputDelay * kRightStretch + kHeadroom) {
    Tune();
}

void MGCmixReverb::Tune() {
    for (int i = 0; i < kCombCount; ++i) TuneTo(combs_[size_t(i)], kCombDelays[i]);
    TuneTo(diffuser_, kDiffuserDelay);
    TuneTo(left_, kOutputDelay);
    TuneTo(right_, kOutputDelay * kRightStretch);
    diffuser_.gain.SetTarget(std::pow(0.001, kDiffuserDelay * kDiffuserDecay));
    left_.gain.SetTarget(std::pow(0.001, kOutputDelay * kOutputDecay));
    right_.gain.SetTarget(std::pow(0.001, kOutputDelay * kRightStretch * kOutputDecay));
    SetReverbTime(1.0);
}

void MGCmixReverb::Clear() {
    for (MGComb& c : combs_) c.ClearMemory();
    for (MGAllpass* a : {&diffuser_, &left_, &right_}) a->ClearMemory();
    dcBlocker_ = MGDCBlocker{};
    Tune();
}

void MGCmixReverb::SetReverbTime(double seconds) {
    for (MGComb& c : combs_) c.gain.SetTarget(std::pow(0.001, 1.0 / (c.frequency * seconds)));
}

void MGCmixReverb::Process(const MGSignal& x, MGSignal& left, MGSignal& right) {
    dcBlocker_.Process(x, blocked_);
    combs_[0].ProcessBlockRate(blocked_, sum_);
    for (int i = 1; i < kCombCount; ++i) {
        combs_[size_t(i)].ProcessBlockRate(blocked_, part_);
        sum_.Add(part_);
    }
    diffuser_.ProcessBlockRate(sum_, part_);
    part_.Scale(0.25f);
    left_.ProcessBlockRate(part_, left);
    right_.ProcessBlockRate(part_, right);
}
