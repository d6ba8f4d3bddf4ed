/*
 * Copies the first connected inlet over the outlet's old block and adds the later ones to it.
 */
#include "modules/busses/SWMonoBuss.h"

SWMonoBuss::SWMonoBuss(int width) : MGSignalProcessor(nullptr, width, 1) {}

void SWMonoBuss::Process() {
    in_.Take(*this);
    MGSignal& out = OutletSignal(0);
    bool first = true;
    for (int i = 0; i < GetInletCount(); ++i) {
        if (!in_.IsConnected(i)) continue;
        if (first) {
            out.Copy(in_[i]);
            first = false;
        } else {
            out.Add(in_[i]);
        }
    }
    // No inlet connected: silence must replace the old block.
    if (first) out.Fill(0.0f);
}
