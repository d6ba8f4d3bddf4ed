/*
 * Each block, Process reads both delay lines into the outlets, writes the input plus feedback into
 * the lines, then mixes the dry signal into the outlets. TapMs works out the delay times afresh
 * each time, so an edit or a tempo change counts from the next block. The feedback comes from the
 * right tap alone and enters both lines.
 */
#include "modules/sdelay/SWSDelay.h"

#include <cmath>

#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

namespace {
// Six ticks make a semiquaver.
constexpr double kTicksPerSemiquaver = 6.0;
// Two beats a second at 24 ticks each give 48 ticks a second, so a semiquaver lasts 125 ms.
constexpr double kDefaultSamplesPerTick = MGSampleRate / 48.0;  // 120 beats a minute
constexpr double kLowestStored = 1, kHighestStored = 2000;
}  // namespace

MGPropertyTable& SWSDelay::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& ms = MGTimeMillisecondsUnits::Instance();
        c.AddProperty(table, delayUnits, "DelayUnits", MGAbstractUnits::Instance(), 0, 0, true);
        c.AddProperty(table, leftDelay, "LeftDelay", ms, kLowestStored, kHighestStored, true);
        c.AddProperty(table, rightDelay, "RightDelay", ms, kLowestStored, kHighestStored, true);
        c.AddProperty(table, feedback, "Feedback", MGFractionUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table, wetDryMix, "WetDryMix", MGFractionUnits::Instance(), 0.0, 1.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

double SWSDelay::SemiquaverMs() const {
    const MGDynSigContext* context = GetContext();
    const double samplesPerTick = context ? context->GetSamplesPerTick() : kDefaultSamplesPerTick;
    return samplesPerTick * kTicksPerSemiquaver / MGSampleRate * 1000;
}

// In milliseconds, a stored 200 gives 200 and a stored 5 gives 20. At 125 ms a semiquaver, 3 gives
// 375, while 20 would be 2500 and is cut to 2000.
double SWSDelay::TapMs(int stored) const {
    // The stored value within its range (1 .. 2000), whatever the units.
    double ms = modguard::HoldWithin(stored, kLowestStored, kHighestStored);
    // Held in double before it becomes whole: a huge stored value or a slow tempo would
    // not fit an int.
    if (delayUnits.GetValue() == kSemiquavers) ms = std::trunc(std::fmin(ms * SemiquaverMs(), kLongestMs));
    return modguard::HoldWithin(ms, kShortestMs, kLongestMs);
}

void SWSDelay::ClearMemory() {
    leftLine_.Clear();
    rightLine_.Clear();
    dither_.Restart();
    MarkValuesChanged();
}

void SWSDelay::Process() {
    const MGSignal& in0 = InletSignal(0);
    const MGSignal& in1 = InletSignal(1);
    MGSignal& left = OutletSignal(0);
    MGSignal& right = OutletSignal(1);
    const bool oneInput = &in1 == &MGSilentSignal;

    // Both taps are read before the lines are written, because the line inputs need this block's
    // right tap. With times of 100 and 300 ms and a feedback of 0.5, a click on a lone first input
    // comes back on the left at 100 and, halved, at 400 ms, and on the right at 300 and, halved,
    // at 600 ms.
    leftLine_.ReadTap(left, TapMs(leftDelay.GetValue()) / 1000.0);
    rightLine_.ReadTap(right, TapMs(rightDelay.GetValue()) / 1000.0);

    // Beyond a gain of 1 the right line would grow without bound.
    const double fb = modguard::HoldWithin(feedback.GetValue(), 0.0, 1.0);
    const float* r = right.Data();
    const float* a = in0.Data();
    float* x = lineInput_.Data();
    if (oneInput) {
        for (unsigned i = 0; i < MGBlockSize; ++i) x[i] = static_cast<float>(dither_.Next() + a[i] + r[i] * fb);
        rightLine_.Write(lineInput_);
        leftLine_.Write(lineInput_);
    } else {
        // The inputs cross over; both lines share the fed-back right output.
        const float* b = in1.Data();
        float* y = leftInput_.Data();
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            const float g = static_cast<float>(dither_.Next() + r[i] * fb);
            x[i] = a[i] + g;
            y[i] = b[i] + g;
        }
        rightLine_.Write(lineInput_);
        leftLine_.Write(leftInput_);
    }

    // The mix stays last: r points into the right outlet, so mixing earlier would feed dry signal
    // back into the lines.
    if (wetDryMix.TakeChanged()) mix_.SetMix(modguard::HoldWithin(wetDryMix.GetValue(), 0.0, 1.0));
    mix_.Apply(in0, left);
    mix_.Apply(oneInput ? in0 : in1, right);
}
