/*
 * Holds grain settings within their working limits and splits a grain's length into whole-sample
 * stages.
 */
#include "modules/granulators/SWRangeGenerator.h"

#include <algorithm>
#include <cmath>

#include "modules/common/ValueGuards.h"

namespace {
using modguard::HoldWithin;

std::int32_t Count(double v) {
    // Limited before the cast, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<std::int32_t>(HoldWithin(std::trunc(v), 0.0, SWGrainSegments::kMaxSegment));
}
}  // namespace

double SWGrainValue::Fraction(double v) { return HoldWithin(v, 0.0, 1.0); }

double SWGrainValue::Duration(double ms) { return HoldWithin(ms, 5.0, 500.0); }

double SWGrainValue::Pitch(double ratio) { return HoldWithin(ratio, 0.25, 4.0); }

double SWGrainValue::InteronsetTime(double ms) { return HoldWithin(ms, 0.5, 2000.0); }

double SWGrainValue::Density(double perSecond) { return HoldWithin(perSecond, 0.1, 2000.0); }

double SWGrainValue::Shape(double share) { return HoldWithin(share, 0.0, 0.9); }

double SWGrainValue::Skew(double share) { return HoldWithin(share, 0.05, 0.95); }

std::int32_t SWGrainValue::MaxGrains(std::int32_t n) { return std::clamp(n, 1, 20); }

SWGrainSegments SWGrainSegments::Make(double n, double shape, double skew) {
    SWGrainSegments s;
    // Each stage is cut from what the earlier ones left: 1000 samples at shape 0.5 and skew 0.25
    // give 500, 125 and 375.
    s.sustain = Count(n * shape);
    s.attack = Count((n - s.sustain) * skew);
    s.decay = Count(n - s.sustain - s.attack);
    return s;
}
