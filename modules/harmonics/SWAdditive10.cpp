/*
 * Sums ten rotating phasors into one outlet, a block at a time. A changed frequency only moves the
 * target of a glide; Process steps that glide once, retunes the phasors if its value moved, reads
 * the gains, then rotates and adds. The phasors carry the phase from one block to the next.
 * Construction and ClearMemory share Restart, which puts both phasors and glide back to a
 * fundamental of 100.
 */
#include "modules/harmonics/SWAdditive10.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

using modguard::HoldWithin;

namespace {
constexpr double kTwoPi = 6.283185;
constexpr double kMinFrequency = 20.0, kMaxFrequency = 2000.0;
}

SWAdditive10::SWAdditive10() : MGSignalProcessor(nullptr, 0, 1) { Restart(); }

void SWAdditive10::Restart() {
    for (int k = 0; k < kPartials; ++k) {
        partials_[size_t(k)] = MGRotatingPhasor{};
        partials_[size_t(k)].SetOmega(static_cast<float>((100.0 * k + 100.0) * kTwoPi / MGSampleRate));
    }
    // The glide steps once a block, so it is set up with the block rate; given the sample rate it
    // would move far too slowly.
    glide_.Setup(MGSmoothedGain::k5Hz, MGSampleRate / MGBlockSize);
    glide_.value = 100.0f;
    glide_.target = 100.0f;
    tunedTo_ = -1.0f;  // the first block sets the partials from the glide
}

void SWAdditive10::ClearMemory() {
    Restart();
    // Restart has put the glide back to 100, so the frequency must count as changed for the next
    // Process to aim at it again.
    MarkValuesChanged();
}

MGPropertyTable& SWAdditive10::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, frequency, "Frequency", MGFrequencyUnits::Instance(), kMinFrequency, kMaxFrequency, true);
        c.AddProperty(table, gain, "Gain", MGGainUnits::Instance(), 0.0, 1.0, true);
        char name[16];
        for (int k = 0; k < kPartials; ++k) {
            std::snprintf(name, sizeof name, "Amp_%d", k);
            c.AddProperty(table, amp[size_t(k)], name, MGAbstractUnits::Instance(), 0.0, 1.0, true);
        }
    });
    table.SetClassInfo(info);
    return table;
}

void SWAdditive10::SetPartials(float f) {
    for (int k = 0; k < kPartials; ++k) {
        // Partial 0 gets f and partial 9 gets 10 * f, so the highest fundamental, 2000, puts the
        // last partial at 20000 Hz.
        const float harmonic = static_cast<float>(k) * f + f;
        partials_[size_t(k)].SetOmega(static_cast<float>(harmonic * kTwoPi / MGSampleRate));
    }
}

void SWAdditive10::Process() {
    if (frequency.TakeChanged()) glide_.SetTarget(HoldWithin(frequency.GetValue(), kMinFrequency, kMaxFrequency));
    const float f = glide_.Step();
    // Once the glide has settled the same fundamental gives the same twenty sines and cosines.
    if (std::memcmp(&f, &tunedTo_, sizeof f) != 0) {
        SetPartials(f);
        tunedTo_ = f;
    }

    const double overall = HoldWithin(gain.GetValue(), 0.0, 1.0);
    double g[kPartials];
    // One partial at full amplitude and full gain peaks at 0.5.
    for (int k = 0; k < kPartials; ++k) g[k] = HoldWithin(amp[size_t(k)].GetValue(), 0.0, 1.0) * 0.5 * overall;

    // All ten rotations in one pass: independent chains, summed in partial order.
    float s[kPartials], c[kPartials], x[kPartials], y[kPartials];
    for (int k = 0; k < kPartials; ++k) {
        const MGRotatingPhasor& p = partials_[size_t(k)];
        s[k] = p.sinW;
        c[k] = p.cosW;
        x[k] = p.x;
        y[k] = p.y;
    }
    float* out = OutletSignal(0).Data();
    for (unsigned n = 0; n < MGBlockSize; ++n) {
        for (int k = 0; k < kPartials; ++k) {
            // Both new coordinates need the old x and y, so neither is stored until both are
            // computed.
            const float ny = s[k] * x[k] + c[k] * y[k];
            const float nx = c[k] * x[k] - s[k] * y[k];
            x[k] = nx;
            y[k] = ny;
        }
        float o = static_cast<float>(y[0] * g[0]);
        // The running sum is rounded to float after each partial, so adding in another order could
        // change the last bits.
        for (int k = 1; k < kPartials; ++k) o = static_cast<float>(o + y[k] * g[k]);
        out[n] = o;
    }
    // The locals go back into the members so that the next block continues at the same phase.
    for (int k = 0; k < kPartials; ++k) {
        MGRotatingPhasor& p = partials_[size_t(k)];
        p.x = x[k];
        p.y = y[k];
        // Rounded rotations drift the level; a long-running tone must keep it.
        p.Renormalise();
    }
}
