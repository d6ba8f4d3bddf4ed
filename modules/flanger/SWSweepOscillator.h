#pragma once
// The low-frequency oscillator that sweeps the flanger and the phaser: a sine from 0 to 1,
// ticked once per block, so "Rate" cycles of it last a second.
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGOscillator.h"

class SWSweepOscillator {
public:
    static constexpr unsigned kTableSize = 1024;

    SWSweepOscillator();
    SWSweepOscillator(const SWSweepOscillator&) = delete;
    SWSweepOscillator& operator=(const SWSweepOscillator&) = delete;

    // Cycles per second. A negative rate stands still and one beyond a whole table a
    // block is held there, so a broken value can neither read outside the table nor
    // spin the wrap.
    void SetRate(double rate);
    // The sweep position for this block, 0 .. 1; the first is 0.5.
    float Tick() { return oscillator_.Tick(); }

    const MGOscillator& Oscillator() const { return oscillator_; }

private:
    MGFunctionTable table_{kTableSize};
    MGOscillator oscillator_;
};
