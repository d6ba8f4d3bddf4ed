/*
 * Turns a clock position and tempo into the whole ticks that fall in one block. The constructor
 * checks the values and places the first tick; Next then hands out the stored tick and steps on,
 * so a walk runs once per object.
 */
#include "modules/common/SWTickWalker.h"

#include <cmath>

namespace {
// Positions up to here are whole numbers exactly in a double, so ceil fits a 64-bit tick.
constexpr double kLargestPosition = 9007199254740992.0;  // 2^53
}  // namespace

SWTickWalker::SWTickWalker(const MGDynSigContext* context)
    : SWTickWalker(context ? context->GetClockPosition() : 0.0, context ? context->GetSamplesPerTick() : 0.0,
                   context && context->IsClockRunning()) {}

SWTickWalker::SWTickWalker(double position, double samplesPerTick, bool running)
    : position_(position), samplesPerTick_(samplesPerTick), running_(running) {
    usable_ = std::isfinite(samplesPerTick) && samplesPerTick >= 1.0 && std::isfinite(position) &&
              std::fabs(position) < kLargestPosition;
    if (!usable_) return;
    // Position 10.25 at 200 samples per tick gives t = 11 and a first offset of 150.
    const double t = std::ceil(position);
    firstTick_ = static_cast<int64_t>(t);
    firstOffset_ = (t - position) * samplesPerTick;
    tick_ = firstTick_;
    offset_ = firstOffset_;
}

bool SWTickWalker::Next(int64_t& tick, unsigned& sample) {
    if (!usable_ || handled_ >= kMaxTicksPerBlock || !(offset_ < MGBlockSize)) return false;
    tick = tick_;
    sample = static_cast<unsigned>(offset_);
    ++handled_;
    ++tick_;
    // The fraction is carried on and only the reported sample is truncated: offsets 0.5, 2.0, 3.5
    // give samples 0, 2, 3, without drift.
    offset_ += samplesPerTick_;
    return true;
}
