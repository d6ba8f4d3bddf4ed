#include "modules/digigrunge/SWDigiGrunge.h"

#include <cmath>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

using modguard::HoldWithin;

namespace {
constexpr double kMaxInputGain = 2.0;
constexpr double kMinBitDepth = 1.0, kMaxBitDepth = 24.0;
constexpr double kMinDecimation = 1.0, kMaxDecimation = 100.0;
}  // namespace

MGPropertyTable& SWDigiGrunge::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, inputGain, "InputGain", MGGainUnits::Instance(), 0.0, kMaxInputGain, true);
        c.AddProperty(table, bitDepth, "BitDepth", MGAbstractUnits::Instance(), kMinBitDepth, kMaxBitDepth, true);
        c.AddProperty(table, decimation, "Decimation", MGAbstractUnits::Instance(), kMinDecimation, kMaxDecimation,
                      true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWDigiGrunge::ClearMemory() {
    phase_ = 0.0f;
    held_ = 0.0f;
    MarkValuesChanged();
}

void SWDigiGrunge::Process() {
    // A gain change that comes with a depth change is taken in the next block, which computes
    // the same scale again.
    bool changed = bitDepth.TakeChanged();
    if (!changed) changed = inputGain.TakeChanged();
    if (changed) {
        scale_ = std::pow(2.0, HoldWithin(bitDepth.GetValue(), kMinBitDepth, kMaxBitDepth) - 1.0) *
                 HoldWithin(inputGain.GetValue(), 0.0, kMaxInputGain);
        inverseScale_ = 1.0 / scale_;
    }
    if (decimation.TakeChanged()) {
        // Holding more often than every sample means nothing, and a step of more than 1 would
        // carry the phase away for good.
        step_ = static_cast<float>(1.0 / HoldWithin(decimation.GetValue(), kMinDecimation, kMaxDecimation));
    }
    // A gain of 0 leaves no grid at all (and 0 x infinity would be not a number): silence.
    const bool audible = scale_ != 0.0 && std::isfinite(scale_) && std::isfinite(inverseScale_);

    const float* in = InletSignal(0).Data();
    float* out = OutletSignal(0).Data();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        phase_ = phase_ + step_;
        if (phase_ >= 1.0f) {
            phase_ = phase_ - 1.0f;
            if (audible) {
                // Clamped before the conversion, which would overflow for a loud input; the
                // range is -2^23 + 1 .. 2^23. Not a number gives 0.
                double q = static_cast<double>(in[i]) * scale_;
                if (!(q > -8388607.0)) q = std::isnan(q) ? 0.0 : -8388607.0;
                if (q > 8388608.0) q = 8388608.0;
                held_ = static_cast<float>(std::trunc(q) * inverseScale_);
            } else {
                held_ = 0.0f;
            }
        }
        out[i] = held_;
    }
}
