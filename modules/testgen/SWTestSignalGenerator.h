#pragma once
// The test generator's processor (type "TestGen"): a sine tone or white noise
// at a smoothed amplitude, on one outlet.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGNoise.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGRotatingPhasor.h"
#include "core/signal/MGSmoothedGain.h"

class SWTestSignalGenerator : public MGSignalProcessor {
public:
    SWTestSignalGenerator();

    // Audio thread (or an export): one block of the tone or the noise.
    void Process() override;
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    // In table order, which is the order of the values in documents and
    // presets: "Amplitude" (gain, 0..1), "Frequency" (Hz, 10..20000),
    // "Waveform" (1 the sine, any other value noise).
    MGDoubleProperty amplitude{0.0};
    MGDoubleProperty frequency{440.0};
    MGIntProperty waveform{1};

private:
    // The tone, the noise and the level as a new generator has them.
    void Restart();

    MGStaticPropertyTable table_;
    MGRotatingPhasor phasor_;
    MGNoise noise_{-1.0, 2.0};  // in [-1, 1)
    MGSmoothedGain gain_;       // a 20 Hz one-pole
};
