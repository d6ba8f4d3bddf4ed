#pragma once
// The processor of "SDelay": two inlets, two outlets; a left and a right delay line with
// feedback from the right output and an equal-power wet/dry mix. Delay times are whole
// milliseconds or whole semiquavers of the current tempo.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDelayLine.h"
#include "core/signal/MGDither.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGWetDryMix.h"

class SWSDelay : public MGSignalProcessor {
public:
    static constexpr int kMilliseconds = 0;
    static constexpr int kSemiquavers = 1;
    // What the lines are read at, in milliseconds, whatever is stored.
    static constexpr double kShortestMs = 20.0;
    static constexpr double kLongestMs = 2000.0;
    static constexpr double kLineSeconds = 2.1;

    SWSDelay() : MGSignalProcessor(nullptr, 2, 2) {}

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    void ClearMemory() override;

    // Milliseconds in a semiquaver at the context's tempo (120 beats a minute without one).
    double SemiquaverMs() const;
    // The delay a stored value reads back at, in milliseconds (kShortestMs .. kLongestMs).
    double TapMs(int stored) const;

    MGIntProperty delayUnits{kMilliseconds};
    MGIntProperty leftDelay{200};
    MGIntProperty rightDelay{200};
    MGDoubleProperty feedback{0.3};
    MGDoubleProperty wetDryMix{1.0};  // 0 dry .. 1 wet
    MGStaticPropertyTable table;

private:
    MGSignal lineInput_;
    MGSignal leftInput_;
    MGDelayLine leftLine_{kLineSeconds};
    MGDelayLine rightLine_{kLineSeconds};
    MGWetDryMix mix_{1.0f, 0.0f};
    MGDither dither_;
};
