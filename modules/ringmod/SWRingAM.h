#pragma once
// The processor of "RingAM": two inlets, one outlet. The first input is multiplied by a
// sine carrier (ring modulation) or by the carrier raised to 0 .. 1 (amplitude
// modulation); while the second inlet is connected the two inputs are multiplied
// instead and the carrier waits where it stopped.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGOscillator.h"
#include "core/signal/MGProperty.h"

class SWRingAM : public MGSignalProcessor {
public:
    static constexpr unsigned kTableSize = 1024;

    SWRingAM();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    void ClearMemory() override;

    MGDoubleProperty frequency{440.0};  // the carrier, in hertz
    MGBoolProperty am{false};           // false: ring modulation
    MGStaticPropertyTable table;

    const MGOscillator& Carrier() const { return carrier_; }

private:
    MGSignal second_;
    // Each input has a blocker of its own: sharing one would carry each input's state
    // into the other's next block, a buzz at the block rate.
    MGDCBlocker dcBlocker_;
    MGDCBlocker secondDCBlocker_;
    MGFunctionTable sine_{kTableSize};
    MGOscillator carrier_;
    MGDither dither_;
};
