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
    if (!(phase >= 0.0 && phase <= n)) phase = WrapInto(phase, n);  // an owner set it out of range
    const float v = MGInterpLookup(table->Points(), static_cast<float>(phase));
    phase += increment;
    if (phase > n) {
        phase -= n;
        if (!(phase <= n)) phase = WrapInto(phase, n);
    } else if (!(phase >= 0.0)) {
        phase = WrapInto(phase, n);
    }
    return v;
}

void MGOscillator::SetPhase(double f) {
    if (f > 1.0 || f < 0.0) f = WrapInto(f, 1.0);
    phase = f * (table ? table->GetCount() : 0u);
}
