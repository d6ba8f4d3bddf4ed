#include "bench/ModuleBench.h"
#include "modules/harmonics/SWAdditive10.h"

namespace {

// Default settings: the cost does not depend on Gain or the amplitudes.
void BM_Additive10(benchmark::State& state) {
    SWAdditive10 p;
    modbench::ProcessClocked(state, p);
}

// A fundamental that never settles: twenty sines and cosines every block.
void BM_Additive10Gliding(benchmark::State& state) {
    SWAdditive10 p;
    p.gain.SetValue(0.5);
    bool up = false;
    int blocks = 0;
    MGDynSigContext context;
    p.SetContext(&context);
    plat::DenormalGuard ftz;
    for (auto _ : state) {
        if (blocks++ % 64 == 0) p.frequency.SetValue((up = !up) ? 2000.0 : 20.0);
        p.Process();
        benchmark::ClobberMemory();
    }
    p.SetContext(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
}

}  // namespace

BENCHMARK(BM_Additive10);
BENCHMARK(BM_Additive10Gliding);
