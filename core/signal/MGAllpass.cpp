/*
 * Runs one all-pass step through the shared block walk in three ways: replacing or adding to out
 * with the delay moving per sample, or replacing with it moving per block.
 */
#include "core/signal/MGAllpass.h"

void MGAllpass::Process(const MGSignal& in, MGSignal& out) {
    RunBlock<DelayMoves::PerSample, Output::Replace>(in, out, 1.0f, [this](float x, float y) { return Sample(x, y); });
}

void MGAllpass::ProcessAdd(const MGSignal& in, MGSignal& out) {
    RunBlock<DelayMoves::PerSample, Output::Add>(in, out, 1.0f, [this](float x, float y) { return Sample(x, y); });
}

void MGAllpass::ProcessBlockRate(const MGSignal& in, MGSignal& out) {
    RunBlock<DelayMoves::PerBlock, Output::Replace>(in, out, 1.0f, [this](float x, float y) { return Sample(x, y); });
}
