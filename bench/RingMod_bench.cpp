#include "bench/ModuleBench.h"
#include "modules/ringmod/SWRingAM.h"

namespace {
// The carrier, and the product of two inputs.
void BM_RingAM(benchmark::State& state) { modbench::ProcessPerBlockFed<SWRingAM>(state, 1); }
void BM_RingAMTwoInputs(benchmark::State& state) { modbench::ProcessPerBlockFed<SWRingAM>(state, 2); }
}  // namespace

BENCHMARK(BM_RingAM);
BENCHMARK(BM_RingAMTwoInputs);
