#pragma once
// The processor of "NastyReverb": one inlet, a left and a right outlet. The dithered
// input runs through the reverberator; an equal-power mix adds the dry input back.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGWetDryMix.h"
#include "modules/reverb/MGCmixReverb.h"

class SWCmixReverb : public MGSignalProcessor {
public:
    // A reverb time at or below zero (only a document can hold one) would make the combs
    // grow without bound: it is held at the smallest time.
    static constexpr double kMinReverbTime = 0.1;
    static constexpr double kMaxReverbTime = 10.0;

    SWCmixReverb() : MGSignalProcessor(nullptr, 1, 2) {}

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    void ClearMemory() override;

    MGDoubleProperty reverbTime{1.0};  // seconds to fall by 60 dB
    MGDoubleProperty wetDryMix{0.5};   // 0 dry .. 1 wet
    MGStaticPropertyTable table;

    const MGCmixReverb& Core() const { return core_; }
    const MGWetDryMix& Mix() const { return mix_; }

private:
    MGCmixReverb core_;
    MGWetDryMix mix_{1.0f, 0.0f};
    MGDither dither_;
};
