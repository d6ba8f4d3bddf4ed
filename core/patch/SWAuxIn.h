#pragma once
// The pooled processor of input ports 1 to 7: no inlets, two outlets that the engine
// fills with the port's device input before every block.
#include "core/patch/MGSignalProcessor.h"

class SWAuxIn : public MGSignalProcessor {
public:
    SWAuxIn() : MGSignalProcessor(nullptr, 0, 2) {}
    void Process() override {}
};
