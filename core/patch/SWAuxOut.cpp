/*
 * Latches the addresses of both inlet signals per block, not their samples.
 */
#include "core/patch/SWAuxOut.h"

void SWAuxOut::Process() {
    left_ = &InletSignal(0);
    right_ = &InletSignal(1);
}

bool SWAuxOut::PortBuffers(const MGSignal*& left, const MGSignal*& right) const {
    left = left_;
    right = right_;
    return left && right;
}
