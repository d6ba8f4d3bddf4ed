#pragma once
// What the module benchmarks share: a processor fed a fixed block of music-like input on
// every inlet, its Process timed per block. Items are samples, so the per-sample cost is
// the inverse of the item rate.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/sync/DenormalGuard.h"

namespace modbench {

// One fixed block on each outlet: two sines and a little noise-like ripple.
class Source : public MGDynSigPipe {
public:
    Source(MGDynSigContext* c, int outlets) : MGDynSigPipe(c, 0, outlets) {
        for (int o = 0; o < outlets; ++o)
            for (unsigned i = 0; i < MGBlockSize; ++i)
                OutletSignal(o)[i] = float(0.4 * std::sin(0.031 * i + o) + 0.2 * std::sin(0.57 * i) +
                                           0.01 * ((i * 7919u) % 13u) / 13.0);
    }
    void Process() override {}
};

// Times Process of a processor made with its constructor values; `setup` may change them.
template <class P, class Setup>
void ProcessPerBlock(benchmark::State& state, Setup&& setup) {
    MGDynSigContext context;
    auto* processor = new P;  // the context owns it
    processor->SetContext(&context);
    auto* source = new Source(&context, processor->GetInletCount());
    for (int i = 0; i < processor->GetInletCount(); ++i) context.Connect(source, i, processor, i);
    setup(*processor);
    plat::DenormalGuard ftz;
    processor->Process();  // the first block takes every property
    for (auto _ : state) {
        processor->Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
    state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * MGBlockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
}

template <class P>
void ProcessPerBlock(benchmark::State& state) {
    ProcessPerBlock<P>(state, [](P&) {});
}

}  // namespace modbench
