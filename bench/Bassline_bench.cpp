#include "bench/ModuleBench.h"
#include "modules/bassline/SWBassline.h"

namespace {

// Default settings (its own pattern plays key 36 on every step) at full volume, with ties and
// accents.
void BM_Bassline(benchmark::State& state) {
    SWBassline p;
    p.volume.SetValue(1.0);
    p.ties.SetValue(state.range(0) ? 0x1111 : 0);
    p.accents.SetValue(state.range(0) ? 0x0101 : 0);
    modbench::ProcessClocked(state, p);
}

}  // namespace

BENCHMARK(BM_Bassline)->Arg(0)->Arg(1);
