/*
 * Sums the connected stereo pairs into a left and a right outlet; the first pair found overwrites
 * the old block and later ones add to it.
 */
#include "modules/busses/SWStereoBuss.h"

SWStereoBuss::SWStereoBuss(int width) : MGSignalProcessor(nullptr, 2 * width, 2) {}

void SWStereoBuss::Process() {
    in_.Take(*this);
    MGSignal& left = OutletSignal(0);
    MGSignal& right = OutletSignal(1);
    bool first = true;
    for (int k = 0; 2 * k + 1 < GetInletCount(); ++k) {
        const bool hasLeft = in_.IsConnected(2 * k);
        const bool hasRight = in_.IsConnected(2 * k + 1);
        if (!hasLeft && !hasRight) continue;
        // With only inlet 3 connected, k is 1 and both l and r read inlet 3.
        const MGSignal& l = in_[hasLeft ? 2 * k : 2 * k + 1];
        const MGSignal& r = in_[hasRight ? 2 * k + 1 : 2 * k];
        if (first) {
            left.Copy(l);
            right.Copy(r);
            first = false;
        } else {
            left.Add(l);
            right.Add(r);
        }
    }
    if (first) {
        left.Fill(0.0f);
        right.Fill(0.0f);
    }
}
