#pragma once
// The inverter "Invert": its one inlet with the polarity flipped. No parameters.
#include "core/patch/MGSignalProcessor.h"

class SWInvert : public MGSignalProcessor {
public:
    SWInvert() : MGSignalProcessor(nullptr, 1, 1) {}
    void Process() override;
};
