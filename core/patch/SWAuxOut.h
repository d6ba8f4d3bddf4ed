#pragma once
// The pooled processor of output ports 1 to 7: two inlets and no outlets (a terminal
// pipe). Each block it keeps what its inlets read, for the engine to send to the port
// after the block.
#include "core/patch/MGSignalProcessor.h"

class SWAuxOut : public MGSignalProcessor {
public:
    SWAuxOut() : MGSignalProcessor(nullptr, 2, 0) {}
    void Process() override;

    // The inlet signals of the last block, or none before the first block after a
    // claim: they point into other pipes, so they are dropped whenever the port
    // changes hands.
    const MGSignal* LatchedLeft() const { return left_; }
    const MGSignal* LatchedRight() const { return right_; }
    void ClearLatches() { left_ = right_ = nullptr; }

private:
    const MGSignal* left_ = nullptr;
    const MGSignal* right_ = nullptr;
};
