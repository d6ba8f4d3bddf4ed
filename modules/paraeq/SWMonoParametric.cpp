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

void SWMonoParametric::Channel::CopyCoefficients(const Channel& other) {
    auto copy = [](auto& to, const auto& from) {
        const float x1 = to.x1, x2 = to.x2, y1 = to.y1, y2 = to.y2;
        to = from;
        to.x1 = x1;
        to.x2 = x2;
        to.y1 = y1;
        to.y2 = y2;
    };
    copy(bp1, other.bp1);
    copy(bp2, other.bp2);
    copy(lowShelf, other.lowShelf);
    copy(highShelf, other.highShelf);
}

void SWMonoParametric::Channel::ClearIfNotFinite() {
    const float m[] = {dcBlocker.x1,   dcBlocker.y1,   highShelf.x2,  highShelf.y1, highShelf.y2, lowShelf.y1,
                       lowShelf.y2,    bp1.y1,         bp1.y2,        bp2.y1,       bp2.y2};
    bool finite = true;
    for (float v : m) finite = finite && std::isfinite(v);
    if (finite) return;
    // All together: each stage's input memory is the stage before's output memory.
    dcBlocker = MGDCBlocker{};
    for (SWPeakingSection* s : {&bp1, &bp2}) s->x1 = s->x2 = s->y1 = s->y2 = 0.0f;
    for (SWShelfSection* s : {&lowShelf, &highShelf}) s->x1 = s->x2 = s->y1 = s->y2 = 0.0f;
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

// Every stage works on the block the stage before left, rounded to floats as the block is;
// running them sample by sample keeps each memory in a register. A stage's input memory is
// the output memory of the stage before it, so only the outputs are carried.
void SWMonoParametric::Run(Channel& c, const float* in, const float* dither, float* out) {
    const SWShelfSection& hs = c.highShelf;
    const SWShelfSection& ls = c.lowShelf;
    const SWPeakingSection& p1 = c.bp1;
    const SWPeakingSection& p2 = c.bp2;
    const double h0 = hs.b0, h1 = hs.b1, h2 = hs.b2, ha1 = hs.a1, ha2 = hs.a2;
    const double l0 = ls.b0, l1 = ls.b1, l2 = ls.b2, la1 = ls.a1, la2 = ls.a2;
    const double p10 = p1.b0, p11 = p1.b1, p12 = p1.b2, p1k = p1.k;
    const double p20 = p2.b0, p21 = p2.b1, p22 = p2.b2, p2k = p2.k;

    float dcx = 0.999827f * c.dcBlocker.x1;  // the DC blocker's scaled previous input
    float dcy = c.dcBlocker.y1;
    // Each stage's last two outputs, as the doubles of their floats.
    double d1 = c.dcBlocker.y1, d2 = hs.x2;
    double s1 = hs.y1, s2 = hs.y2;
    double t1 = ls.y1, t2 = ls.y2;
    double u1 = p1.y1, u2 = p1.y2;
    double v1 = p2.y1, v2 = p2.y2;
    float lastIn = c.dcBlocker.x1;

    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float x = dither[i] + in[i];
        lastIn = x;
        const float sx = 0.999827f * x;
        dcy = sx - dcx + 0.999655f * dcy;
        dcx = sx;
        const double d = dcy;
        const double s = static_cast<float>(h0 * d + h1 * d1 + h2 * d2 - ha1 * s1 - ha2 * s2);
        const double t = static_cast<float>(l0 * s + l1 * s1 + l2 * s2 - la1 * t1 - la2 * t2);
        const double u = static_cast<float>(p10 * t + p11 * (t1 - u1) + p12 * t2 - p1k * u2);
        const double v = static_cast<float>(p20 * u + p21 * (u1 - v1) + p22 * u2 - p2k * v2);
        out[i] = static_cast<float>(v);
        d2 = d1, d1 = d;
        s2 = s1, s1 = s;
        t2 = t1, t1 = t;
        u2 = u1, u1 = u;
        v2 = v1, v1 = v;
    }

    c.dcBlocker.x1 = lastIn;
    c.dcBlocker.y1 = dcy;
    SWShelfSection& h = c.highShelf;
    SWShelfSection& l = c.lowShelf;
    SWPeakingSection& b1 = c.bp1;
    SWPeakingSection& b2 = c.bp2;
    h.x1 = float(d1), h.x2 = float(d2), h.y1 = float(s1), h.y2 = float(s2);
    l.x1 = float(s1), l.x2 = float(s2), l.y1 = float(t1), l.y2 = float(t2);
    b1.x1 = float(t1), b1.x2 = float(t2), b1.y1 = float(u1), b1.y2 = float(u2);
    b2.x1 = float(u1), b2.x2 = float(u2), b2.y1 = float(v1), b2.y2 = float(v2);
}

void SWMonoParametric::Process() {
    TakeChanges();
    dither_.Fill(ditherBlock_);
    Run(left_, InletSignal(0).Data(), ditherBlock_.Data(), OutletSignal(0).Data());
    left_.ClearIfNotFinite();
}
