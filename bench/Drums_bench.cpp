#include "bench/ModuleBench.h"
#include "modules/drums/SWDrums.h"

namespace {

// Default settings but for the volumes, five one-second sounds and a busy pattern; at 120 and
// at the highest tempo (several ticks a block).
void BM_Drums(benchmark::State& state) {
    modbench::WaveFolder files;
    SWDrums p;
    p.volume.SetValue(1.0);
    const int patterns[SWDrums::kVoices] = {0x11111111, 0x01010101, 0x44444444, -1, 0x22882288};
    for (int i = 0; i < SWDrums::kVoices; ++i) {
        p.file[size_t(i)].SetValue(files.Tone("d" + std::to_string(i) + ".wav", i % 2 ? 22050 : 44100, 1 + i % 2, 44100));
        p.voiceVolume[size_t(i)].SetValue(0.8);
        p.gates[size_t(i)].SetValue(patterns[i]);
    }
    modbench::ProcessClocked(state, p, double(state.range(0)));
}

}  // namespace

BENCHMARK(BM_Drums)->Arg(120)->Arg(999);
