#pragma once
// A processor under measurement gets every inlet fed from a pipe of its own that holds a
// fixed, non-trivial block.
#include "core/signal/MGDynSigContext.h"

namespace bench {

class Source : public MGDynSigPipe {
public:
    explicit Source(MGDynSigContext* c) : MGDynSigPipe(c, 0, 1) {
        for (unsigned i = 0; i < MGBlockSize; ++i) OutletSignal(0)[i] = float(i % 17) * 0.05f - 0.4f;
    }
    void Process() override {}
};

// Attaches the processor to the context (which deletes it) and feeds each of its inlets.
inline void FeedEveryInlet(MGDynSigContext& ctx, MGDynSigPipe& p) {
    p.SetContext(&ctx);
    for (int i = 0; i < p.GetInletCount(); ++i) ctx.Connect(new Source(&ctx), 0, &p, i);
}

}  // namespace bench
