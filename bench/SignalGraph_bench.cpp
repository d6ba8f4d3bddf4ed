// ProcessBlock of whole graphs: the cost per block should grow linearly with the pipes.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/signal/MGDynSigContext.h"

namespace {

// A light processor: every outlet = 0.5 x the sum of the inlets + 0.1; a terminal gathers its
// inlets the same way, as an output port would.
class Gain : public MGDynSigPipe {
public:
    Gain(MGDynSigContext* c, int inlets, int outlets) : MGDynSigPipe(c, inlets, outlets) {}
    void Process() override {
        if (GetOutletCount() == 0) {
            for (int i = 0; i < GetInletCount(); ++i) sink_.AddScaled(InletSignal(i), 0.5f);
            return;
        }
        for (int o = 0; o < GetOutletCount(); ++o) {
            MGSignal& out = OutletSignal(o);
            out.Fill(0.1f);
            for (int i = 0; i < GetInletCount(); ++i) out.AddScaled(InletSignal(i), 0.5f);
        }
    }

private:
    MGSignal sink_;
};

// n is the number of pipes processed per block.
void Run(benchmark::State& state, MGDynSigContext& ctx, int n) {
    if (int(ctx.GetUpdateList().size()) != n) state.SkipWithError("graph not as built");
    for (auto _ : state) ctx.ProcessBlock();
    state.SetComplexityN(n);
    state.counters["per_pipe"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Appends links one-in, one-out pipes after from; returns the last.
MGDynSigPipe* Extend(MGDynSigContext& ctx, MGDynSigPipe* from, int links) {
    for (int k = 0; k < links; ++k) {
        auto* g = new Gain(&ctx, 1, 1);
        ctx.Connect(from, 0, g, 0);
        from = g;
    }
    return from;
}

// source -> n - 2 links -> terminal (one terminal alone for n = 1)
void BuildChain(MGDynSigContext& ctx, int n) {
    auto* t = new Gain(&ctx, 1, 0);
    if (n > 1) ctx.Connect(Extend(ctx, new Gain(&ctx, 0, 1), n - 2), 0, t, 0);
}

void BM_Chain(benchmark::State& state) {
    const int n = int(state.range(0));
    MGDynSigContext ctx;
    BuildChain(ctx, n);
    Run(state, ctx, n);
}

// n - 1 sources summed on one inlet of a terminal
void BM_FanIn(benchmark::State& state) {
    const int n = int(state.range(0));
    MGDynSigContext ctx;
    auto* t = new Gain(&ctx, 1, 0);
    for (int k = 1; k < n; ++k) ctx.Connect(new Gain(&ctx, 0, 1), 0, t, 0);
    Run(state, ctx, n);
}

// one source read by n - 1 terminals (one terminal alone for n = 1)
void BM_FanOut(benchmark::State& state) {
    const int n = int(state.range(0));
    MGDynSigContext ctx;
    if (n == 1) new Gain(&ctx, 1, 0);
    auto* s = n > 1 ? new Gain(&ctx, 0, 1) : nullptr;
    for (int k = 1; k < n; ++k) ctx.Connect(s, 0, new Gain(&ctx, 1, 0), 0);
    Run(state, ctx, n);
}

// a chain whose end feeds back to its start: one limiter on the loop
void BM_LoopChain(benchmark::State& state) {
    const int n = int(state.range(0));
    MGDynSigContext ctx;
    auto* first = new Gain(&ctx, 1, 1);
    MGDynSigPipe* last = Extend(ctx, first, n - 2);
    ctx.Connect(last, 0, new Gain(&ctx, 1, 0), 0);
    ctx.Connect(last, 0, first, 0);
    Run(state, ctx, n);
}

// Rebuilding the order is user-interface work, but it runs under the lock the audio thread waits on.
void BM_RebuildChain(benchmark::State& state) {
    const int n = int(state.range(0));
    MGDynSigContext ctx;
    BuildChain(ctx, n);
    for (auto _ : state) ctx.RebuildOrder();
    state.SetComplexityN(n);
}

}  // namespace

#define GRAPH_SIZES RangeMultiplier(10)->Range(1, 1000)->Arg(2)->Arg(300)->Complexity(benchmark::oN)
BENCHMARK(BM_Chain)->GRAPH_SIZES;
BENCHMARK(BM_FanIn)->GRAPH_SIZES;
BENCHMARK(BM_FanOut)->GRAPH_SIZES;
BENCHMARK(BM_LoopChain)->RangeMultiplier(10)->Range(2, 1000)->Complexity(benchmark::oN);
BENCHMARK(BM_RebuildChain)->RangeMultiplier(10)->Range(2, 1000)->Complexity(benchmark::oN);
