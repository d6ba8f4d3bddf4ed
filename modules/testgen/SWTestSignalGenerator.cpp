/*
 * Fills one outlet with a sine from a rotating phasor or with noise, then applies a smoothed gain
 * to whichever was made. Process picks up property changes at the start of a block, so a new
 * waveform, frequency or level takes effect with the next one.
 */
#include "modules/testgen/SWTestSignalGenerator.h"

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

using modguard::HoldWithin;

namespace {
constexpr double kMinFrequency = 10.0, kMaxFrequency = 20000.0;
}  // namespace

SWTestSignalGenerator::SWTestSignalGenerator() : MGSignalProcessor(nullptr, 0, 1) { Restart(); }

void SWTestSignalGenerator::Restart() {
    phasor_ = MGRotatingPhasor{};
    phasor_.SetOmega(static_cast<float>(2764.601402282715 / MGSampleRate));  // 440 Hz
    gain_.Setup(MGSmoothedGain::k20Hz);
    noise_.Restart();
}

void SWTestSignalGenerator::ClearMemory() {
    Restart();
    // Restart has set the phasor to 440 Hz and the gain anew, so the next Process must take over
    // frequency and amplitude again, even if nobody has touched them.
    MarkValuesChanged();
}

MGPropertyTable& SWTestSignalGenerator::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table_, amplitude, "Amplitude", MGGainUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table_, frequency, "Frequency", MGFrequencyUnits::Instance(), kMinFrequency, kMaxFrequency, true);
        c.AddProperty(table_, waveform, "Waveform", MGAbstractUnits::Instance(), 0, 0, true);
    });
    table_.SetClassInfo(info);
    return table_;
}

void SWTestSignalGenerator::Process() {
    MGSignal& out = OutletSignal(0);
    waveform.TakeChanged();  // read every block
    if (waveform.GetValue() == 1) {
        // A frequency change waits while the noise plays.
        if (frequency.TakeChanged()) {
            const double f = HoldWithin(frequency.GetValue(), kMinFrequency, kMaxFrequency);
            // Radians per sample: 1000 Hz gives 6283.185 divided by the sample rate.
            phasor_.SetOmega(static_cast<float>(static_cast<float>(f) * 6.283185 / MGSampleRate));
        }
        phasor_.Fill(out);
        // Once a block, so that the level stays put over hours.
        phasor_.Renormalise();
    } else {
        noise_.Fill(out);
    }
    // The level is taken over for both waveforms, unlike the frequency.
    if (amplitude.TakeChanged()) gain_.SetTarget(HoldWithin(amplitude.GetValue(), 0.0, 1.0));
    gain_.ApplyInPlace(out);
}
