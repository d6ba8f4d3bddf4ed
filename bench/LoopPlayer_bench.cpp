#include "bench/ModuleBench.h"
#include "modules/loopplayer/SWLoopPlayer.h"

namespace {

// Default settings (one bar, stretched) playing a four-second file; range 0: mono, 1: stereo.
void BM_LoopPlayer(benchmark::State& state) {
    modbench::WaveFolder files;
    SWLoopPlayer p;
    p.file.SetValue(files.Tone("loop.wav", 44100, int(state.range(0)) + 1, 4 * 44100));
    modbench::ProcessClocked(state, p);
}

}  // namespace

BENCHMARK(BM_LoopPlayer)->Arg(0)->Arg(1);
