#pragma once
// Process of one module per block, as the engine runs it: the clock running at a tempo and
// advancing after every block, flush-to-zero on. Items are samples, so the per-sample cost is
// the inverse of the item rate.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/SWWaveOutFile.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/sync/DenormalGuard.h"

namespace bench {

inline void ProcessPerBlock(benchmark::State& state, MGSignalProcessor& p, double bpm = 120.0) {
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
    state.counters["per_block"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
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

}  // namespace bench
