#pragma once
// What the module benchmarks share: a processor fed a fixed block of music-like input on
// every inlet, or a player on a running clock, its Process timed per block. Items are
// samples, so the per-sample cost is the inverse of the item rate.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/document/SWWaveOutFile.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/sync/DenormalGuard.h"

namespace modbench {

// One fixed block on each outlet: two sines and a little noise-like ripple.
class Source : public MGDynSigPipe {
public:
    Source(MGDynSigContext* c, int outlets) : MGDynSigPipe(c, 0, outlets) {
        for (int o = 0; o < outlets; ++o)
            for (unsigned i = 0; i < MGBlockSize; ++i)
                OutletSignal(o)[i] = float(0.4 * std::sin(0.031 * i + o) + 0.2 * std::sin(0.57 * i) +
                                           0.01 * ((i * 7919u) % 13u) / 13.0);
    }
    void Process() override {}
};

// Attaches the processor to the context (which then owns it) and feeds its first `inlets`
// inlets (every one when negative) from one Source.
inline void Feed(MGDynSigContext& context, MGDynSigPipe& processor, int inlets = -1) {
    processor.SetContext(&context);
    const int fed = inlets < 0 ? processor.GetInletCount() : std::min(inlets, processor.GetInletCount());
    auto* source = new Source(&context, fed);
    for (int i = 0; i < fed; ++i) context.Connect(source, i, &processor, i);
}

// Times Process of a processor made with its constructor values, its first `inlets` inlets
// fed (every one when negative); `setup` may change the values.
template <class P, class Setup>
void ProcessPerBlock(benchmark::State& state, int inlets, Setup&& setup) {
    MGDynSigContext context;
    auto* processor = new P;  // the context owns it
    Feed(context, *processor, inlets);
    setup(*processor);
    plat::DenormalGuard ftz;
    processor->Process();  // the first block takes every property
    for (auto _ : state) {
        processor->Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
    state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * MGBlockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
}

template <class P, class Setup>
void ProcessPerBlock(benchmark::State& state, Setup&& setup) {
    ProcessPerBlock<P>(state, -1, std::forward<Setup>(setup));
}

template <class P>
void ProcessPerBlockFed(benchmark::State& state, int inlets) {
    ProcessPerBlock<P>(state, inlets, [](P&) {});
}

template <class P>
void ProcessPerBlock(benchmark::State& state) {
    ProcessPerBlock<P>(state, [](P&) {});
}

// Times Process of a tempo-locked player as the engine runs it: the clock running at `bpm`
// and advancing after every block.
inline void ProcessClocked(benchmark::State& state, MGSignalProcessor& p, double bpm = 120.0) {
    MGDynSigContext context;
    context.SetTempo(bpm);
    context.StartClock();
    p.SetContext(&context);
    plat::DenormalGuard ftz;
    p.Process();  // takes every property, loads the files
    for (auto _ : state) {
        p.Process();
        context.SetClockPosition(context.GetClockPosition() + MGBlockSize / context.GetSamplesPerTick());
        benchmark::ClobberMemory();
    }
    p.SetContext(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
    state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * MGBlockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
}

// A folder of wave files for one benchmark, removed afterwards.
class WaveFolder {
public:
    WaveFolder() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/sw_bench_XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~WaveFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A decaying tone of the given length, rate and channels.
    std::string Tone(const std::string& name, int rate, int channels, unsigned frames) {
        const std::string p = path_ + "/" + name;
        std::vector<std::int16_t> s(size_t(frames) * unsigned(channels));
        for (unsigned i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                s[size_t(i) * unsigned(channels) + unsigned(c)] = std::int16_t(
                    20000.0 * std::exp(-double(i) / rate * 4) * std::sin(i * (0.05 + 0.01 * c)));
        SWWaveOutFile w(p, rate, channels, true);
        w.Write(s.data(), frames);
        return p;
    }

private:
    std::string path_;
};

}  // namespace modbench
