// One block of the 8x8 matrix, every inlet connected: every gate open and settled, and every
// gate fading.
#include <benchmark/benchmark.h>

#include "bench/ModuleBench.h"
#include "modules/matrices/SWMatrix.h"

namespace {

void MatrixBlock(benchmark::State& state) {
    const bool fading = state.range(0) != 0;
    MGDynSigContext ctx;
    auto* matrix = new SW8x8Matrix;
    modbench::Feed(ctx, *matrix);
    // Fading: a fade of 100 s takes minutes to settle, longer than a run.
    matrix->fadeTime.SetValue(fading ? 100000.0 : 0.0);
    for (auto& g : matrix->gates) g.SetValue(true);
    matrix->Process();
    for (auto _ : state) {
        matrix->Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
}

}  // namespace

BENCHMARK(MatrixBlock)->ArgName("fading")->Arg(0)->Arg(1);
