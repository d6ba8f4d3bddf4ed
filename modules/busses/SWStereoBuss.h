#pragma once
// The stereo busses "S2Buss" .. "S12Buss": the sum of every connected pair (pair k on inlets
// 2k left and 2k + 1 right) on a left and a right outlet; a pair with one side connected is
// heard on both. No parameters, so one class serves every width.
#include "core/patch/MGSignalProcessor.h"
#include "modules/common/SWInletSignals.h"

class SWStereoBuss : public MGSignalProcessor {
public:
    explicit SWStereoBuss(int width);  // width pairs
    void Process() override;

private:
    SWInletSignals in_{*this};
};
