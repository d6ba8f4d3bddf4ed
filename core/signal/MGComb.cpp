#include "core/signal/MGComb.h"

void MGComb::Process(const MGSignal& in, MGSignal& out) { Run<false, false, MGComb, &MGComb::Sample>(in, out, 1.0f); }

void MGComb::ProcessAdd(const MGSignal& in, MGSignal& out, float amount) {
    Run<false, true, MGComb, &MGComb::Sample>(in, out, amount);
}

void MGComb::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    Run<true, false, MGComb, &MGComb::Sample>(in, out, 1.0f);
}
