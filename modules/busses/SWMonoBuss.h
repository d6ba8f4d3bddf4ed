#pragma once
// The mono busses "M2Buss" .. "M12Buss": the sum of every connected inlet, unscaled, on one
// outlet. No parameters, so one class serves every width.
#include "core/patch/MGSignalProcessor.h"
#include "modules/common/SWInletSignals.h"

class SWMonoBuss : public MGSignalProcessor {
public:
    explicit SWMonoBuss(int width);
    void Process() override;

private:
    SWInletSignals in_{*this};
};
