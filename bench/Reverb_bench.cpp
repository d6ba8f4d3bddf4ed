#include "bench/EffectBench.h"
#include "modules/reverb/SWCmixReverb.h"

namespace {
void BM_NastyReverb(benchmark::State& state) { fxbench::ProcessPerBlock<SWCmixReverb>(state, 1); }
}  // namespace

BENCHMARK(BM_NastyReverb);
