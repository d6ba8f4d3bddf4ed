#pragma once
// The processor of an output port: two inlets and no outlets (a terminal pipe). Each
// block it keeps what its inlets read, for the engine to send to the port after the
// block. Ports 1 to 7 use it as it is; port 0's SWSoundOut builds on it.
#include "core/patch/MGSignalProcessor.h"

class SWAuxOut : public MGSignalProcessor {
public:
    SWAuxOut() : MGSignalProcessor(nullptr, 2, 0) {}
    void Process() override;

    // What the port plays: the inlet signals of the last block; false (and none)
    // before the first block after a claim.
    virtual bool PortBuffers(const MGSignal*& left, const MGSignal*& right) const;
    // The inlet signals point into other pipes, so they are dropped whenever the port
    // changes hands.
    void ClearLatches() { left_ = right_ = nullptr; }

protected:
    const MGSignal* LatchedLeft() const { return left_; }
    const MGSignal* LatchedRight() const { return right_; }

private:
    const MGSignal* left_ = nullptr;
    const MGSignal* right_ = nullptr;
};
