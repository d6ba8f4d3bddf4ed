#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modules/reverb/SWCmixReverb.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

namespace {

// The equal-power gains at a mix of 0.5.
constexpr double kWetHalf = 0.7070014;
constexpr double kDryHalf = 0.7069986;
// What the DC blocker makes of a unit impulse: its first two samples.
constexpr double kBlocked0 = 0.999827;
constexpr double kBlocked1 = -0.999827 + 0.999655 * 0.999827;

}  // namespace

TEST(NastyReverb, PropertyTableInDocumentOrder) {
    SWCmixReverb r;
    ExpectTable(r, {"ReverbTime", "WetDryMix"}, "{ 1, 0.5 }", 1, 2);
    EXPECT_EQ(r.GetPropertyTable().GetInfo(0).minimum, 0.1);
    EXPECT_EQ(r.GetPropertyTable().GetInfo(0).maximum, 10.0);
}

TEST(NastyReverb, FirstEchoesOfAnImpulseComeFromTheCombsThroughTheDiffuser) {
    Rig<SWCmixReverb> rig;
    rig.Feed(0, Impulse());
    rig.Render(10);
    for (int side = 0; side < 2; ++side) {
        const Track& y = rig.Out(side);
        SCOPED_TRACE(side);
        // The dry impulse, then nothing until the shortest comb (29.7 ms, 1309.77 samples)
        // speaks. Its echo goes through the diffuser's and the side's direct path (-in
        // each, so the sign is kept) and the quarter gain: 0.25 of it comes out wet.
        EXPECT_NEAR(y[0], kDryHalf, 1e-6);
        for (size_t n = 1; n < 1309; ++n) ASSERT_NEAR(y[n], 0.0f, 1e-6f) << n;
        EXPECT_NEAR(y[1309], kWetHalf * 0.25 * 0.22998 * kBlocked0, 2e-5);
        EXPECT_NEAR(y[1310], kWetHalf * 0.25 * (0.77002 * kBlocked0 + 0.22998 * kBlocked1), 2e-5);
        // The second comb (37.1 ms, 1636.11 samples) comes in on its own.
        EXPECT_NEAR(y[1636], kWetHalf * 0.25 * 0.89001 * kBlocked0, 2e-4);
        EXPECT_NEAR(y[1637], kWetHalf * 0.25 * 0.10999 * kBlocked0, 2e-4);
    }
}

TEST(NastyReverb, LeftAndRightTailsDifferOnlyAfterTheOutputAllpasses) {
    Rig<SWCmixReverb> rig;
    rig.Feed(0, Impulse());
    rig.Render(40);
    const Track& l = rig.Out(0);
    const Track& r = rig.Out(1);
    // The 1.7 ms left all-pass echoes 74.97 samples after the first comb echo (1309.77),
    // the right one (1 % longer) 75.72 samples after it.
    for (size_t n = 0; n < 1383; ++n) ASSERT_EQ(l[n], r[n]) << n;
    double diff = 0.0, energy = 0.0;
    EXPECT_NE(l[1383], r[1383]);
    for (size_t n = 1383; n < l.size(); ++n) {
        diff += double(l[n] - r[n]) * (l[n] - r[n]);
        energy += double(l[n]) * l[n];
    }
    EXPECT_GT(diff, 0.001 * energy);
    EXPECT_LT(diff, energy);
}

TEST(NastyReverb, TheTailFallsSixtyDecibelsInTheReverbTime) {
    for (double t : {1.0, 2.0}) {
        Rig<SWCmixReverb> rig;
        rig.Read("{ " + std::to_string(t) + ", 1 }");
        rig.Feed(0, Impulse());
        const Track& y = rig.Render(size_t(1.6 * kRate / N))[0];
        const size_t window = size_t(0.1 * kRate);
        const double drop = 20 * std::log10(Rms(y, size_t(0.5 * kRate), window) / Rms(y, size_t(0.2 * kRate), window));
        // Over 0.3 s.
        EXPECT_NEAR(drop, -60.0 * 0.3 / t, 3.0) << t;
    }
}

