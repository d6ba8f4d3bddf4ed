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
// The empty slots that connections removed under a held order leave are passed over.
void MGDynSigPipe::Inlet::Mix() {
    float* m = mixBuffer->Data();
    const std::vector<Link*>& slots = sources.Slots();
    std::size_t k = sources.FirstFilled();
    std::copy_n(slots[k]->signal->Data(), MGBlockSize, m);
    const float* four[4];
    int have = 0;
    for (++k; k < slots.size(); ++k) {
        if (!slots[k]) continue;
        four[have++] = slots[k]->signal->Data();
        if (have == 4) {
            AddFour(m, four[0], four[1], four[2], four[3]);
            have = 0;
        }
    }
    for (int j = 0; j < have; ++j) AddOne(m, four[j]);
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
