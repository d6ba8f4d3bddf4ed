// The engine's buffer closure on the in-memory devices: the cost of one device buffer
// (4096 frames, 16 blocks) for patches of 1 to 256 pipes, and the load the stream
// itself measures when it runs the same patch.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDialogs.h"
#include "core/document/SWDocument.h"
#include "core/engine/RealTimeEng.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundOut.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/registry/Registry.h"
#include "platform/sync/DenormalGuard.h"
#include "platform/sync/Thread.h"
#include "platform/wave/MemoryWave.h"
#include "tests/TempDir.h"

namespace {

constexpr int kFrames = 4096;

// A light stereo processor: each outlet = 0.5 x its inlet + 0.1 (a source: 0.1).
class Stage : public MGDynSigPipe {
public:
    Stage(MGDynSigContext* c, int inlets) : MGDynSigPipe(c, inlets, 2) {}
    void Process() override {
        for (int o = 0; o < 2; ++o) {
            MGSignal& out = OutletSignal(o);
            out.Fill(0.1f);
            if (GetInletCount() > 0) out.AddScaled(InletSignal(o), 0.5f);
        }
    }
};

// Plays one buffer of the running stream and waits until the next one is written.
bool StepStream(plat::MemoryWaveBackend& wave) {
    plat::MemoryWaveDevice* d = wave.Device(plat::WaveDirection::Output, 0);
    if (!d) return false;
    const long before = d->QueueCalls();
    if (!d->CompleteNext()) return false;
    for (int i = 0; i < 10000 && d->QueueCalls() <= before; ++i) std::this_thread::yield();
    return d->QueueCalls() > before;
}

void BM_ProcessBuffer(benchmark::State& state) {
    const int pipes = static_cast<int>(state.range(0));
    testkit::TempDir folder;
    plat::ScopedSettingsFolder settings(folder.path());
    plat::MemoryWaveBackend wave;
    wave.AddDevice(plat::WaveDirection::Output, "Out", 2);
    plat::MemoryMidiBackend midi;
    benchkit::Dialogs dialogs;
    SWDocument* doc = SWDocument::CreateInstance(dialogs, nullptr);
    MGDynSigContext& ctx = doc->GetContext();
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();

    // source -> links -> SoundOut: `pipes` pipes in all (SoundOut alone for 1).
    SWSoundOut* out = pool.ClaimSoundOut();
    out->SetContext(&ctx);
    if (pipes > 1) {
        MGDynSigPipe* from = new Stage(&ctx, 0);
        for (int k = 0; k < pipes - 2; ++k) {
            auto* s = new Stage(&ctx, 2);
            ctx.Connect(from, 0, s, 0);
            ctx.Connect(from, 1, s, 1);
            from = s;
        }
        ctx.Connect(from, 0, out, 0);
        ctx.Connect(from, 1, out, 1);
    }
    doc->StartClock();

    {
        TRealTimeEngine engine(&wave, &midi);
        engine.WaveStream().SetOutputBuffers(4, kFrames * 4);
        engine.StartAudio();
        if (static_cast<int>(ctx.GetUpdateList().size()) != pipes) state.SkipWithError("patch not as built");

        // The closure alone, as the output thread calls it: stream lock held, denormals flushed.
        std::vector<std::int16_t> buffer(kFrames * 2);
        const std::int16_t* in[KWWaveStream::kSlots] = {};
        std::int16_t* outs[KWWaveStream::kSlots] = {buffer.data()};
        engine.WaveStream().Lock();
        {
            plat::DenormalGuard ftz;
            const auto start = std::chrono::steady_clock::now();
            for (auto _ : state) engine.ProcessBuffer(engine.WaveStream(), in, outs, kFrames, 0);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double perBuffer = seconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
            state.counters["load"] = perBuffer / (kFrames / 44100.0);
        }
        engine.WaveStream().Unlock();

        // The same patch through the running stream, for the stream's own measure.
        for (int i = 0; i < 8; ++i) StepStream(wave);
        state.counters["stream_load"] = engine.WaveStream().CpuLoad();

        // The device goes on playing while the stream stops.
        std::atomic<bool> stopped{false};
        std::thread player([&] {
            while (!stopped) {
                wave.WithDevice(plat::WaveDirection::Output, 0, [](plat::MemoryWaveDevice& d) { d.CompleteNext(); });
                std::this_thread::yield();
            }
        });
        engine.StopAudio();
        stopped = true;
        player.join();
    }
    state.counters["pipes"] = pipes;
    pool.ReleaseSoundOut();
    delete doc;
    SWIOContraptionPool::DestroyInstance();
}

}  // namespace

BENCHMARK(BM_ProcessBuffer)->RangeMultiplier(4)->Range(1, 256)->Unit(benchmark::kMicrosecond);
