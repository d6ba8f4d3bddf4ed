#pragma once
// "SParaEQ": the mono equaliser on two channels with the same settings. Inlets and outlets
// are left and right; the left channel is the mono equaliser's own.
#include "modules/paraeq/SWMonoParametric.h"

class SWStereoParametric : public SWMonoParametric {
public:
    SWStereoParametric() : SWMonoParametric(2, 2) {}
    void Process() override;
    void ClearMemory() override;

private:
    SWParametricChannel right_;
    MGSignal rightDither_;
};
