// What hosting adds around a plug-in's own processing, per block: the
// changed-parameter scan and sends, the copies of the inlets and the check of
// the outlets. The project's test plug-in with 3 inputs, 40 outputs and 20
// parameters does almost nothing itself.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/patch/SWContraption.h"
#include "modules/vst/VSTContraptionMaker.h"
#include "modules/vst/VSTSignalProcessor.h"

namespace {

struct Hosted {
    Hosted() : maker("BenchPlug", std::string(SW_TEST_VST_DIR) + "/tv_manyio.so") {
        contraption.reset(maker.CreateContraption({}));
    }
    VSTContraptionMaker maker;
    std::unique_ptr<SWContraption> contraption;
    VSTSignalProcessor* Processor() { return static_cast<VSTSignalProcessor*>(contraption->GetProcessor()); }
};

void PerBlock(benchmark::State& state, VSTSignalProcessor& p, bool changeAll) {
    for (auto _ : state) {
        if (changeAll)
            for (int i = 0; i < p.GetParameterCount(); ++i) p.GetParameter(i)->SetValue(0.5);
        p.Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MGBlockSize);
}

void BM_VSTHostBlock(benchmark::State& state) {
    Hosted h;
    if (!h.contraption) return state.SkipWithError("the test plug-in could not be hosted");
    PerBlock(state, *h.Processor(), false);
}

void BM_VSTHostBlockEveryParameterChanged(benchmark::State& state) {
    Hosted h;
    if (!h.contraption) return state.SkipWithError("the test plug-in could not be hosted");
    PerBlock(state, *h.Processor(), true);
}

}  // namespace

BENCHMARK(BM_VSTHostBlock);
BENCHMARK(BM_VSTHostBlockEveryParameterChanged);
