#pragma once
// The routing matrices "4x4Matrix" and "8x8Matrix": N inlets to N outlets through N x N gated
// cells. Switching a gate fades its cell up or down along a one-pole curve whose corner is
// 1 / FadeTime, so that routing changes never click.
#include <array>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"
#include "modules/common/SWInletSignals.h"
#include "modules/common/SWPropertyArray.h"

template <int N>
class SWMatrix : public MGSignalProcessor {
public:
    static constexpr int kSize = N;

    SWMatrix() : MGSignalProcessor(nullptr, N, N) {}
    void Process() override;
    // Every cell closed, so that the open ones fade up again, as in a new matrix.
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    // The gate of inlet i and outlet o ("Gate<i>_<o>").
    MGBoolProperty& Gate(int inlet, int outlet) { return gates[size_t(inlet * N + outlet)]; }
    // For tests: the fade gain of a cell.
    double CellGain(int inlet, int outlet) const { return gains_[size_t(inlet * N + outlet)]; }

    MGDoubleProperty fadeTime{50.0};  // milliseconds
    std::array<MGBoolProperty, N * N> gates = SWPropertyArray<MGBoolProperty, N * N>(false);
    MGStaticPropertyTable table;

private:
    std::array<double, N * N> gains_{};  // per cell, index inlet x N + outlet
    double a_ = 1.0;
    double b_ = 0.0;
    SWInletSignals in_{*this};
};

extern template class SWMatrix<4>;
extern template class SWMatrix<8>;

using SW4x4Matrix = SWMatrix<4>;
using SW8x8Matrix = SWMatrix<8>;
