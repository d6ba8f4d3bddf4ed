#pragma once
// What the flanger and the phaser share: the sweep range, the sweep rate and the feedback
// (the first three values of both tables), the low-frequency oscillator that sweeps them
// and the conditioning of their input. One inlet, one outlet.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGOscillator.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyUnits.h"

class SWSweepEffect : public MGSignalProcessor {
public:
    static constexpr unsigned kTableSize = 1024;
    // Feedback is held within +-this: beyond it the loop would ring for ever or grow.
    static constexpr double kMaxFeedback = 0.95;

    MGRangeProperty frequencyRange{440.0f, 1600.0f};  // hertz
    MGDoubleProperty rate;                              // sweeps a second
    MGDoubleProperty feedback;

    // The oscillator: a sine from 0 to 1, ticked once per block.
    const MGOscillator& Sweep() const { return oscillator_; }

protected:
    SWSweepEffect(double initialRate, double initialFeedback);

    // Adds the three shared values to a table, in their places at its head.
    template <class ClassInfo>
    void AddSweepProperties(ClassInfo& c, const MGStaticPropertyTable& table) {
        const MGPropertyUnits& hz = MGFrequencyUnits::Instance();
        c.AddProperty(table, frequencyRange, "FrequencyRange", hz, 20.0, 4000.0, true);
        c.AddProperty(table, rate, "Rate", hz, 0.001, 100.0, true);
        c.AddProperty(table, feedback, "Feedback", MGFractionUnits::Instance(), 0.0, kMaxFeedback, true);
    }

    // Takes a new rate; the oscillator then steps count / (block rate / Rate) a block. A
    // negative rate stands still and one beyond a whole table a block is held there, so a
    // broken value can neither read outside the table nor spin the wrap.
    void TakeRate();
    // This block's sweep frequency: the range at the oscillator's next position (the first
    // block reads its middle).
    float SweepFrequency();
    // Feedback held within its maximum either way.
    double HeldFeedback() const;
    // out = the input with dither, through the input's DC blocker; in and out may be one
    // signal.
    void ConditionInput(const MGSignal& in, MGSignal& out) { dither_.AddThroughDCBlocker(in, out, dcBlocker_); }

private:
    MGDCBlocker dcBlocker_;
    MGFunctionTable table_{kTableSize};
    MGOscillator oscillator_;
    MGDither dither_;
};
