/*
 * Runs one equaliser channel block by block: changed properties become coefficients of left_, a
 * block of dither is made, the input plus dither is filtered to the outlet, and the filter
 * memories are checked. Coefficients are recomputed band by band, only when one of the band's
 * properties changed. TakeChanges reports whether that happened, so a derived class can pass the
 * coefficients on to a further channel.
 */
#include "modules/paraeq/SWMonoParametric.h"

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

namespace {

struct Bounds {
    double low, high;
};
// The properties' ranges, within which every value is held. A band's width is held from
// 20 Hz, which a new equaliser stores below the editor's 85.
constexpr Bounds kHighShelf{3000.0, 18000.0}, kCentre{50.0, 15000.0}, kLowShelf{20.0, 3000.0};
constexpr Bounds kGain{-30.0, 30.0};
constexpr double kMinBandwidth = 85.0, kMaxBandwidth = 2000.0, kLowestHeldBandwidth = 20.0;
constexpr Bounds kBandwidth{kLowestHeldBandwidth, kMaxBandwidth};

// Takes a changed property: when its bit was set, hands its value, held within its bounds, to
// set and says so.
template <class Set>
bool Take(MGDoubleProperty& property, Bounds b, Set&& set) {
    // An unchanged property costs no trigonometry or power here, because set is not called.
    if (!property.TakeChanged()) return false;
    set(modguard::HoldWithin(property.GetValue(), b.low, b.high));
    return true;
}

}  // namespace

SWMonoParametric::SWMonoParametric(int inlets, int outlets) : MGSignalProcessor(nullptr, inlets, outlets) {}

MGPropertyTable& SWMonoParametric::GetPropertyTable() {
    // Built once, from the members of whichever instance calls first; SetClassInfo then gives the
    // same description to each calling instance's own table.
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& hz = MGFrequencyUnits::Instance();
        const MGPropertyUnits& dB = MGDecibelUnits::Instance();
        c.AddProperty(table, hsCutoffFrequency, "HSCutoffFrequency", hz, kHighShelf.low, kHighShelf.high, true);
        c.AddProperty(table, hsGain, "HSGain", dB, kGain.low, kGain.high, true);
        c.AddProperty(table, bp1CenterFrequency, "BP1CenterFrequency", hz, kCentre.low, kCentre.high, true);
        // The range given here starts at 85 Hz, but Take holds from 20, so a stored width of 20
        // reaches SetBandwidth as 20 and not as 85.
        c.AddProperty(table, bp1Bandwidth, "BP1Bandwidth", hz, kMinBandwidth, kMaxBandwidth, true);
        c.AddProperty(table, bp1Gain, "BP1Gain", dB, kGain.low, kGain.high, true);
        c.AddProperty(table, bp2CenterFrequency, "BP2CenterFrequency", hz, kCentre.low, kCentre.high, true);
        c.AddProperty(table, bp2Bandwidth, "BP2Bandwidth", hz, kMinBandwidth, kMaxBandwidth, true);
        c.AddProperty(table, bp2Gain, "BP2Gain", dB, kGain.low, kGain.high, true);
        c.AddProperty(table, lsCutoffFrequency, "LSCutoffFrequency", hz, kLowShelf.low, kLowShelf.high, true);
        c.AddProperty(table, lsGain, "LSGain", dB, kGain.low, kGain.high, true);
    });
    table.SetClassInfo(info);
    return table;
}

// Each band from its own changed properties only.
bool SWMonoParametric::TakeChanges() {
    SWPeakingSection& bp1 = left_.bp1;
    SWPeakingSection& bp2 = left_.bp2;
    SWShelfSection& ls = left_.lowShelf;
    SWShelfSection& hs = left_.highShelf;
    bool any = false;

    bool band = Take(bp1CenterFrequency, kCentre, [&](double v) { bp1.SetCentre(v); });
    // The |= does not short-circuit as || would: if centre and width change together, both are
    // taken before Update. With || the width would keep its bit and arrive a block late.
    band |= Take(bp1Bandwidth, kBandwidth, [&](double v) { bp1.SetBandwidth(v); });
    band |= Take(bp1Gain, kGain, [&](double v) { bp1.SetGain(v); });
    if (band) bp1.Update();
    any |= band;

    band = Take(bp2CenterFrequency, kCentre, [&](double v) { bp2.SetCentre(v); });
    band |= Take(bp2Bandwidth, kBandwidth, [&](double v) { bp2.SetBandwidth(v); });
    band |= Take(bp2Gain, kGain, [&](double v) { bp2.SetGain(v); });
    if (band) bp2.Update();
    any |= band;

    band = Take(lsCutoffFrequency, kLowShelf, [&](double v) { ls.SetCutoff(v); });
    band |= Take(lsGain, kGain, [&](double v) { ls.SetGain(v); });
    if (band) ls.UpdateLow();
    any |= band;

    band = Take(hsCutoffFrequency, kHighShelf, [&](double v) { hs.SetCutoff(v); });
    band |= Take(hsGain, kGain, [&](double v) { hs.SetGain(v); });
    if (band) hs.UpdateHigh();
    // The high shelf's result is still only in band, so it is joined to the other three here.
    return any || band;
}

void SWMonoParametric::ClearMemory() {
    left_.Clear();
    dither_.Restart();
    // Clear silences the memories and keeps the coefficients; marking the values makes the next
    // block derive those afresh from the properties.
    MarkValuesChanged();
}

void SWMonoParametric::Process() {
    TakeChanges();
    dither_.Fill(ditherBlock_);
    left_.Run(InletSignal(0).Data(), ditherBlock_.Data(), OutletSignal(0).Data());
    // Checked after the run, so a NaN or infinity that came in with this block is gone from the
    // memories before the next one.
    left_.ClearIfNotFinite();
}
