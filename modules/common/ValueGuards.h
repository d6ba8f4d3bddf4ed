#pragma once
// Guards for parameter values that reach a processor unchecked (a document, a pasted
// patch or preset). Each is a no-op for every value the editors and controllers can set;
// it only keeps a broken value from turning into a crash, a hang or samples that are
// not numbers.
#include <cmath>

namespace modguard {

// v held within lo .. hi; a value that is not a number becomes lo.
inline double HoldWithin(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// A gain held within -limit .. limit; a value that is not a number is silence.
inline double HoldGain(double g, double limit) { return std::isnan(g) ? 0.0 : HoldWithin(g, -limit, limit); }

// A wet/dry mix whose single-precision value is not finite would make both gains NaN.
inline double FiniteMix(double m) {
    if (std::isfinite(static_cast<float>(m))) return m;
    return m > 0.0 ? 1.0 : 0.0;
}

}  // namespace modguard
