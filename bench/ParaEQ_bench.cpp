// The parametric equalisers' Process per block at their constructor values; and one channel's
// block with every band at +6 dB, as the processor runs it and in the plain code that any
// processor runs (the same samples).
#include "bench/ModuleBench.h"
#include "modules/paraeq/ParametricChannel.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/paraeq/SWStereoParametric.h"

namespace {

void BM_MParaEQ(benchmark::State& state) { modbench::ProcessPerBlock<SWMonoParametric>(state); }
void BM_SParaEQ(benchmark::State& state) { modbench::ProcessPerBlock<SWStereoParametric>(state); }

template <bool Portable>
void Channel(benchmark::State& state) {
    SWParametricChannel c;
    c.highShelf.SetCutoff(10000), c.highShelf.SetGain(6), c.highShelf.UpdateHigh();
    c.lowShelf.SetCutoff(100), c.lowShelf.SetGain(6), c.lowShelf.UpdateLow();
    c.bp1.SetCentre(1000), c.bp1.SetBandwidth(20), c.bp1.SetGain(6), c.bp1.Update();
    c.bp2.SetCentre(500), c.bp2.SetBandwidth(20), c.bp2.SetGain(6), c.bp2.Update();
    MGSignal in, dither(1e-8f), out;
    for (unsigned i = 0; i < MGBlockSize; ++i) in[i] = float(0.3 * std::sin(0.05 * i));
    plat::DenormalGuard ftz;
    for (auto _ : state) {
        if (Portable)
            c.RunPortable(in.Data(), dither.Data(), out.Data());
        else
            c.Run(in.Data(), dither.Data(), out.Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
}
void BM_ParaEQChannel(benchmark::State& state) { Channel<false>(state); }
void BM_ParaEQChannelPortable(benchmark::State& state) { Channel<true>(state); }

}  // namespace

BENCHMARK(BM_MParaEQ);
BENCHMARK(BM_SParaEQ);
BENCHMARK(BM_ParaEQChannel);
BENCHMARK(BM_ParaEQChannelPortable);
