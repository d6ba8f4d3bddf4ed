#include "modules/combs/SW5Combs.h"

#include <cmath>
#include <cstdio>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

namespace {

// Gains from documents are held within +-1000 and ring times within 0 .. 100 seconds, so a
// comb's feedback stays below 1 and nothing it adds up can overflow.
constexpr double kMaxGain = 1000.0;
constexpr double kMaxReverbTime = 100.0;

float HeldGain(double g) { return static_cast<float>(modguard::HoldGain(g, kMaxGain)); }

}  // namespace

SW5Combs::SW5Combs() : MGSignalProcessor(nullptr, 1, 1) {}

MGPropertyTable& SW5Combs::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        char name[32];
        c.AddProperty(table, inputGain, "InputGain", MGGainUnits::Instance(), 0.0, 1.0, true);
        for (int k = 0; k < kCombs; ++k) {
            std::snprintf(name, sizeof name, "Frequency_%d", k);
            c.AddProperty(table, frequency[k], name, MGFrequencyUnits::Instance(), 16.0, 2000.0, true);
        }
        for (int k = 0; k < kCombs; ++k) {
            std::snprintf(name, sizeof name, "ReverbTime_%d", k);
            c.AddProperty(table, reverbTime[k], name, MGTimeSecondsUnits::Instance(), 0.02, 10.0, true);
        }
        for (int k = 0; k < kCombs; ++k) {
            std::snprintf(name, sizeof name, "Gain_%d", k);
            c.AddProperty(table, gain[k], name, MGGainUnits::Instance(), 0.0, 1.5, true);
        }
    });
    table.SetClassInfo(info);
    return table;
}

double SW5Combs::HeldFrequency(double hz) const {
    // The read position lies up to one sample beyond the delay, and the memory must hold it.
    return modguard::HoldWithin(hz, MGSampleRate / (combs_[0].GetLength() - 2), MGSampleRate / 2.0);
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
            const double t = modguard::HoldWithin(reverbTime[k].GetValue(), 0.0, kMaxReverbTime);
            comb.gain.SetTarget(std::pow(0.001, 1.0 / (comb.frequency * t)));
        }
    }

    noise_.Fill(input_);
    input_.AddScaled(InletSignal(0), HeldGain(inputGain.GetValue()));
    dcBlocker_.Process(input_, input_);

    MGSignal& out = OutletSignal(0);
    combs_[0].Process(input_, comb0_);
    out.SetScaled(comb0_, HeldGain(gain[0].GetValue()));
    for (int k = 1; k < kCombs; ++k) combs_[k].ProcessAdd(input_, out, HeldGain(gain[k].GetValue()));

    // A NaN or an infinity that came in would ring in the combs for ever: start them again.
    if (!out.AllFinite()) {
        for (MGComb& comb : combs_) comb.Clear();
        dcBlocker_ = MGDCBlocker{};
    }
}
