#pragma once
// Process of one effect at its default settings, its inlets fed with steady noise: the
// time of an iteration is the time of one block; items are samples.
#include <benchmark/benchmark.h>

#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGNoise.h"

namespace fxbench {

// An outlet of noise that never changes, so only the effect is measured.
class NoiseSource : public MGDynSigPipe {
public:
    NoiseSource() : MGDynSigPipe(nullptr, 0, 1) {
        MGNoise n(-0.5, 1.0);
        n.Fill(OutletSignal(0));
    }
    void Process() override {}
};

// inlets: how many of the effect's inlets get a source.
template <class P>
void ProcessPerBlock(benchmark::State& state, int inlets) {
    MGDynSigContext context;
    auto* p = new P;
    p->SetContext(&context);
    for (int i = 0; i < inlets; ++i) {
        auto* source = new NoiseSource;
        source->SetContext(&context);
        context.Connect(source, 0, p, i);
    }
    for (auto _ : state) {
        p->Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
}

}  // namespace fxbench
