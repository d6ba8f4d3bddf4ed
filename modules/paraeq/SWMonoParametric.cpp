#include "modules/paraeq/SWMonoParametric.h"

#include "core/signal/MGPropertyUnits.h"

namespace {

// The constructor values, for a document value that is not a number.
constexpr double kHighShelfCutoff = 10000.0;
constexpr double kLowShelfCutoff = 100.0;
constexpr double kBandwidth = 20.0;

}  // namespace

SWMonoParametric::SWMonoParametric(int inlets, int outlets) : MGSignalProcessor(nullptr, inlets, outlets) {
    dither_.seed = MGNoise::TimeSeed();
}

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

bool SWMonoParametric::TakeChanges() {
    bool any = false;
    SWPeakingSection& bp1 = left_.bp1;
    SWPeakingSection& bp2 = left_.bp2;
    SWShelfSection& ls = left_.lowShelf;
    SWShelfSection& hs = left_.highShelf;

    bool band = false;
    if (bp1CenterFrequency.TakeChanged()) band = true, bp1.SetCentre(SWHeldFrequency(bp1CenterFrequency.GetValue(), 1000.0));
    if (bp1Bandwidth.TakeChanged()) band = true, bp1.SetBandwidth(SWHeldBandwidth(bp1Bandwidth.GetValue(), kBandwidth));
    if (bp1Gain.TakeChanged()) band = true, bp1.SetGain(SWHeldGain(bp1Gain.GetValue()));
    if (band) bp1.Update();
    any |= band;

    band = false;
    if (bp2CenterFrequency.TakeChanged()) band = true, bp2.SetCentre(SWHeldFrequency(bp2CenterFrequency.GetValue(), 500.0));
    if (bp2Bandwidth.TakeChanged()) band = true, bp2.SetBandwidth(SWHeldBandwidth(bp2Bandwidth.GetValue(), kBandwidth));
    if (bp2Gain.TakeChanged()) band = true, bp2.SetGain(SWHeldGain(bp2Gain.GetValue()));
    if (band) bp2.Update();
    any |= band;

    band = false;
    if (lsCutoffFrequency.TakeChanged()) band = true, ls.SetCutoff(SWHeldFrequency(lsCutoffFrequency.GetValue(), kLowShelfCutoff));
    if (lsGain.TakeChanged()) band = true, ls.SetGain(SWHeldGain(lsGain.GetValue()));
    if (band) ls.UpdateLow();
    any |= band;

    band = false;
    if (hsCutoffFrequency.TakeChanged()) band = true, hs.SetCutoff(SWHeldFrequency(hsCutoffFrequency.GetValue(), kHighShelfCutoff));
    if (hsGain.TakeChanged()) band = true, hs.SetGain(SWHeldGain(hsGain.GetValue()));
    if (band) hs.UpdateHigh();
    return any || band;
}

void SWMonoParametric::Process() {
    TakeChanges();
    dither_.Fill(ditherBlock_);
    left_.Run(InletSignal(0).Data(), ditherBlock_.Data(), OutletSignal(0).Data());
    left_.ClearIfNotFinite();
}
