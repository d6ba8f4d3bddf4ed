/*
 * Measures the reverb's Process per block with one inlet fed.
 */
#include "bench/ModuleBench.h"
#include "modules/reverb/SWCmixReverb.h"

namespace {
void BM_NastyReverb(benchmark::State& state) { modbench::ProcessPerBlockFed<SWCmixReverb>(state, 1); }
}  // namespace

BENCHMARK(BM_NastyReverb);
