/*
 * Measures the delay's Process per block, once with one inlet fed and once with two.
 */
#include "bench/ModuleBench.h"
#include "modules/sdelay/SWSDelay.h"

namespace {
void BM_SDelay(benchmark::State& state) { modbench::ProcessPerBlockFed<SWSDelay>(state, 1); }
void BM_SDelayTwoInputs(benchmark::State& state) { modbench::ProcessPerBlockFed<SWSDelay>(state, 2); }
}  // namespace

BENCHMARK(BM_SDelay);
BENCHMARK(BM_SDelayTwoInputs);
