#pragma once
// "5Combs": five tuned feedback combs on one input, each ringing at its own frequency for its
// own time, summed with their own gains into one output.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGComb.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"

class SW5Combs : public MGSignalProcessor {
public:
    static constexpr int kCombs = 5;
    static constexpr double kMaxDelaySeconds = 0.06;

    SW5Combs();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    // The combs silent and retuned at once from the values, as in a new bank.
    void ClearMemory() override;

    // The frequency a comb is tuned to: within the property's range, 16 .. 2000 Hz (the
    // comb's memory holds down to about 15.7 Hz). Something that is not a number gives the lowest.
    double HeldFrequency(double hz) const;

    MGDoubleProperty inputGain{0.0};
    MGDoubleProperty frequency[kCombs]{MGDoubleProperty{110.0}, MGDoubleProperty{220.0}, MGDoubleProperty{440.0},
                                       MGDoubleProperty{880.0}, MGDoubleProperty{1760.0}};
    MGDoubleProperty reverbTime[kCombs]{MGDoubleProperty{1.0}, MGDoubleProperty{2.0}, MGDoubleProperty{3.0},
                                        MGDoubleProperty{4.0}, MGDoubleProperty{5.0}};
    MGDoubleProperty gain[kCombs]{MGDoubleProperty{1.0}, MGDoubleProperty{0.5}, MGDoubleProperty{0.25},
                                  MGDoubleProperty{0.125}, MGDoubleProperty{0.0625}};
    MGStaticPropertyTable table;

    const MGComb& GetComb(int k) const { return combs_[k]; }

private:
    MGSignal input_;
    MGSignal comb0_;
    MGComb combs_[kCombs]{MGComb(kMaxDelaySeconds), MGComb(kMaxDelaySeconds), MGComb(kMaxDelaySeconds),
                          MGComb(kMaxDelaySeconds), MGComb(kMaxDelaySeconds)};
    MGDCBlocker dcBlocker_;
    MGDither noise_;
};
