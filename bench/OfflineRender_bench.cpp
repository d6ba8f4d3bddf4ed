// An offline render of a large patch: 64 voices, each a sine generator into an MParaEQ with
// every band at +6 dB, all summed into SoundOut's two inlets; 60 s of audio (the argument),
// block by block through the document, with SoundOut's port converted to 16-bit frames as
// the export does.
//
// Reported per voice-sample (one voice for one sample), in thread CPU time, so that a busy
// machine does not count. For instructions, run it under callgrind (package valgrind)
// counting only the render:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RenderOffline*'
//       build-rel/sw_bench --benchmark_filter=OfflineRender/60
// and divide the instructions by the voice-samples it prints. The 5 s render is the quick
// check of the same figure.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/document/SWDocument.h"
#include "core/engine/PcmSample.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundOut.h"
#include "core/signal/MGRotatingPhasor.h"
#include "core/signal/MGSmoothedGain.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "platform/sync/DenormalGuard.h"

namespace {

constexpr int kVoices = 64;
constexpr int kChunkFrames = 131072;  // the export writes its file in chunks of this size

class Dialogs : public SWDocumentDialogs {
public:
    bool AskSaveChanges(bool& cancel) override {
        cancel = false;
        return false;
    }
    bool ConfirmRevert() override { return false; }
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
    void ReportUnknownContraptions(const std::vector<std::string>&) override {}
};

// The test generator's sine: a rotating phasor at a 20 Hz smoothed amplitude.
class Sine : public MGDynSigPipe {
public:
    Sine(MGDynSigContext* c, double hz, double amplitude) : MGDynSigPipe(c, 0, 1) {
        phasor_.SetOmega(static_cast<float>(hz * 6.283185 / MGSampleRate));
        gain_.Setup(MGSmoothedGain::k20Hz);
        gain_.SetTarget(amplitude);
    }
    void Process() override {
        MGSignal& out = OutletSignal(0);
        phasor_.Fill(out);
        gain_.ApplyInPlace(out);
    }

private:
    MGRotatingPhasor phasor_;
    MGSmoothedGain gain_;
};

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Renders the document's patch for `frames` frames, converting output port 0 as the export
// does; returns a checksum so that nothing is optimised away.
[[gnu::noinline]] int64_t RenderOffline(SWDocument& doc, long frames, std::vector<int16_t>& chunk) {
    plat::DenormalGuard ftz;
    int64_t sum = 0;
    long filled = 0;
    for (long done = 0; done < frames; done += MGBlockSize) {
        doc.ProcessBlock();
        const MGSignal* left = &MGSilentSignal;
        const MGSignal* right = &MGSilentSignal;
        SWIOContraptionPool::Instance().GetOutputPortBuffers(0, left, right);
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            chunk[size_t(2 * filled)] = SWPcmFromSample((*left)[i]);
            chunk[size_t(2 * filled + 1)] = SWPcmFromSample((*right)[i]);
            ++filled;
        }
        if (filled == kChunkFrames) {
            sum += chunk[12345] + chunk[2 * kChunkFrames - 1];
            filled = 0;
        }
    }
    return sum + chunk[0];
}

void BM_OfflineRender(benchmark::State& state) {
    Dialogs dialogs;
    SWDocument* doc = SWDocument::CreateInstance(dialogs, nullptr);
    MGDynSigContext& ctx = doc->GetContext();
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    SWSoundOut* out = pool.ClaimSoundOut();
    out->SetContext(&ctx);
    for (int v = 0; v < kVoices; ++v) {
        auto* sine = new Sine(&ctx, 55.0 * std::pow(2.0, v / 12.0), 0.01);
        auto* eq = new SWMonoParametric;
        for (MGDoubleProperty* gain : {&eq->hsGain, &eq->bp1Gain, &eq->bp2Gain, &eq->lsGain}) gain->SetValue(6.0);
        eq->SetContext(&ctx);
        ctx.Connect(sine, 0, eq, 0);
        ctx.Connect(eq, 0, out, 0);
        ctx.Connect(eq, 0, out, 1);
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

    pool.ReleaseSoundOut();
    delete doc;
    SWIOContraptionPool::DestroyInstance();
}

}  // namespace

BENCHMARK(BM_OfflineRender)->Arg(60)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
