#pragma once
// A gain taken from a document may be anything. A ramp adds its increments to its value, so one
// that is not a finite number would stay there for good, and one of astronomic size would leave
// a rounding error far above any real gain after the next ramp down. Not a number and the
// infinities count as silence; a finite gain is held within +-10^6 (120 dB), where the ramps
// still land within 10^-7 of their targets.
#include <algorithm>
#include <cmath>

inline double SWSafeGain(double gain) {
    constexpr double kLimit = 1e6;
    return std::isfinite(gain) ? std::clamp(gain, -kLimit, kLimit) : 0.0;
}
