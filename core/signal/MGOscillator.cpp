#include "core/signal/MGOscillator.h"

#include <cmath>

#include "core/signal/MGOpt.h"

namespace {

// Brings p into 0 .. n (n itself allowed) without looping for ever on huge or broken values.
double WrapInto(double p, double n) {
    if (p > n) {
        p -= n;
        if (p > n) p = std::fmod(p, n);
    } else if (p < 0.0) {
        p += n;
        if (p < 0.0) p = std::fmod(p, n) + n;
    }
    return p >= 0.0 && p <= n ? p : 0.0;  // NaN, infinities, an empty table
}

}  // namespace

float MGOscillator::Tick() {
    const double n = table->GetCount();
    phase = WrapInto(phase, n);  // an owner may have set a phase or increment out of range
    const float v = MGInterpLookup(table->Points(), static_cast<float>(phase));
    phase = WrapInto(phase + increment, n);
    return v;
}

void MGOscillator::SetPhase(double f) {
    if (f > 1.0 || f < 0.0) f = WrapInto(f, 1.0);
    phase = f * (table ? table->GetCount() : 0u);
}
