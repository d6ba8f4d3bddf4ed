#pragma once
// The bit crusher "DigiGrunge": a fractional sample-and-hold lowers the sample rate and a
// truncating quantiser with 2^(BitDepth - 1) x InputGain steps per unit lowers the resolution.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"

class SWDigiGrunge : public MGSignalProcessor {
public:
    SWDigiGrunge() : MGSignalProcessor(nullptr, 1, 1) {}
    void Process() override;
    void ClearMemory() override;
    MGPropertyTable& GetPropertyTable() override;

    MGDoubleProperty inputGain{1.0};
    MGDoubleProperty bitDepth{24.0};
    MGDoubleProperty decimation{1.0};
    MGStaticPropertyTable table;

private:
    float phase_ = 0.0f;  // in hold periods
    float step_ = 1.0f;   // 1 / Decimation
    float held_ = 0.0f;   // what the outlet repeats between hold instants
    double scale_ = 1.0;  // quantiser steps per unit of input
    double inverseScale_ = 1.0;
};
