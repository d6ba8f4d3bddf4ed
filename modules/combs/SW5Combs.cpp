#include "modules/combs/SW5Combs.h"

#include <cmath>
#include <cstdio>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

namespace {

// Every value is held within its property's range, so a comb's feedback stays below 1 and
// nothing it adds up can overflow.
constexpr double kMinFrequency = 16.0, kMaxFrequency = 2000.0;
constexpr double kMinReverbTime = 0.02, kMaxReverbTime = 10.0;
constexpr double kMaxInputGain = 1.0, kMaxGain = 1.5;

float HeldGain(double g, double most) { return static_cast<float>(modguard::HoldWithin(g, 0.0, most)); }

}  // namespace

SW5Combs::SW5Combs() : MGSignalProcessor(nullptr, 1, 1) {}

MGPropertyTable& SW5Combs::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        char name[32];
        c.AddProperty(table, inputGain, "InputGain", MGGainUnits::Instance(), 0.0, kMaxInputGain, true);
        for (int k = 0; k < kCombs; ++k) {
            std::snprintf(name, sizeof name, "Frequency_%d", k);
            c.AddProperty(table, frequency[k], name, MGFrequencyUnits::Instance(), kMinFrequency, kMaxFrequency, true);
        }
        for (int k = 0; k < kCombs; ++k) {
            std::snprintf(name, sizeof name, "ReverbTime_%d", k);
            c.AddProperty(table, reverbTime[k], name, MGTimeSecondsUnits::Instance(), kMinReverbTime, kMaxReverbTime, true);
        }
        for (int k = 0; k < kCombs; ++k) {
            std::snprintf(name, sizeof name, "Gain_%d", k);
            c.AddProperty(table, gain[k], name, MGGainUnits::Instance(), 0.0, kMaxGain, true);
        }
    });
    table.SetClassInfo(info);
    return table;
}

double SW5Combs::HeldFrequency(double hz) const {
    // The read position lies up to one sample beyond the delay; the memory, whole blocks
    // long, holds 2814 samples of delay, 15.7 Hz.
    return modguard::HoldWithin(hz, kMinFrequency, kMaxFrequency);
}

void SW5Combs::ClearMemory() {
    for (MGComb& comb : combs_) comb.ClearMemory();
    dcBlocker_ = MGDCBlocker{};
    noise_.Restart();
    MarkValuesChanged();
}

void SW5Combs::Process() {
    for (int k = 0; k < kCombs; ++k) {
        MGComb& comb = combs_[k];
        if (frequency[k].TakeChanged()) {
            comb.frequency = HeldFrequency(frequency[k].GetValue());
            comb.delay.SetTarget(MGSampleRate / comb.frequency);
        }
        // A new frequency alone keeps the feedback of the old one: only the ring time sets it.
        if (reverbTime[k].TakeChanged()) {
            const double t = modguard::HoldWithin(reverbTime[k].GetValue(), kMinReverbTime, kMaxReverbTime);
            comb.gain.SetTarget(std::pow(0.001, 1.0 / (comb.frequency * t)));
        }
    }

    noise_.Fill(input_);
    input_.AddScaled(InletSignal(0), HeldGain(inputGain.GetValue(), kMaxInputGain));
    dcBlocker_.Process(input_, input_);

    MGSignal& out = OutletSignal(0);
    combs_[0].Process(input_, comb0_);
    out.SetScaled(comb0_, HeldGain(gain[0].GetValue(), kMaxGain));
    for (int k = 1; k < kCombs; ++k) combs_[k].ProcessAdd(input_, out, HeldGain(gain[k].GetValue(), kMaxGain));

    // A NaN or an infinity that came in would ring in the combs for ever: start them again.
    if (!out.AllFinite()) {
        for (MGComb& comb : combs_) comb.Clear();
        dcBlocker_ = MGDCBlocker{};
    }
}
