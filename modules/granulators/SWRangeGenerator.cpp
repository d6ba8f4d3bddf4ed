#include "modules/granulators/SWRangeGenerator.h"

#include <algorithm>
#include <cmath>

#include "modules/common/ValueGuards.h"

namespace {
using modguard::HoldWithin;

std::int32_t Count(double v) {
    return static_cast<std::int32_t>(HoldWithin(std::trunc(v), 0.0, SWGrainSegments::kMaxSegment));
}
}  // namespace

double SWGrainValue::Amplitude(double level) { return HoldWithin(level, -1000.0, 1000.0); }

double SWGrainValue::Duration(double ms) { return ms > 0.0 ? std::min(ms, 60000.0) : 5.0; }

double SWGrainValue::Pitch(double ratio) { return ratio > 0.0 ? ratio : 0.25; }

double SWGrainValue::InteronsetTime(double ms) { return HoldWithin(ms, 0.5, 2000.0); }

double SWGrainValue::Density(double perSecond) { return HoldWithin(perSecond, 0.1, 2000.0); }

double SWGrainValue::Position(double ms) { return ms > 0.0 ? ms : 0.0; }

double SWGrainValue::QuantizeAmount(double amount) { return HoldWithin(amount, 0.0, 1.0); }

SWGrainSegments SWGrainSegments::Make(double n, double shape, double skew) {
    SWGrainSegments s;
    s.sustain = Count(n * shape);
    s.attack = Count((n - s.sustain) * skew);
    s.decay = Count(n - s.sustain - s.attack);
    return s;
}
