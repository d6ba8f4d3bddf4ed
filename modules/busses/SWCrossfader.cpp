#include "modules/busses/SWCrossfader.h"

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

using modguard::HoldWithin;

namespace {
constexpr double kMaxGain = 1.5;
}  // namespace

SWCrossfader::SWCrossfader() : MGSignalProcessor(nullptr, 4, 2) {
    smoothA_.Setup(MGSmoothedGain::k5Hz);
    smoothB_.Setup(MGSmoothedGain::k5Hz);
}

void SWCrossfader::ClearMemory() {
    // Both gains rise from 0 again, as in a new crossfader.
    smoothA_.Setup(MGSmoothedGain::k5Hz);
    smoothB_.Setup(MGSmoothedGain::k5Hz);
    MarkValuesChanged();
}

MGPropertyTable& SWCrossfader::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& gain = MGGainUnits::Instance();
        c.AddProperty(table, masterGain, "MasterGain", gain, 0.0, kMaxGain, true);
        c.AddProperty(table, trimA, "TrimA", gain, 0.0, kMaxGain, true);
        c.AddProperty(table, trimB, "TrimB", gain, 0.0, kMaxGain, true);
        c.AddProperty(table, fade, "Fade", MGAbstractUnits::Instance(), 0.0, 1.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWCrossfader::Process() {
    in_.Take(*this);
    // Sources: a side that is not connected takes the other side of its pair.
    const MGSignal& aLeft = in_[in_.IsConnected(0) ? 0 : 1];
    const MGSignal& aRight = in_[in_.IsConnected(1) ? 1 : 0];
    const MGSignal& bLeft = in_[in_.IsConnected(2) ? 2 : 3];
    const MGSignal& bRight = in_[in_.IsConnected(3) ? 3 : 2];

    const double f = HoldWithin(fade.GetValue(), 0.0, 1.0);
    const double master = HoldWithin(masterGain.GetValue(), 0.0, kMaxGain);
    const double factorA = f < 0.5 ? 1.0 : (0.5 - (f - 0.5)) * 2.0;
    const double factorB = f <= 0.5 ? 2.0 * f : 1.0;

    // Each smoother runs through the left and then the right outlet, so it takes two blocks'
    // worth of steps per block.
    smoothA_.SetTarget(static_cast<float>(factorA * HoldWithin(trimA.GetValue(), 0.0, kMaxGain) * master));
    smoothA_.Apply(aLeft, OutletSignal(0));
    smoothA_.Apply(aRight, OutletSignal(1));
    smoothB_.SetTarget(static_cast<float>(factorB * HoldWithin(trimB.GetValue(), 0.0, kMaxGain) * master));
    smoothB_.ApplyAdd(bLeft, OutletSignal(0));
    smoothB_.ApplyAdd(bRight, OutletSignal(1));
}
