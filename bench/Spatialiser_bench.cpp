// The spatialiser's Process per block at its constructor values, and with a source so far
// away that its delay wraps the line many times.
#include "bench/ModuleBench.h"
#include "modules/spatialiser/SWSSpat.h"

namespace {

void BM_SSpat(benchmark::State& state) { modbench::ProcessPerBlock<SWSSpat>(state); }
void BM_SSpatFarAway(benchmark::State& state) {
    modbench::ProcessPerBlock<SWSSpat>(state, [](SWSSpat& p) {
        p.pathOriginY.SetValue(1.0);
        p.pathScale.SetValue(5.0);
        p.spaceScale.SetValue(20.0);
        p.dopplerAmount.SetValue(2.0);
    });
}

}  // namespace

BENCHMARK(BM_SSpat);
BENCHMARK(BM_SSpatFarAway);
