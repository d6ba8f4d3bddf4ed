/*
 * Negates the block sample by sample, so 0.5 becomes -0.5.
 */
#include "modules/gains/SWInvert.h"

void SWInvert::Process() {
    const float* s = InletSignal(0).Data();
    float* d = OutletSignal(0).Data();
    for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = -s[i];
}
