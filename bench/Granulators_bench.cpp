// The two granulators' Process over one block with a given number of grains sounding (the
// argument; 20 is all a granulator has). Grains are long and onsets close together, so a grain
// that ends is followed at once; the "grains" counter is the mean number sounding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "modules/granulators/SWBubbleBlower.h"
#include "modules/granulators/SWDLGranulator.h"
#include "platform/sync/DenormalGuard.h"
#include "tests/modules/common/WaveFiles.h"

namespace {

void Set(MGSignalProcessor& p, const char* name, const char* text) {
    std::istringstream in(text);
    p.GetPropertyTable().FindProperty(name).Read(in);
}

template <class Granulator>
void Run(benchmark::State& state, Granulator& g) {
    plat::DenormalGuard ftz;
    for (int b = 0; b < 200; ++b) g.Process();  // until the grains are all sounding
    double sounding = 0;
    for (auto _ : state) {
        g.Process();
        sounding += g.GetActiveGrainCount();
        benchmark::DoNotOptimize(g.OutletSignal(0).Data()[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
    state.counters["grains"] = sounding / double(state.iterations());
}

void DLGranulatorProcess(benchmark::State& state) {
    SWDLGranulator g;
    Set(g, "MaxGrains", std::to_string(state.range(0)).c_str());
    Set(g, "InteronsetTime", "0.5 1");
    Set(g, "GrainDuration", "400 500");
    Set(g, "PitchScaler", "0.5 2");
    Set(g, "Feedback", "0.5");
    Run(state, g);
}
BENCHMARK(DLGranulatorProcess)->Arg(1)->Arg(8)->Arg(20);

void BubbleBlowerProcess(benchmark::State& state) {
    const bool stereo = state.range(1) == 2;
    const std::string path =
        (std::filesystem::temp_directory_path() / (stereo ? "sw_bench_bubble2.wav" : "sw_bench_bubble1.wav")).string();
    testkit::WriteWave(path, 44100, stereo ? 2 : 1, 441000, [](unsigned i, int c) { return int((i * 37 + c) % 20000) - 10000; });
    {
        SWBubbleBlower g;
        g.file.SetValue(path);
        Set(g, "MaxGrains", std::to_string(state.range(0)).c_str());
        Set(g, "Density", "2000");
        Set(g, "GrainDuration", "400 500");
        Set(g, "PitchScaler", "0.5 2");
        Set(g, "Inskip", "0 5000");
        Run(state, g);
        state.SetLabel(stereo ? "stereo file" : "mono file");
    }
    std::remove(path.c_str());
}
BENCHMARK(BubbleBlowerProcess)->Args({1, 1})->Args({8, 1})->Args({20, 1})->Args({20, 2});

}  // namespace
