#include "modules/matrices/SWMatrix.h"

#include <cmath>
#include <string>

#include "core/signal/MGPropertyUnits.h"

template <int N>
MGPropertyTable& SWMatrix<N>::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, fadeTime, "FadeTime", MGTimeMillisecondsUnits::Instance(), 0.0, 100000.0, true);
        for (int i = 0; i < N; ++i)
            for (int o = 0; o < N; ++o)
                c.AddProperty(table, Gate(i, o), "Gate" + std::to_string(i) + "_" + std::to_string(o),
                              MGAbstractUnits::Instance(), 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

namespace {

// One cell into its outlet; g is the cell's fade gain, carried from block to block.
void Cell(const float* s, float* d, bool set, bool on, double& g, double a, double b) {
    if (on) {
        if (g != 1.0) {
            for (unsigned k = 0; k < MGBlockSize; ++k) {
                g = b * g + a;
                if (g > 0.9999999) g = 1.0;
                d[k] = set ? static_cast<float>(s[k] * g) : static_cast<float>(d[k] + s[k] * g);
            }
        } else if (set) {
            for (unsigned k = 0; k < MGBlockSize; ++k) d[k] = s[k];
        } else {
            for (unsigned k = 0; k < MGBlockSize; ++k) d[k] += s[k];
        }
    } else if (g != 0.0) {
        for (unsigned k = 0; k < MGBlockSize; ++k) {
            g = b * g;
            if (!(g >= 1e-7)) g = 0.0;
            d[k] = set ? static_cast<float>(s[k] * g) : static_cast<float>(d[k] + s[k] * g);
        }
    } else if (set) {
        for (unsigned k = 0; k < MGBlockSize; ++k) d[k] = 0.0f;
    }
}

}  // namespace

template <int N>
void SWMatrix<N>::Process() {
    if (fadeTime.TakeChanged()) {
        const double t = fadeTime.GetValue() * 0.001;
        // Below two samples the corner would pass half the sample rate and the cosine fold
        // back, until a gate hardly moves at all; such fades (and values that are not numbers)
        // switch at once, as 0 does.
        if (t > 2.0 / MGSampleRate && std::isfinite(t)) {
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
        float* d = OutletSignal(o).Data();
        for (int i = 0; i < N; ++i)
            Cell(in_[i].Data(), d, i == 0, Gate(i, o).GetValue(), gains_[size_t(i * N + o)], a_, b_);
    }
}

template class SWMatrix<4>;
template class SWMatrix<8>;
