#include "core/patch/SWAuxOut.h"

void SWAuxOut::Process() {
    left_ = &InletSignal(0);
    right_ = &InletSignal(1);
}
