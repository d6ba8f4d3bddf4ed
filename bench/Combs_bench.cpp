// The comb bank's Process per block at its constructor values, and with its input open.
#include "bench/ModuleBench.h"
#include "modules/combs/SW5Combs.h"

namespace {

void BM_5Combs(benchmark::State& state) { modbench::ProcessPerBlock<SW5Combs>(state); }
void BM_5CombsSounding(benchmark::State& state) {
    modbench::ProcessPerBlock<SW5Combs>(state, [](SW5Combs& p) { p.inputGain.SetValue(1.0); });
}

}  // namespace

BENCHMARK(BM_5Combs);
BENCHMARK(BM_5CombsSounding);
