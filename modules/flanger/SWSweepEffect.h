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
    // Feedback is held within 0 .. this: beyond it the loop would ring for ever or grow.
    static constexpr double kMaxFeedback = 0.95;
    static constexpr double kLowestFrequency = 20.0, kHighestFrequency = 4000.0;
    static constexpr double kSlowestRate = 0.001, kFastestRate = 100.0;

    MGRangeProperty frequencyRange{440.0f, 1600.0f};  // hertz
    MGDoubleProperty rate;                              // sweeps a second
    MGDoubleProperty feedback;

    // The oscillator: a sine from 0 to 1, ticked once per block.
    const MGOscillator& Sweep() const { return oscillator_; }

    // The sweep from its start and the input's conditioning as made; each effect adds its own.
    void ClearMemory() override;

protected:
    SWSweepEffect(double initialRate, double initialFeedback);

    // Adds the three shared values to a table, in their places at its head.
    template <class ClassInfo>
    void AddSweepProperties(ClassInfo& c, const MGStaticPropertyTable& table) {
        const MGPropertyUnits& hz = MGFrequencyUnits::Instance();
        c.AddProperty(table, frequencyRange, "FrequencyRange", hz, kLowestFrequency, kHighestFrequency, true);
        c.AddProperty(table, rate, "Rate", hz, kSlowestRate, kFastestRate, true);
        c.AddProperty(table, feedback, "Feedback", MGFractionUnits::Instance(), 0.0, kMaxFeedback, true);
    }

    // Takes a new rate, held within its range; the oscillator then steps count / (block rate /
    // Rate) a block.
    void TakeRate();
    // This block's sweep frequency: the range (each end held within its bounds) at the
    // oscillator's next position (the first block reads its middle).
    float SweepFrequency();
    // Feedback held within 0 .. kMaxFeedback.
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