TEST(NastyReverb, ChangesReachTheProcessorAtTheNextBlock) {
    SWCmixReverb r;
    r.Process();
    const double g1 = std::pow(0.001, 0.0297f / 1.0);
    EXPECT_NEAR(r.Core().Comb(0).gain.value, g1, 1e-9);
    // A new reverb time glides the comb gains over exactly the next block.
    r.reverbTime.SetValue(2.0);
    EXPECT_NEAR(r.Core().Comb(0).gain.value, g1, 1e-9);
    r.Process();
    EXPECT_EQ(r.Core().Comb(0).gain.count, 0);
    EXPECT_NEAR(r.Core().Comb(0).gain.value, std::pow(0.001, 0.0297f / 2.0), 1e-9);
    EXPECT_NEAR(r.Core().Comb(3).gain.value, std::pow(0.001, 0.0437f / 2.0), 1e-9);

    auto setup = [](Rig<SWCmixReverb>& rig) { rig.Feed(0, Noise(40 * N, 0.5)); };
    EXPECT_EQ(BlockWhereChangeIsHeard<SWCmixReverb>(setup, [](SWCmixReverb& p) { p.wetDryMix.SetValue(0.2); }, 7, 12), 7);
}

TEST(NastyReverb, ElementsAreTunedToTheirDelays) {
    SWCmixReverb r;
    EXPECT_NEAR(r.Core().Comb(0).frequency, 1 / 0.0297, 1e-4);
    EXPECT_NEAR(r.Core().Diffuser().gain.value, 0.7, 1e-5);
    EXPECT_NEAR(r.Core().LeftAllpass().gain.value, 0.7, 1e-5);
    EXPECT_NEAR(r.Core().RightAllpass().gain.value, 0.6975, 1e-4);
    EXPECT_NEAR(r.Core().RightAllpass().delay.value, 1.01 * r.Core().LeftAllpass().delay.value, 1e-9);
}

TEST(NastyReverb, AReverbTimeAtOrBelowZeroIsHeldAtItsMinimum) {
    for (const char* text : {"{ 0, 1 }", "{ -3, 1 }", "{ -1e308, 1 }"}) {
        SWCmixReverb r;
        std::istringstream is(text);
        is >> r.GetPropertyTable();
        r.Process();
        EXPECT_NEAR(r.Core().Comb(0).gain.value, std::pow(0.001, 0.0297f / 0.1), 1e-9) << text;
    }
}

TEST(NastyReverb, HostileDocumentValuesRenderFiniteSound) {
    for (const char* text : {"{ 0, 0.5 }", "{ -1, 0.5 }", "{ 1e-300, 0.5 }", "{ 1e308, 0.5 }", "{ -1e308, 1e308 }",
                             "{ 3, -1e308 }", "{ 3, 1e30 }", "{ 10, -7 }"}) {
        Rig<SWCmixReverb> rig;
        rig.Read(text);
        rig.Feed(0, Noise(200 * N, 0.9));
        rig.Render(300);
        for (int side = 0; side < 2; ++side) EXPECT_EQ(FirstBadSample(rig.Out(side), 50.0f), -1) << text;
    }
}

TEST(NastyReverb, AReverbFedByItsOwnOutletStaysFinite) {
    // Once the source is gone the inlet reads the outlet's own previous block, with the
    // graph's limiter on the loop.
    for (int outlet : {0, 1}) {
        Rig<SWCmixReverb> rig;
        rig.Feed(0, Noise(60 * N, 0.9));
        rig.context.Connect(&rig.proc, outlet, &rig.proc, 0);
        rig.Render(30);
        rig.Unfeed(0);
        ASSERT_EQ(&rig.proc.InletSignal(0), &rig.proc.OutletSignal(outlet));
        rig.proc.reverbTime.SetValue(10.0);
        rig.Render(400);
        // The recorder hears the outlet before the limiter acts on it.
        for (int side = 0; side < 2; ++side) EXPECT_EQ(FirstBadSample(rig.Out(side), 100.0f), -1) << outlet;
    }
}

TEST(NastyReverb, ProcessAllocatesNothing) {
    Rig<SWCmixReverb> rig;
    rig.Feed(0, Noise(20 * N));
    EXPECT_EQ(rig.AllocationsWhileRendering(20), 0);
}
