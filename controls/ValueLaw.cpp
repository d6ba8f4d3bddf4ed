/*
 * Converts between positions and values and works out where ticks go. Both conversions choose
 * their formula through EffectiveLaw, so they fall back to linear for the same bounds and stay
 * inverse to each other. Track ticks pass through ValueToPosition and therefore line up with the
 * thumb's law.
 */
#include "controls/ValueLaw.h"

#include <cmath>

namespace kw {

ScaleLaw EffectiveLaw(double min, double max, ScaleLaw law) {
    // Written as a negation so that NaN bounds also end up linear.
    if (law != ScaleLaw::Linear && !(min > 0 && max > 0)) return ScaleLaw::Linear;
    return law;
}

double PositionToValue(double p, double min, double max, ScaleLaw law) {
    switch (EffectiveLaw(min, max, law)) {
        case ScaleLaw::Linear: return min + (max - min) * p;
        // Interpolates between the logarithms: 1..100 at p = 0.5 gives 10 to the power 1, so 10.
        case ScaleLaw::Log10: return std::pow(10.0, std::log10(min) + (std::log10(max) - std::log10(min)) * p);
        case ScaleLaw::Log2: return std::pow(2.0, std::log2(min) + (std::log2(max) - std::log2(min)) * p);
    }
    return min;
}

double ValueToPosition(double v, double min, double max, ScaleLaw law) {
    if (v > max) return 1.0;
    if (!(v >= min)) return 0.0;
    // Only a v equal to both bounds gets this far, and the division below would be 0 / 0.
    if (max == min) return 0.0;
    double p = 0.0;
    switch (EffectiveLaw(min, max, law)) {
        case ScaleLaw::Linear: p = (v - min) / (max - min); break;
        case ScaleLaw::Log10:
            p = (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min));
            break;
        case ScaleLaw::Log2: p = (std::log2(v) - std::log2(min)) / (std::log2(max) - std::log2(min)); break;
    }
    if (!(p >= 0.0)) return 0.0;  // NaN too (infinite bounds)
    return p > 1.0 ? 1.0 : p;
}

double TickPosition(double v, double min, double max) {
    if (max == min) return 0.0;
    double p = (v - min) / (max - min);
    // Unlike ValueToPosition this does not clamp: 15 within 0..10 gives 1.5.
    return std::isfinite(p) ? p : 0.0;
}

std::vector<double> AutoTickValues(double min, double max, double frequency) {
    std::vector<double> out;
    if (!(frequency > 0) || !std::isfinite(frequency) || !std::isfinite(min) || !std::isfinite(max)) return out;
    for (int k = 1; k <= kMaxAutoTicks; ++k) {
        // Multiplying instead of adding up keeps rounding errors from accumulating. 0..1 by 0.25
        // gives 0.25, 0.5 and 0.75; 1 itself fails the test below.
        double v = min + k * frequency;
        if (!(v < max)) break;
        out.push_back(v);
    }
    return out;
}

std::vector<int> TrackTickOffsets(TTickStyle style, double min, double max, double frequency,
                                  const std::vector<double>& ticks, ScaleLaw law, int travel) {
    std::vector<int> out;
    auto offset = [&](double v) { return static_cast<int>(travel * ValueToPosition(v, min, max, law)); };
    // Far enough below zero that neither skip test can match the first tick.
    int previous = -20;
    if (style == tsAuto) {
        for (double v : AutoTickValues(min, max, frequency)) {
            int k = offset(v);
            // With travel 10 over 0..100 by 5, the offsets 0, 1, 1, 2 become 0, 1, 2.
            if (k == previous) continue;
            out.push_back(k);
            previous = k;
        }
    } else if (style == tsManual) {
        for (double v : ticks) {
            int k = offset(v);
            // A skipped tick does not become the previous one: of 10, 12, 14 only 12 goes, as 14
            // is compared with 10. Equal offsets are kept.
            if (k == previous + 2) continue;
            out.push_back(k);
            previous = k;
        }
    }
    return out;
}

}  // namespace kw
