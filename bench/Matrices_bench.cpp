// One block of the 8x8 matrix, every inlet connected: every gate open and settled, and every
// gate fading.
#include <benchmark/benchmark.h>

#include "core/signal/MGDynSigContext.h"
#include "modules/matrices/SWMatrix.h"

namespace {

class Source : public MGDynSigPipe {
public:
    explicit Source(MGDynSigContext* c) : MGDynSigPipe(c, 0, 1) {
        for (unsigned i = 0; i < MGBlockSize; ++i) OutletSignal(0)[i] = float(i % 13) * 0.05f - 0.3f;
    }
    void Process() override {}
};

void MatrixBlock(benchmark::State& state) {
    const bool fading = state.range(0) != 0;
    MGDynSigContext ctx;
    auto* matrix = new SW8x8Matrix;  // the context deletes it
    matrix->SetContext(&ctx);
    for (int i = 0; i < 8; ++i) ctx.Connect(new Source(&ctx), 0, matrix, i);
    // Fading: a fade of 100 s never ends within the run.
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
