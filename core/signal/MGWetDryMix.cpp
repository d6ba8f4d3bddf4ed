/*
 * Turns a mix into equal-power gains: 0.5 gives about 0.707 for both.
 */
#include "core/signal/MGWetDryMix.h"

#include <cmath>

void MGWetDryMix::SetMix(double m) {
    const double a = static_cast<float>(m) * 1.5708 - 0.785398;
    wet = static_cast<float>((std::cos(a) + std::sin(a)) * 0.707);
    dry = static_cast<float>((std::cos(a) - std::sin(a)) * 0.707);
}
