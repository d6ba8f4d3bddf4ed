// An offline render of a large patch: 64 voices, each a test generator (a sine, each at its
// own frequency) into an MParaEQ with every band at +6 dB, all summed into SoundOut's two
// inlets; 60 s of audio (the argument), rendered by the export renderer into 16-bit frames.
//
// Reported per voice-sample (one voice for one sample), in thread CPU time, so that a busy
// machine does not count. For instructions, run it under callgrind (package valgrind)
// counting only the render:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RenderOffline*'
//       build-rel/sw_bench --benchmark_filter=OfflineRender/60
// and divide the instructions by the voice-samples it prints. The 5 s render is the quick
// check of the same figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "app/ExportRenderer.h"
#include "bench/BenchDialogs.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "modules/ModuleMakers.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "platform/sync/DenormalGuard.h"

namespace {

constexpr int kVoices = 64;
constexpr long kChunkFrames = SWExportRenderer::kChunkFrames;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Renders the document's patch for `frames` frames (a multiple of 256) through the export
// renderer, chunk by chunk as the export writes them; returns a checksum so that nothing is
// optimised away.
[[gnu::noinline]] int64_t RenderOffline(SWDocument& doc, long frames, std::vector<int16_t>& chunk) {
    plat::DenormalGuard ftz;
    int64_t sum = 0;
    for (long done = 0; done < frames;) {
        const unsigned n = static_cast<unsigned>(std::min<long>(kChunkFrames, frames - done));
        SWExportRenderer::RenderChunk(doc, chunk.data(), n);
        sum += chunk[12345 % (2 * n)] + chunk[2 * n - 1];
        done += n;
    }
    return sum + chunk[0];
}

void BM_OfflineRender(benchmark::State& state) {
    RegisterModuleMakers();
    benchkit::Dialogs dialogs;
    SWDocument* doc = SWDocument::CreateInstance(dialogs, nullptr);
    MGDynSigContext& ctx = doc->GetContext();
    SWContraption* out = doc->CreateContraptionByType("SoundOut");
    for (int v = 0; v < kVoices; ++v) {
        SWContraption* generator = doc->CreateContraptionByType("TestGen");
        SWContraption* equaliser = doc->CreateContraptionByType("MParaEQ");
        if (!out || !generator || !equaliser) {
            state.SkipWithError("the types are not registered");
            break;
        }
        auto* sine = static_cast<SWTestSignalGenerator*>(generator->GetProcessor());
        sine->amplitude.SetValue(0.01);
        sine->frequency.SetValue(55.0 * std::pow(2.0, v / 12.0));
        auto* eq = static_cast<SWMonoParametric*>(equaliser->GetProcessor());
        for (MGDoubleProperty* gain : {&eq->hsGain, &eq->bp1Gain, &eq->bp2Gain, &eq->lsGain}) gain->SetValue(6.0);
        doc->Connect(*generator, 0, *equaliser, 0);
        doc->Connect(*equaliser, 0, *out, 0);
        doc->Connect(*equaliser, 0, *out, 1);
    }
    if (ctx.GetUpdateList().size() != 2 * kVoices + 1) state.SkipWithError("patch not as built");
    doc->Reset();

    const double renderSeconds = static_cast<double>(state.range(0));
    const long frames = static_cast<long>(renderSeconds * MGSampleRate) / MGBlockSize * MGBlockSize;
    std::vector<int16_t> chunk(2 * kChunkFrames);
    int64_t check = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        check += RenderOffline(*doc, frames, chunk);
        seconds += ThreadSeconds() - start;
    }
    benchmark::DoNotOptimize(check);
    const double voiceSamples = double(kVoices) * double(frames) * double(state.iterations());
    state.counters["voice_samples"] = voiceSamples;
    state.counters["ns/voice_sample"] = seconds * 1e9 / voiceSamples;
    state.counters["x_realtime"] = renderSeconds * double(state.iterations()) / seconds;

    delete doc;
}

}  // namespace

BENCHMARK(BM_OfflineRender)->Arg(60)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
