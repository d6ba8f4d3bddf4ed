/*
 * Turns frequencies in hertz and gains in decibels into the coefficients of the second-order
 * sections. The setters store intermediate terms, and the b values (for a shelf also a1 and a2)
 * stay stale until an update runs, so call one after the last setter and before filtering. A shelf
 * is low or high only by which update ran last.
 */
#include "modules/paraeq/ParametricSections.h"

#include <cmath>

#include "core/signal/MGSignal.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

}  // namespace

void SWPeakingSection::SetCentre(double hz) { beta = -std::cos(kTwoPi * hz / MGSampleRate); }

void SWPeakingSection::SetBandwidth(double hz) {
    const double t = std::tan(kPi * hz / MGSampleRate);
    k = (1.0 - t) / (1.0 + t);
}

void SWPeakingSection::SetGain(double dB) { g = std::pow(10.0, dB * 0.05); }

// At 0 dB, g is 1, so b0 becomes 1 and b2 becomes k, equal to the feedback coefficient.
void SWPeakingSection::Update() {
    b0 = (1.0 + k + g - k * g) / 2.0;
    b1 = (1.0 + k) * beta;
    b2 = (k + 1.0 - g + k * g) / 2.0;
}

void SWShelfSection::SetCutoff(double hz) {
    const double w = kTwoPi * hz / MGSampleRate;
    cosW = std::cos(w);
    sinW = std::sin(w);
}

void SWShelfSection::SetGain(double dB) {
    A = std::pow(10.0, dB * 0.025);
    beta = std::sqrt(A * A + 1.0 - (A - 1.0) * (A - 1.0));
}

void SWShelfSection::UpdateLow() {
    const double s = beta * sinW;
    const double a0 = (A + 1.0) + (A - 1.0) * cosW + s;
    b0 = A * ((A + 1.0) - (A - 1.0) * cosW + s) / a0;
    b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW) / a0;
    b2 = A * ((A + 1.0) - (A - 1.0) * cosW - s) / a0;
    a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosW) / a0;
    a2 = ((A + 1.0) + (A - 1.0) * cosW - s) / a0;
}

// The low shelf's formulas with cosW negated and the signs of b1 and a1 flipped; change the two
// together.
void SWShelfSection::UpdateHigh() {
    const double s = beta * sinW;
    const double a0 = (A + 1.0) - (A - 1.0) * cosW + s;
    b0 = A * ((A + 1.0) + (A - 1.0) * cosW + s) / a0;
    b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW) / a0;
    b2 = A * ((A + 1.0) + (A - 1.0) * cosW - s) / a0;
    a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW) / a0;
    a2 = ((A + 1.0) - (A - 1.0) * cosW - s) / a0;
}
