// The test generator's Process over one block, with the sine and with the
// noise; items are samples.
#include <benchmark/benchmark.h>

#include "modules/testgen/SWTestSignalGenerator.h"

namespace {

void TestGenProcess(benchmark::State& state) {
    SWTestSignalGenerator g;
    g.amplitude.SetValue(0.8);
    g.waveform.SetValue(static_cast<int>(state.range(0)));
    g.Process();
    for (auto _ : state) {
        g.Process();
        benchmark::DoNotOptimize(g.OutletSignal(0).Data()[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
    state.SetLabel(state.range(0) == 1 ? "sine" : "noise");
}
BENCHMARK(TestGenProcess)->Arg(1)->Arg(0);

}  // namespace
