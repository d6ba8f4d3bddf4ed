/*
 * Runs one comb step through the shared block walk; only the adding form scales its output by the
 * caller's amount, the other two pass 1.
 */
#include "core/signal/MGComb.h"

void MGComb::Process(const MGSignal& in, MGSignal& out) {
    RunBlock<DelayMoves::PerSample, Output::Replace>(in, out, 1.0f, [this](float x, float y) { return Sample(x, y); });
}

void MGComb::ProcessAdd(const MGSignal& in, MGSignal& out, float amount) {
    RunBlock<DelayMoves::PerSample, Output::Add>(in, out, amount, [this](float x, float y) { return Sample(x, y); });
}

void MGComb::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    RunBlock<DelayMoves::PerBlock, Output::Replace>(in, out, 1.0f, [this](float x, float y) { return Sample(x, y); });
}
