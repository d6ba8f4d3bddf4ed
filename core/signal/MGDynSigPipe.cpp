#include "core/signal/MGDynSigPipe.h"

#include "core/signal/MGDynSigContext.h"

void MGDynSigPipe::Inlet::Mix() {
    MGSignal& m = *mixBuffer;
    const OutletRef& first = sources[0];
    m.Copy(first.pipe->OutletSignal(first.outlet));
    for (size_t k = 1; k < sources.size(); ++k) m.Add(sources[k].pipe->OutletSignal(sources[k].outlet));
}

MGDynSigPipe::MGDynSigPipe(MGDynSigContext* context, int inletCount, int outletCount)
    : inlets_(size_t(inletCount > 0 ? inletCount : 0)), outlets_(size_t(outletCount > 0 ? outletCount : 0)) {
    mixingInlets_.reserve(inlets_.size());
    if (context) context->AddPipe(this);
}

MGDynSigPipe::~MGDynSigPipe() {
    if (context_) context_->RemovePipe(this);
}

void MGDynSigPipe::SetContext(MGDynSigContext* context) {
    if (context == context_) return;
    if (context_) context_->RemovePipe(this);
    if (context) context->AddPipe(this);
}
