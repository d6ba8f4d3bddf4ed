#include "modules/matrices/SWMatrix.h"

#include <cmath>
#include <string>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

namespace {
constexpr double kLongestFade = 100000.0;  // milliseconds
}  // namespace

template <int N>
MGPropertyTable& SWMatrix<N>::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, fadeTime, "FadeTime", MGTimeMillisecondsUnits::Instance(), 0.0, kLongestFade, true);
        for (int i = 0; i < N; ++i)
            for (int o = 0; o < N; ++o)
                c.AddProperty(table, Gate(i, o), "Gate" + std::to_string(i) + "_" + std::to_string(o),
                              MGAbstractUnits::Instance(), 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

namespace {

// A cell into its outlet, the first cell of an outlet setting it, the others adding to it.
// g holds the cell's fade gain for each sample of the block, or is null when the cell is
// settled at gain `settled` (0 or 1).
void Cell(const float* s, float* d, bool set, const double* g, double settled) {
    if (g) {
        if (set) {
            for (unsigned k = 0; k < MGBlockSize; ++k) d[k] = static_cast<float>(s[k] * g[k]);
        } else {
            for (unsigned k = 0; k < MGBlockSize; ++k) d[k] = static_cast<float>(d[k] + s[k] * g[k]);
        }
    } else if (settled == 1.0) {
        if (set) {
            for (unsigned k = 0; k < MGBlockSize; ++k) d[k] = s[k];
        } else {
            for (unsigned k = 0; k < MGBlockSize; ++k) d[k] += s[k];
        }
    } else if (set) {
        for (unsigned k = 0; k < MGBlockSize; ++k) d[k] = 0.0f;
    }
}

}  // namespace

template <int N>
void SWMatrix<N>::ClearMemory() {
    gains_ = {};
    MarkValuesChanged();
}

template <int N>
void SWMatrix<N>::Process() {
    if (fadeTime.TakeChanged()) {
        const double t = modguard::HoldWithin(fadeTime.GetValue(), 0.0, kLongestFade) * 0.001;
        // Below two samples the corner would pass half the sample rate and the cosine fold
        // back, until a gate hardly moves at all; such fades switch at once, as 0 does.
        if (t > 2.0 / MGSampleRate) {
            const double d = 2.0 - std::cos((1.0 / t) * 2.0 * 3.1415926 / MGSampleRate);
            b_ = d - std::sqrt(d * d - 1.0);
            a_ = 1.0 - b_;
        } else {
            b_ = 0.0;
            a_ = 1.0;
        }
    }
    in_.Take(*this);
    for (int o = 0; o < N; ++o) {
        // The fading cells of this outlet step their gains side by side, so that their
        // one-pole recurrences overlap in time instead of waiting on each other.
        double fades[N][MGBlockSize];
        int fading[N];
        bool open[N];
        int count = 0;
        for (int i = 0; i < N; ++i) {
            open[i] = Gate(i, o).GetValue();
            const double g = gains_[size_t(i * N + o)];
            if (g != (open[i] ? 1.0 : 0.0)) fading[count++] = i;
        }
        double g[N];
        bool rising[N];
        for (int f = 0; f < count; ++f) {
            g[f] = gains_[size_t(fading[f] * N + o)];
            rising[f] = open[fading[f]];
        }
        const double a = a_, b = b_;
        for (unsigned k = 0; k < MGBlockSize; ++k) {
            for (int f = 0; f < count; ++f) {
                if (rising[f]) {
                    if (g[f] != 1.0) {
                        g[f] = b * g[f] + a;
                        if (g[f] > 0.9999999) g[f] = 1.0;
                    }
                } else if (g[f] != 0.0) {
                    g[f] = b * g[f];
                    if (!(g[f] >= 1e-7)) g[f] = 0.0;
                }
                fades[f][k] = g[f];
            }
        }
        for (int f = 0; f < count; ++f) gains_[size_t(fading[f] * N + o)] = g[f];
        float* d = OutletSignal(o).Data();
        for (int i = 0, f = 0; i < N; ++i) {
            const bool isFading = f < count && fading[f] == i;
            Cell(in_[i].Data(), d, i == 0, isFading ? fades[f] : nullptr, open[i] ? 1.0 : 0.0);
            if (isFading) ++f;
        }
    }
}

template class SWMatrix<4>;
template class SWMatrix<8>;
