#pragma once
// The reverberator: a DC blocker, four parallel feedback combs, a shared diffusing
// all-pass, and a left and a slightly longer right all-pass that set the two sides apart.
#include <array>

#include "core/signal/MGAllpass.h"
#include "core/signal/MGComb.h"
#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGSignal.h"

class MGCmixReverb {
public:
    static constexpr int kCombCount = 4;

    // The combs decay for a reverb time of 1 s.
    MGCmixReverb();
    MGCmixReverb(const MGCmixReverb&) = delete;
    MGCmixReverb& operator=(const MGCmixReverb&) = delete;

    // Each comb falls by 60 dB in seconds; a change glides over one block.
    void SetReverbTime(double seconds);
    // Silent, and tuned for 1 s, as it was made.
    void Clear();

    // One block; x may be the same signal as left.
    void Process(const MGSignal& x, MGSignal& left, MGSignal& right);

    const MGComb& Comb(int i) const { return combs_[size_t(i)]; }
    const MGAllpass& Diffuser() const { return diffuser_; }
    const MGAllpass& LeftAllpass() const { return left_; }
    const MGAllpass& RightAllpass() const { return right_; }

private:
    // Every delay and gain taken at once, the combs for 1 s.
    void Tune();

    std::array<MGComb, kCombCount> combs_;
    MGAllpass diffuser_;
    MGAllpass left_;
    MGAllpass right_;
    MGDCBlocker dcBlocker_;
    MGSignal blocked_;
    MGSignal sum_;
    MGSignal part_;
};
