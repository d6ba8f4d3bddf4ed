#include "modules/paraeq/SWMonoParametric.h"

#include "core/signal/MGPropertyUnits.h"

namespace {

// Takes a changed property: when its bit was set, hands its value to set and says so.
template <class Set>
bool Take(MGDoubleProperty& property, Set&& set) {
    if (!property.TakeChanged()) return false;
    set(property.GetValue());
    return true;
}

}  // namespace

SWMonoParametric::SWMonoParametric(int inlets, int outlets) : MGSignalProcessor(nullptr, inlets, outlets) {}

MGPropertyTable& SWMonoParametric::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& hz = MGFrequencyUnits::Instance();
        const MGPropertyUnits& dB = MGDecibelUnits::Instance();
        c.AddProperty(table, hsCutoffFrequency, "HSCutoffFrequency", hz, 3000.0, 18000.0, true);
        c.AddProperty(table, hsGain, "HSGain", dB, -30.0, 30.0, true);
        c.AddProperty(table, bp1CenterFrequency, "BP1CenterFrequency", hz, 50.0, 15000.0, true);
        c.AddProperty(table, bp1Bandwidth, "BP1Bandwidth", hz, 85.0, 2000.0, true);
        c.AddProperty(table, bp1Gain, "BP1Gain", dB, -30.0, 30.0, true);
        c.AddProperty(table, bp2CenterFrequency, "BP2CenterFrequency", hz, 50.0, 15000.0, true);
        c.AddProperty(table, bp2Bandwidth, "BP2Bandwidth", hz, 85.0, 2000.0, true);
        c.AddProperty(table, bp2Gain, "BP2Gain", dB, -30.0, 30.0, true);
        c.AddProperty(table, lsCutoffFrequency, "LSCutoffFrequency", hz, 20.0, 3000.0, true);
        c.AddProperty(table, lsGain, "LSGain", dB, -30.0, 30.0, true);
    });
    table.SetClassInfo(info);
    return table;
}

// Each band from its own changed properties only; a document value that is not a number
// gives the property's constructor value.
bool SWMonoParametric::TakeChanges() {
    SWPeakingSection& bp1 = left_.bp1;
    SWPeakingSection& bp2 = left_.bp2;
    SWShelfSection& ls = left_.lowShelf;
    SWShelfSection& hs = left_.highShelf;
    bool any = false;

    bool band = Take(bp1CenterFrequency, [&](double v) { bp1.SetCentre(SWHeldFrequency(v, 1000.0)); });
    band |= Take(bp1Bandwidth, [&](double v) { bp1.SetBandwidth(SWHeldBandwidth(v, 20.0)); });
    band |= Take(bp1Gain, [&](double v) { bp1.SetGain(SWHeldGain(v)); });
    if (band) bp1.Update();
    any |= band;

    band = Take(bp2CenterFrequency, [&](double v) { bp2.SetCentre(SWHeldFrequency(v, 500.0)); });
    band |= Take(bp2Bandwidth, [&](double v) { bp2.SetBandwidth(SWHeldBandwidth(v, 20.0)); });
    band |= Take(bp2Gain, [&](double v) { bp2.SetGain(SWHeldGain(v)); });
    if (band) bp2.Update();
    any |= band;

    band = Take(lsCutoffFrequency, [&](double v) { ls.SetCutoff(SWHeldFrequency(v, 100.0)); });
    band |= Take(lsGain, [&](double v) { ls.SetGain(SWHeldGain(v)); });
    if (band) ls.UpdateLow();
    any |= band;

    band = Take(hsCutoffFrequency, [&](double v) { hs.SetCutoff(SWHeldFrequency(v, 10000.0)); });
    band |= Take(hsGain, [&](double v) { hs.SetGain(SWHeldGain(v)); });
    if (band) hs.UpdateHigh();
    return any || band;
}

void SWMonoParametric::Process() {
    TakeChanges();
    dither_.Fill(ditherBlock_);
    left_.Run(InletSignal(0).Data(), ditherBlock_.Data(), OutletSignal(0).Data());
    left_.ClearIfNotFinite();
}
