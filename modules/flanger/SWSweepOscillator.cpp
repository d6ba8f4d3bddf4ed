/*
 * Fills a table with a sine raised to run from 0 to 1 and turns a rate into table entries per
 * block.
 */
#include "modules/flanger/SWSweepOscillator.h"

#include "core/signal/MGSignal.h"
#include "modules/common/ValueGuards.h"

SWSweepOscillator::SWSweepOscillator() {
    table_.AddSine(1.0, 0.5, 0.0, 0.5);
    oscillator_.increment = 1.0;
    oscillator_.table = &table_;
}

void SWSweepOscillator::SetRate(double rate) {
    const double increment = kTableSize / ((MGSampleRate / MGBlockSize) / rate);
    oscillator_.increment = modguard::HoldWithin(increment, 0.0, kTableSize);
}
