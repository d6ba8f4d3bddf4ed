/*
 * Does the sums behind a numeric field: it picks a step from the range, moves a value by steps,
 * and converts between values and text. The functions keep no state, so the caller passes limits
 * and step on each call. AcceptChar judges single characters only, so text such as "1-2" can still
 * be typed and ParseEditText has to judge the whole.
 */
#include "controls/NumberEditLogic.h"

#include <cmath>

#include "platform/forms/NumText.h"

namespace kw {

// The range 0..1 gives a = 0.00714, scaled by 100 to 0.714, so the step is 0.01 with 3 decimals;
// 0..200 gives 1.43, scaled to 0.143, so the step is 2.
AutoStepResult AutoStep(double min, double max) {
    double a = (max - min) / 140.0;
    if (!(a > 0) || !std::isfinite(a)) return {1.0, 1};
    if (a > 1) {
        int k = 0;  // f = 10^-k
        while (a * std::pow(10.0, -k) > 1) ++k;
        double c = a * std::pow(10.0, -k);
        double unit = std::pow(10.0, k);
        if (c < 0.2) return {0.2 * unit, 1};
        if (c < 0.5) return {0.5 * unit, 1};
        return {unit, 1};
    }
    int k = 0, decimals = 1;  // f = 10^k
    while (a * std::pow(10.0, k) < 0.1) {
        ++k;
        ++decimals;
    }
    double c = a * std::pow(10.0, k);
    double unit = std::pow(10.0, -k);
    if (c < 0.2) return {0.2 * unit, decimals + 1};
    if (c < 0.5) return {0.5 * unit, decimals + 1};
    return {unit, decimals};
}

int IncrementDecimals(double inc) {
    if (!std::isfinite(inc) || inc == std::floor(inc)) return 1;
    double a = std::fabs(inc);
    for (int k = 1; k < 16; ++k) {
        double s = a * std::pow(10.0, k);
        // The tolerance is needed because products such as 0.29 * 100 miss the whole number by a
        // rounding error.
        if (std::fabs(s - std::round(s)) <= 1e-9 * s) return k;
    }
    return 15;
}

// On a grid of 2, 7 gives 6 and -7 gives -6: floor takes -3.5 to -4, so the negative half case
// adds 1 back.
double RoundToGrid(double v, double grid) {
    if (!(grid > 0) || !std::isfinite(grid)) return v;
    double q = v / grid;
    double k = std::floor(q);
    double frac = q - k;
    if (frac > 0.5) k += 1;
    else if (frac == 0.5 && q < 0) k += 1;  // exactly half: toward zero
    return k * grid;
}

double SteppedValue(double value, double min, double max, int steps, bool fine, double step, bool integersOnly) {
    double c = steps * step;
    if (fine) c *= 0.1;
    if (integersOnly && c > -1 && c < 1) c = steps;
    if (c == 0 || !std::isfinite(c)) return value;
    // The grid is the whole move, so 4 plus three steps of 1 gives 6, not 7. The limits come after
    // the rounding, so a limit that is off the grid can still be reached.
    double v = RoundToGrid(value + c, std::fabs(c));
    if (v < min) v = min;
    if (v > max) v = max;
    return v;
}

std::string ValueText(double value, bool integersOnly, int decimals) {
    std::string shortest = plat::FloatToStr(value);
    if (integersOnly) return shortest;
    std::string fixed = plat::FormatFixed(value, decimals);
    // 0.125 at 2 decimals would lose a digit, so the longer shortest form is used.
    return fixed.size() < shortest.size() ? shortest : fixed;
}

ParseOutcome ParseEditText(const std::string& text, double min, double max) {
    auto v = plat::ParseDecimal(text);
    if (!v) return {EditStatus::NotANumber, 0.0};
    if (*v > max) return {EditStatus::AboveMax, max};
    if (*v < min) return {EditStatus::BelowMin, min};
    return {EditStatus::Accepted, *v};
}

bool AcceptChar(char c, bool integersOnly, double min) {
    // Without the cast, a byte above 127 would be negative where char is signed and would pass as
    // a control character.
    if (static_cast<unsigned char>(c) < 32) return true;
    if (c >= '0' && c <= '9') return true;
    if ((c == '+' || c == '-') && min < 0) return true;
    if (c == '.' && !integersOnly) return true;
    return false;
}

}  // namespace kw
