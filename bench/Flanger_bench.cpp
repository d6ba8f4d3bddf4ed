/*
 * Times one block of the flanger and of the phaser at their constructor settings, one inlet fed.
 */
#include "bench/ModuleBench.h"
#include "modules/flanger/SWFlanger.h"
#include "modules/flanger/SWPhaser.h"

namespace {
void BM_Flanger(benchmark::State& state) { modbench::ProcessPerBlockFed<SWFlanger>(state, 1); }
void BM_Phaser(benchmark::State& state) { modbench::ProcessPerBlockFed<SWPhaser>(state, 1); }
}  // namespace

BENCHMARK(BM_Flanger);
BENCHMARK(BM_Phaser);
