/*
 * Turns stored property values into the numbers and texts the user sees, and those numbers back
 * into stored values. Each Format converts its value, has FormatFixed or FormatInt make the
 * digits, and adds the sign, padding or unit. Values shown as whole numbers pass through
 * ClampToInt first, because a plain cast could go out of range. GetWidestText either formats one
 * end of the range (negated in one decibel case) or returns a fixed text. The unit objects hold no
 * data, so calls share no state.
 */
#include "core/signal/MGPropertyUnits.h"

#include <climits>
#include <cmath>

#include "core/signal/PropertyText.h"

using proptext::FormatFixed;
using proptext::FormatInt;

namespace {

// Converting a double that is NaN or beyond the int range is undefined, and
// display texts must never crash: NaN gives 0, the rest is clamped.
int ClampToInt(double v) {
    // NaN has to be caught first: it fails both comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

int RoundToInt(double v) { return ClampToInt(std::floor(v + 0.5)); }

// The ratio of one cent, to twelve significant digits; both directions use it.
const double kLogCent = std::log10(1.000577789507);

int Cents(double ratio) {
    // The negated test also catches NaN, not just zero and negative ratios.
    if (!(ratio > 0.0)) return INT_MIN;
    // A ratio of 1.5 is about 701.96 cents and gives 702; 0.5 gives -1200.
    return RoundToInt(std::log10(ratio) / kLogCent);
}

// The integer right-aligned in three characters, like %3d.
std::string Right3(long long v) {
    std::string s = FormatInt(v);
    // Without the size test, 3 - size() would wrap to a huge unsigned count for longer texts.
    if (s.size() < 3) s.insert(0, 3 - s.size(), ' ');
    return s;
}

std::string Signed2(double v) {
    std::string s = FormatFixed(v, 2);
    // The sign is judged on the finished text, so 0 reads "+0.00".
    if (s.empty() || s[0] != '-') s.insert(0, 1, '+');
    return s;
}

}  // namespace

// constinit guarantees constant initialisation, so other static objects can already point at the
// instance while they are being built.
const MGFrequencyUnits& MGFrequencyUnits::Instance() { static constinit const MGFrequencyUnits u; return u; }
const MGVolumeUnits& MGVolumeUnits::Instance() { static constinit const MGVolumeUnits u; return u; }
const MGGainUnits& MGGainUnits::Instance() { static constinit const MGGainUnits u; return u; }
const MGDecibelUnits& MGDecibelUnits::Instance() { static constinit const MGDecibelUnits u; return u; }
const MGAbstractUnits& MGAbstractUnits::Instance() { static constinit const MGAbstractUnits u; return u; }
const MGFractionUnits& MGFractionUnits::Instance() { static constinit const MGFractionUnits u; return u; }
const MGTimeMillisecondsUnits& MGTimeMillisecondsUnits::Instance() {
    static constinit const MGTimeMillisecondsUnits u;
    return u;
}
const MGTimeSecondsUnits& MGTimeSecondsUnits::Instance() { static constinit const MGTimeSecondsUnits u; return u; }
const MGPanningUnits& MGPanningUnits::Instance() { static constinit const MGPanningUnits u; return u; }
const MGTranspositionUnits& MGTranspositionUnits::Instance() {
    static constinit const MGTranspositionUnits u;
    return u;
}

// Frequency

std::string MGFrequencyUnits::GetWidestText(double, double maximum) const { return Format(maximum); }
std::string MGFrequencyUnits::Format(double x) const { return FormatFixed(x, 2) + " Hz"; }

// Volume

std::string MGVolumeUnits::GetWidestText(double, double maximum) const { return Format(maximum); }
std::string MGVolumeUnits::Format(double x) const { return FormatFixed(x, 2); }

// Gain

double MGGainUnits::ToDisplay(double x) const { return x > 0.0 ? 20.0 * std::log10(x) : -192.0; }
// Undoes ToDisplay for positive gains: -6.02 gives about 0.5. The -192 shown for silence comes
// back as about 2.5e-10, not exactly 0.
double MGGainUnits::FromDisplay(double x) const { return std::pow(10.0, x / 20.0); }
std::string MGGainUnits::GetWidestText(double, double) const { return "+999.99 dB"; }
std::string MGGainUnits::Format(double x) const {
    return x > 0.0 ? Signed2(20.0 * std::log10(x)) + " dB" : "-oo dB";
}

// Decibel

std::string MGDecibelUnits::GetWidestText(double minimum, double maximum) const {
    // Takes the end further from zero, always with a minus sign: -60 to 12 gives "-60.00 dB", -6
    // to 12 gives "-12.00 dB".
    return minimum < -maximum ? Format(minimum) : Format(-maximum);
}
std::string MGDecibelUnits::Format(double x) const { return Signed2(x) + " dB"; }

// Abstract

std::string MGAbstractUnits::GetWidestText(double, double maximum) const { return Format(maximum); }
std::string MGAbstractUnits::Format(double x) const { return FormatFixed(x, 2); }

// Fraction

std::string MGFractionUnits::GetWidestText(double, double) const { return "100%"; }
std::string MGFractionUnits::Format(double x) const { return FormatInt(RoundToInt(100.0 * x)) + "%"; }

// Milliseconds and seconds

std::string MGTimeMillisecondsUnits::GetWidestText(double, double maximum) const { return Format(maximum); }
std::string MGTimeMillisecondsUnits::Format(double x) const { return FormatFixed(x, 6) + " ms"; }

std::string MGTimeSecondsUnits::GetWidestText(double, double maximum) const { return Format(maximum); }
std::string MGTimeSecondsUnits::Format(double x) const { return FormatFixed(x, 6) + " secs"; }

// Panning

std::string MGPanningUnits::GetWidestText(double, double) const { return "< 999%"; }
std::string MGPanningUnits::Format(double x) const {
    // The cast truncates, so the centre text covers 0.5 up to just under 0.505. 0.25 gives 50 and
    // "<  50%"; 0.75 gives 150 and " 50% >".
    const int a = ClampToInt(200.0 * x);
    // Computed as long long because a can be INT_MIN, and 100 - INT_MIN overflows an int.
    if (a < 100) return "< " + Right3(100LL - a) + "%";
    if (a == 100) return "  ><  ";
    return Right3(a - 100) + "% >";
}

// Transposition

double MGTranspositionUnits::ToDisplay(double x) const { return Cents(x); }
// 1200 gives about 2. The INT_MIN that stands for a ratio not above 0 makes the power underflow to
// 0.
double MGTranspositionUnits::FromDisplay(double x) const { return std::pow(10.0, kLogCent * x); }
std::string MGTranspositionUnits::GetWidestText(double minimum, double maximum) const {
    // The larger of the two intervals; a minimum not above 0 is the widest.
    const double r = minimum >= 1.0 ? minimum : minimum > 0.0 ? 1.0 / minimum : HUGE_VAL;
    // On a tie the minimum wins, since its minus sign makes the longer text: 0.5 to 2 gives "-1200
    // cents".
    return r >= maximum ? Format(minimum) : Format(maximum);
}
std::string MGTranspositionUnits::Format(double x) const { return FormatInt(Cents(x)) + " cents"; }
