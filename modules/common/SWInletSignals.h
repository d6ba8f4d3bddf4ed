#pragma once
// The signals a processor reads in one block, one per inlet. An inlet fed straight from one of
// the processor's own outlets shares that outlet's buffer, so a processor that writes an outlet
// before it has read every inlet would read part of the new block; such an inlet reads a copy
// of the outlet's previous block instead, taken before anything is written.
#include <vector>

#include "core/signal/MGDynSigPipe.h"

class SWInletSignals {
public:
    // Everything is allocated here, nothing per block.
    explicit SWInletSignals(const MGDynSigPipe& pipe);

    // At the start of Process, before any outlet is written.
    void Take(MGDynSigPipe& pipe);

    const MGSignal& operator[](int inlet) const { return *in_[size_t(inlet)]; }
    // An unconnected inlet reads the shared silent block.
    bool IsConnected(int inlet) const { return in_[size_t(inlet)] != &MGSilentSignal; }

private:
    std::vector<const MGSignal*> in_;
    std::vector<MGSignal> copies_;  // one per outlet
};
