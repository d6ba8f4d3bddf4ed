// The wave shaper's Process per block at its constructor values, and a block that rebuilds
// the curve (every block while the user draws the weights).
#include "bench/ModuleBench.h"
#include "modules/shaper/SWShaper.h"

namespace {

void BM_Shaper(benchmark::State& state) { modbench::ProcessPerBlock<SWShaper>(state); }

void BM_ShaperRebuildingEveryBlock(benchmark::State& state) {
    MGDynSigContext context;
    auto* shaper = new SWShaper;
    shaper->SetContext(&context);
    auto* source = new modbench::Source(&context, 1);
    context.Connect(source, 0, shaper, 0);
    shaper->inputGain.SetValue(0.8);
    shaper->outputGain.SetValue(0.8);
    plat::DenormalGuard ftz;
    double w = 0.0;
    for (auto _ : state) {
        shaper->weight[3].SetValue(w = 1.0 - w);
        shaper->Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
}

}  // namespace

BENCHMARK(BM_Shaper);
BENCHMARK(BM_ShaperRebuildingEveryBlock)->Unit(benchmark::kMicrosecond);
