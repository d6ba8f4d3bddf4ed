#pragma once
// "10Harmonics": ten sine partials at 1 .. 10 times a fundamental, each with its own
// amplitude, under one gain. The fundamental glides to a new value through a 5 Hz one-pole
// that steps once a block; the partials keep their phase through every change.
#include <array>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGRotatingPhasor.h"
#include "core/signal/MGSmoothedGain.h"

class SWAdditive10 : public MGSignalProcessor {
public:
    static constexpr int kPartials = 10;

    SWAdditive10();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    void ClearMemory() override;

    MGDoubleProperty frequency{100.0};
    MGDoubleProperty gain{0.0};
    // Amplitude k belongs to partial k + 1.
    std::array<MGDoubleProperty, kPartials> amp{MGDoubleProperty{1.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
                                                MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
                                                MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
                                                MGDoubleProperty{0.0}};
    MGStaticPropertyTable table;

    // The gliding fundamental of the last block.
    float GetGlidingFrequency() const { return glide_.value; }

private:
    // The partials and the glide as a new synthesiser has them.
    void Restart();
    void SetPartials(float f);

    std::array<MGRotatingPhasor, kPartials> partials_;
    MGSmoothedGain glide_;
    float tunedTo_;  // the fundamental the partials were last set for
};
