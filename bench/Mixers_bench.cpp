// One block of the widest mixer of each kind, every channel connected: at rest, and with a
// gain change in every block (every ramp moving).
#include <benchmark/benchmark.h>

#include "bench/ModuleBench.h"
#include "modules/mixers/SWMonoMixer.h"
#include "modules/mixers/SWPanPotMixer.h"
#include "modules/mixers/SWStereoMixer.h"

namespace {

template <class P>
void MixerBlock(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    MGDynSigContext ctx;
    auto* mixer = new P;
    modbench::Feed(ctx, *mixer);
    mixer->masterGain.SetValue(0.8);
    for (auto& g : mixer->gains) g.SetValue(0.5);
    mixer->Process();
    mixer->Process();
    double master = 0.8;
    for (auto _ : state) {
        if (moving) mixer->masterGain.SetValue(master = 1.6 - master);
        mixer->Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
}

}  // namespace

BENCHMARK_TEMPLATE(MixerBlock, SWM12Mixer)->ArgName("ramping")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(MixerBlock, SWS12Mixer)->ArgName("ramping")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(MixerBlock, SWP12Mixer)->ArgName("ramping")->Arg(0)->Arg(1);
