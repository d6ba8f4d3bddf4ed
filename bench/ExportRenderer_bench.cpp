// Export as Wave's renderer over a document of 16 test generators feeding
// SoundOut: one chunk of 131072 frames rendered per iteration; items are
// frames, so items per second (of wall time) is the export's speed; real time is 44100.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ExportRenderer.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "platform/sync/DenormalGuard.h"
#include "bench/BenchDialogs.h"

namespace {

void ExportRender16TestGens(benchmark::State& state) {
    benchkit::Dialogs dialogs;
    SWDocument* doc = SWDocument::CreateInstance(dialogs, nullptr);
    RegisterModuleMakers();
    SWContraption* out = doc->CreateContraptionByType("SoundOut");
    for (int i = 0; i < 16; ++i) {
        SWContraption* g = doc->CreateContraptionByType("TestGen");
        auto* p = static_cast<SWTestSignalGenerator*>(g->GetProcessor());
        p->amplitude.SetValue(0.05);
        p->frequency.SetValue(110.0 * (i + 1));
        doc->Connect(*g, 0, *out, i % 2);
    }
    doc->Reset();
    std::vector<std::int16_t> chunk(2 * SWExportRenderer::kChunkFrames);
    plat::DenormalGuard ftz;
    for (auto _ : state) {
        SWExportRenderer::RenderChunk(*doc, chunk.data(), SWExportRenderer::kChunkFrames);
        benchmark::DoNotOptimize(chunk.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SWExportRenderer::kChunkFrames);
    delete doc;
}
BENCHMARK(ExportRender16TestGens)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
