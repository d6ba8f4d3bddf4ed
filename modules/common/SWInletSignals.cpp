/*
 * Points each inlet at its signal for the block, then swaps in a copy wherever an inlet shares an
 * outlet's buffer.
 */
#include "modules/common/SWInletSignals.h"

SWInletSignals::SWInletSignals(const MGDynSigPipe& pipe)
    : in_(size_t(pipe.GetInletCount()), &MGSilentSignal), copies_(size_t(pipe.GetOutletCount())) {}

void SWInletSignals::Take(MGDynSigPipe& pipe) {
    const int inlets = static_cast<int>(in_.size());
    for (int i = 0; i < inlets; ++i) in_[size_t(i)] = &pipe.InletSignal(i);
    for (int o = 0; o < static_cast<int>(copies_.size()); ++o) {
        const MGSignal* own = &pipe.OutletSignal(o);
        bool copied = false;
        for (int i = 0; i < inlets; ++i) {
            if (in_[size_t(i)] != own) continue;
            // Inlets fed by the same outlet share one copy, made at the first match; an outlet
            // that feeds none is not copied.
            if (!copied) {
                copies_[size_t(o)].Copy(*own);
                copied = true;
            }
            in_[size_t(i)] = &copies_[size_t(o)];
        }
    }
}
