// Cost of each building block over one block; items are samples, so the per-sample cost is
// the inverse of the item rate.
#include <benchmark/benchmark.h>

#include "core/signal/MGAllpass.h"
#include "core/signal/MGComb.h"
#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDelayLine.h"
#include "core/signal/MGOutletLimiter.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGNoise.h"
#include "core/signal/MGOscillator.h"
#include "core/signal/MGRotatingPhasor.h"
#include "core/signal/MGSmoothedGain.h"
#include "core/signal/MGTableLookup.h"
#include "core/signal/MGTrigSplinePath.h"
#include "core/signal/MGVInterp.h"
#include "core/signal/MGVoiceAllocator.h"
#include "core/signal/MGWetDryMix.h"

namespace {

// A sawtooth of 17 steps, from -0.4 at i = 0 up to 16 * 0.05 - 0.4 = 0.4 at i = 16, then back to
// -0.4.
MGSignal Input() {
    MGSignal s;
    for (unsigned i = 0; i < MGBlockSize; ++i) s[i] = float(i % 17) * 0.05f - 0.4f;
    return s;
}

// The caller sets its objects up once and `block` captures them by reference, so setup is not
// timed and their state carries over from one iteration to the next.
template <class F>
void PerBlock(benchmark::State& state, F&& block) {
    for (auto _ : state) {
        block();
        // Without this the compiler could drop writes to an output that nothing reads.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
    // kIsRate gives samples per second and kInvert turns that into seconds per sample; kIs1000
    // only sets the base of the printed suffix, so 2e-9 shows as 2n.
    state.counters["ns/sample"] = benchmark::Counter(double(state.iterations()) * MGBlockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
}

void BM_SignalAddProduct(benchmark::State& state) {
    MGSignal a = Input(), b = Input(), out;
    PerBlock(state, [&] { out.AddProduct(a, b); });
}

void BM_DCBlocker(benchmark::State& state) {
    MGDCBlocker dc;
    MGSignal in = Input(), out;
    PerBlock(state, [&] { dc.Process(in, out); });
}

void BM_NoiseFill(benchmark::State& state) {
    MGNoise n;
    MGSignal out;
    PerBlock(state, [&] { n.Fill(out); });
}

void BM_SmoothedGain(benchmark::State& state) {
    MGSmoothedGain g;
    g.Setup(MGSmoothedGain::k5Hz);
    g.SetTarget(0.8);
    MGSignal in = Input(), out;
    PerBlock(state, [&] { g.Apply(in, out); });
}

void BM_VInterpRamping(benchmark::State& state) {
    MGVInterp v;
    v.SetTarget(0.0);
    MGSignal in = Input(), out;
    float t = 0.0f;
    PerBlock(state, [&] {
        // t goes 1, 0, 1, 0, so each block starts with a target other than the last one and the
        // ramp is never left to rest.
        v.SetTarget(t = 1.0f - t);
        v.Apply(in, out);
    });
}

void BM_WetDryMix(benchmark::State& state) {
    MGWetDryMix m;
    m.SetMix(0.3);
    MGSignal in = Input(), out = Input();
    PerBlock(state, [&] { m.Apply(in, out); });
}

void BM_Oscillator(benchmark::State& state) {
    MGFunctionTable t(1024);
    t.AddSine(1, 1, 0, 0);
    MGOscillator osc;
    osc.table = &t;
    // Table entries to advance per sample: at 44100 Hz, 440 * 1024 / 44100 is about 10.2.
    osc.increment = 440.0 * 1024 / MGSampleRate;
    MGSignal out;
    PerBlock(state, [&] {
        for (unsigned i = 0; i < MGBlockSize; ++i) out[i] = osc.Tick();
    });
}

void BM_TableLookup(benchmark::State& state) {
    MGFunctionTable t(1024);
    t.MakeEqualPowerCurve();
    const MGTableLookup look(0.0, 1.0, t);
    MGSignal out;
    PerBlock(state, [&] {
        // Runs from -0.05 to just under 1.05, so about one lookup in 22 falls outside the table's
        // 0 to 1 range at each end and that case is timed too.
        for (unsigned i = 0; i < MGBlockSize; ++i) out[i] = look.Lookup(i * (1.1 / MGBlockSize) - 0.05);
    });
}

void BM_RotatingPhasor(benchmark::State& state) {
    MGRotatingPhasor p;
    p.SetOmega(0.0627f);
    MGSignal out;
    PerBlock(state, [&] { p.Fill(out); });
}

void BM_Comb(benchmark::State& state) {
    MGComb c(0.06);
    c.delay.SetTarget(400.9);
    c.gain.SetTarget(0.7);
    MGSignal in = Input(), out;
    PerBlock(state, [&] { c.Process(in, out); });
}

// Same settings and input as BM_Comb, so the two differ only in the Process variant called.
void BM_CombBlockRate(benchmark::State& state) {
    MGComb c(0.06);
    c.delay.SetTarget(400.9);
    c.gain.SetTarget(0.7);
    MGSignal in = Input(), out;
    PerBlock(state, [&] { c.ProcessBlockRate(in, out); });
}

void BM_Allpass(benchmark::State& state) {
    MGAllpass c(0.06);
    c.delay.SetTarget(120.3);
    c.gain.SetTarget(0.5);
    MGSignal in = Input(), out;
    PerBlock(state, [&] { c.Process(in, out); });
}

void BM_DelayLineWriteAndTap(benchmark::State& state) {
    MGDelayLine line(2.1);
    MGSignal in = Input(), out;
    PerBlock(state, [&] {
        line.Write(in);
        line.ReadTap(out, 0.3);
    });
}

void BM_DelayLineReadAtRate(benchmark::State& state) {
    MGDelayLine line(2.1);
    MGSignal in = Input(), out;
    // The timed loop only reads, so the line needs its signal beforehand.
    for (int k = 0; k < 400; ++k) line.Write(in);
    double delay = 1.0;
    PerBlock(state, [&] {
        line.ReadAtRate(out, delay, 1.5);
        // Nothing else here lowers delay, so it is ReadAtRate that moves it; starting again at 1.0
        // lets the loop run for any number of iterations.
        if (delay < 0.1) delay = 1.0;
    });
}

void BM_OutletLimiter(benchmark::State& state) {
    MGDynSigContext::OutletLimiter l(nullptr, 0);
    MGSignal s = Input();
    PerBlock(state, [&] {
        // s is carried over, so the factor compounds: without limiting, a peak of 0.4 would become
        // 1.6, 6.4, then 25.6.
        s.Scale(4.0f);  // loud enough to keep it working
        l.Apply(s);
    });
}

// Per call, not per sample: a spatialiser evaluates its path once a block.
void BM_TrigSplinePathEvaluate(benchmark::State& state) {
    MGTrigSplinePath path(1000);
    path.SetPoints("0,0.5,-0.5,-0.2,0.5,-0.2,0.3,0.3");
    path.SetRotation(0.3);
    double pos = 0.0;
    for (auto _ : state) {
        // The position moves on at every call and is not wrapped here: it passes 1.0 at the 770th.
        benchmark::DoNotOptimize(path.Evaluate(pos += 0.0013));
    }
}

void BM_VoiceAllocatorWalk(benchmark::State& state) {
    struct Voice {
        int left = 0;
    };
    Voice v[20];
    MGVoiceAllocator<Voice> pool(v, 20);
    for (auto _ : state) {
        while (Voice* n = pool.Allocate()) n->left = 3;
        // A voice set to 3 counts 2, 1, 0, so the callback returns false on its third walk; voices
        // filled in the same iteration reach that together.
        pool.Walk([](Voice& voice) { return --voice.left > 0; });
    }
}

}  // namespace

// Registered without arguments, so none of these functions may call state.range().
BENCHMARK(BM_SignalAddProduct);
BENCHMARK(BM_DCBlocker);
BENCHMARK(BM_NoiseFill);
BENCHMARK(BM_SmoothedGain);
BENCHMARK(BM_VInterpRamping);
BENCHMARK(BM_WetDryMix);
BENCHMARK(BM_Oscillator);
BENCHMARK(BM_TableLookup);
BENCHMARK(BM_RotatingPhasor);
BENCHMARK(BM_Comb);
BENCHMARK(BM_CombBlockRate);
BENCHMARK(BM_Allpass);
BENCHMARK(BM_DelayLineWriteAndTap);
BENCHMARK(BM_DelayLineReadAtRate);
BENCHMARK(BM_OutletLimiter);
BENCHMARK(BM_TrigSplinePathEvaluate);
BENCHMARK(BM_VoiceAllocatorWalk);
