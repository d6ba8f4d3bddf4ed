#pragma once
// Renders one processor offline, block by block, as the engine runs a patch: the processor
// feeds a recording terminal on its own signal context, whose clock advances after each block.
// Rendering runs with flush-to-zero and denormals-are-zero, like the audio thread.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/sync/DenormalGuard.h"

namespace testkit {

// A terminal pipe that keeps every block that reaches its inlets.
class Recorder : public MGDynSigPipe {
public:
    // Room for a few hundred blocks, so rendering them allocates nothing.
    explicit Recorder(int inlets) : MGDynSigPipe(nullptr, inlets, 0), taken(size_t(inlets)) {
        for (auto& t : taken) t.reserve(1 << 18);
    }
    void Process() override {
        for (int i = 0; i < GetInletCount(); ++i) {
            const MGSignal& s = InletSignal(i);
            taken[size_t(i)].insert(taken[size_t(i)].end(), s.Data(), s.Data() + MGBlockSize);
        }
    }
    std::vector<std::vector<float>> taken;
};

class RenderRig {
public:
    explicit RenderRig(MGSignalProcessor& processor) : processor_(processor), recorder_(processor.GetOutletCount()) {
        processor.SetContext(&context);
        recorder_.SetContext(&context);
        for (int o = 0; o < processor.GetOutletCount(); ++o) context.Connect(&processor, o, &recorder_, o);
        context.RebuildOrder();
    }
    ~RenderRig() {
        recorder_.SetContext(nullptr);
        processor_.SetContext(nullptr);
    }
    RenderRig(const RenderRig&) = delete;
    RenderRig& operator=(const RenderRig&) = delete;

    // The clock at a tempo and position, running.
    void Play(double bpm, double position) {
        context.SetTempo(bpm);
        context.SetClockPosition(position);
        context.StartClock();
    }

    void Render(int blocks) {
        plat::DenormalGuard ftz;
        for (int b = 0; b < blocks; ++b) context.ProcessBlock();
    }

    // Everything an outlet gave so far.
    const std::vector<float>& Out(int outlet = 0) const { return recorder_.taken[size_t(outlet)]; }
    void Forget() {
        for (auto& t : recorder_.taken) t.clear();
    }

    // Sets the processor's stored properties from a table text "{ v, v, ... }".
    static bool ReadProperties(MGSignalProcessor& p, const std::string& text) {
        std::istringstream in(text);
        p.ReadProperties(in);
        return !in.fail();
    }

    MGDynSigContext context;

private:
    MGSignalProcessor& processor_;
    Recorder recorder_;
};

inline bool AllFinite(const std::vector<float>& v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

inline float Peak(const std::vector<float>& v, size_t from = 0, size_t to = size_t(-1)) {
    float m = 0.0f;
    for (size_t i = from; i < v.size() && i < to; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

}  // namespace testkit
