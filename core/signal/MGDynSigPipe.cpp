#include "core/signal/MGDynSigPipe.h"

#include <algorithm>

#include "core/signal/MGDynSigContext.h"

namespace {

// m = ((m + a) + b) + c) + d: four sources in one pass over the block, each added in turn.
void AddFour(float* __restrict m, const float* __restrict a, const float* __restrict b, const float* __restrict c,
             const float* __restrict d) {
    for (unsigned i = 0; i < MGBlockSize; ++i) m[i] = (((m[i] + a[i]) + b[i]) + c[i]) + d[i];
}

void AddOne(float* __restrict m, const float* __restrict a) {
    for (unsigned i = 0; i < MGBlockSize; ++i) m[i] += a[i];
}

}  // namespace

// The sources in connection order, four a pass: the sums are those of adding them one by one.
void MGDynSigPipe::Inlet::Mix() {
    float* m = mixBuffer->Data();
    auto source = [this](size_t k) { return sources[k].pipe->OutletSignal(sources[k].outlet).Data(); };
    std::copy_n(source(0), MGBlockSize, m);
    size_t k = 1;
    for (; k + 4 <= sources.size(); k += 4) AddFour(m, source(k), source(k + 1), source(k + 2), source(k + 3));
    for (; k < sources.size(); ++k) AddOne(m, source(k));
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
