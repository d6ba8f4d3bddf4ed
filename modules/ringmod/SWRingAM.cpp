/*
 * Multiplies the first input, dithered and freed of DC, by a table-driven sine or by the second
 * input. The result is worked out in place in the outlet's block. Frequency is taken only when it
 * changed, while the choice of AM is read once a block, so it switches at block boundaries.
 */
#include "modules/ringmod/SWRingAM.h"

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

namespace {
constexpr double kLowest = 20.0, kHighest = 1500.0;  // the carrier's range, in hertz
}  // namespace

SWRingAM::SWRingAM() : MGSignalProcessor(nullptr, 2, 1) {
    sine_.AddSine(1.0, 1.0, 0.0, 0.0);
    // The oscillator points into this same object, so a memberwise copy would still read the
    // original's table.
    carrier_.table = &sine_;
}

MGPropertyTable& SWRingAM::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, frequency, "Frequency", MGFrequencyUnits::Instance(), kLowest, kHighest, true);
        c.AddProperty(table, am, "AM", MGAbstractUnits::Instance(), 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

void SWRingAM::ClearMemory() {
    dcBlocker_ = MGDCBlocker{};
    secondDCBlocker_ = MGDCBlocker{};
    carrier_.phase = 0.0;
    dither_.Restart();
    MarkValuesChanged();
}

void SWRingAM::Process() {
    const MGSignal& in = InletSignal(0);
    const MGSignal& in2 = InletSignal(1);
    MGSignal& out = OutletSignal(0);
    if (frequency.TakeChanged()) {
        const double f = modguard::HoldWithin(frequency.GetValue(), kLowest, kHighest);
        // Table steps per sample: at 44100 samples a second, 440 Hz gives 1024 * 440 / 44100,
        // about 10.2.
        carrier_.increment = kTableSize * f / MGSampleRate;
    }
    dither_.AddThroughDCBlocker(in, out, dcBlocker_);
    float* o = out.Data();
    // Compared by address, not content: a connected input that happens to be quiet still takes the
    // product below.
    if (&in2 == &MGSilentSignal) {
        if (am.GetValue()) {
            // Carrier values of -1, 0 and 1 become factors of 0, 0.5 and 1.
            for (unsigned i = 0; i < MGBlockSize; ++i) o[i] = o[i] * (carrier_.Tick() + 1.0f) * 0.5f;
        } else {
            for (unsigned i = 0; i < MGBlockSize; ++i) o[i] = o[i] * carrier_.Tick();
        }
        return;
    }
    dither_.AddThroughDCBlocker(in2, second_, secondDCBlocker_);
    out.Multiply(second_);
}
