#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "modules/flanger/SWFlanger.h"
#include "modules/flanger/SWPhaser.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

namespace {

// Equal-power gains at the flanger's mix of 0.7, and the formula's figures at 0 and 1.
constexpr double kWet07 = 0.8908732;
constexpr double kDry07 = 0.4539195;
constexpr double kDryAt0 = 0.999849;
constexpr double kDryAt1 = -3.836e-6;
// The first sample of a DC-blocked unit impulse.
constexpr double kBlocked0 = 0.999827;

// The first block sweeps to the middle of the default range, 1020 Hz: a comb delay of
// 44100 / 1020 = 43.2353 samples, read between samples 43 and 44.
constexpr double kFrac = 0.7647057;

template <class P>
void ExpectFiniteRenders(const char* what, std::vector<std::string> texts) {
    for (const std::string& text : texts) {
        Rig<P> rig;
        rig.Read(text);
        rig.Feed(0, Noise(300 * N, 0.9));
        rig.Render(300);
        EXPECT_EQ(FirstBadSample(rig.Out(), 50.0f), -1) << what << " " << text;
    }
}

}  // namespace

TEST(Flanger, PropertyTablesInDocumentOrder) {
    SWFlanger f;
    SWPhaser p;
    ExpectTable(f, {"FrequencyRange", "Rate", "Feedback", "WetDryMix"}, "{ 440 1600, 1, 0.9, 0.7 }", 1, 1);
    ExpectTable(p, {"FrequencyRange", "Rate", "Feedback", "Depth"}, "{ 440 1600, 0.55, 0.7, 1 }", 1, 1);
    EXPECT_EQ(f.GetPropertyTable().GetInfo(0).minimum, 20.0);
    EXPECT_EQ(f.GetPropertyTable().GetInfo(0).maximum, 4000.0);
    EXPECT_EQ(p.GetPropertyTable().GetInfo(2).maximum, 0.95);
}

TEST(Flanger, AnImpulseEchoesAtTheCombDelayAndAgainThroughTheFeedback) {
    Rig<SWFlanger> rig;
    rig.Feed(0, Impulse());
    const Track& y = rig.Render(1)[0];
    EXPECT_NEAR(y[0], kDry07, 1e-6);
    for (size_t n = 1; n < 43; ++n) ASSERT_NEAR(y[n], 0.0f, 1e-6f) << n;
    // The first echo, interpolated between samples 43 and 44.
    EXPECT_NEAR(y[43], kWet07 * kFrac * kBlocked0, 1e-3);
    EXPECT_NEAR(y[44], kWet07 * (1 - kFrac) * kBlocked0, 1e-3);
    for (size_t n = 45; n < 86; ++n) ASSERT_NEAR(y[n], 0.0f, 1e-3f) << n;
    // Fed back at 0.9 and read through the same interpolation again.
    EXPECT_NEAR(y[86], kWet07 * 0.9 * kFrac * kFrac, 1e-3);
    EXPECT_NEAR(y[87], kWet07 * 0.9 * 2 * kFrac * (1 - kFrac), 1e-3);
    EXPECT_NEAR(y[88], kWet07 * 0.9 * (1 - kFrac) * (1 - kFrac), 1e-3);
    EXPECT_NEAR(y[129], kWet07 * 0.81 * kFrac * kFrac * kFrac, 2e-3);
}

TEST(Flanger, TheSweepMovesTheDelayOncePerBlockBetweenThePeriodsOfTheRangeEnds) {
    Rig<SWFlanger> rig;
    rig.Feed(0, Noise(200 * N, 0.5));
    rig.Render(1);
    EXPECT_NEAR(rig.proc.Sweep().increment, 5.944308, 1e-6);
    EXPECT_NEAR(rig.proc.Comb().delay.value, 43.2353, 1e-4);
    double shortest = 1e9, longest = 0.0;
    for (int b = 0; b < 180; ++b) {
        rig.Render(1);
        // Every block ends on the delay it glided to.
        ASSERT_EQ(rig.proc.Comb().delay.count, 0);
        shortest = std::min(shortest, rig.proc.Comb().delay.value);
        longest = std::max(longest, rig.proc.Comb().delay.value);
    }
    // 1600 Hz and 440 Hz.
    EXPECT_NEAR(shortest, 27.56, 0.01);
    EXPECT_NEAR(longest, 100.23, 0.01);
}

TEST(Flanger, WetDryMixAtItsEnds) {
    // Mix 0 passes the input at 0.999849; mix 1 leaves only the comb, whose first sample
    // is silent, so an impulse comes through at the (nearly zero) dry gain.
    Rig<SWFlanger> dry;
    dry.Read("{ 440 1600, 1, 0.9, 0 }");
    const Track in = Noise(20 * N, 0.8);
    dry.Feed(0, in);
    dry.Render(20);
    for (size_t n = 0; n < in.size(); ++n) ASSERT_NEAR(dry.Out()[n], kDryAt0 * in[n], 2e-6) << n;

    Rig<SWFlanger> wet;
    wet.Read("{ 440 1600, 1, 0.9, 1 }");
    wet.Feed(0, Impulse());
    wet.Render(1);
    EXPECT_NEAR(wet.Out()[0], kDryAt1, 1e-7);
    EXPECT_NEAR(wet.Out()[43], kFrac * kBlocked0, 1e-3);
}

TEST(Flanger, SilenceInGivesSilenceOut) {
    Rig<SWFlanger> f;
    Rig<SWPhaser> p;
    f.Render(100);
    p.Render(100);
    EXPECT_EQ(FirstBadSample(f.Out(), 1e-6f), -1);
    EXPECT_EQ(FirstBadSample(p.Out(), 1e-6f), -1);
}

TEST(Flanger, ChangesReachTheProcessorAtTheNextBlock) {
    SWFlanger f;
    f.Process();
    f.feedback.SetValue(0.5);
    f.wetDryMix.SetValue(0.0);
    f.rate.SetValue(2.0);
    f.frequencyRange.SetValue(1000.0f, 1000.0f);
    EXPECT_EQ(f.Comb().gain.value, 0.9);
    f.Process();
    EXPECT_NEAR(f.Comb().gain.value, 0.5, 1e-12);
    EXPECT_NEAR(f.Mix().dry, kDryAt0, 1e-6);
    EXPECT_NEAR(f.Sweep().increment, 2 * 5.944308, 1e-6);
    EXPECT_NEAR(f.Comb().delay.value, 44.1, 1e-9);

    auto setup = [](Rig<SWFlanger>& rig) { rig.Feed(0, Noise(30 * N, 0.5)); };
    EXPECT_EQ(BlockWhereChangeIsHeard<SWFlanger>(setup, [](SWFlanger& p) { p.wetDryMix.SetValue(0.2); }, 5, 10), 5);
    EXPECT_EQ(BlockWhereChangeIsHeard<SWFlanger>(
                  setup, [](SWFlanger& p) { p.frequencyRange.SetValue(100.0f, 200.0f); }, 6, 10),
              6);
}

TEST(Phaser, TheFirstSampleOfAnImpulseRunsThroughAllSixSections) {
    // The middle of the default range, 1020 Hz: w = 1020 / 22050 and the sections at w,
    // 1.1 w and 1.2 w.
    Rig<SWPhaser> rig;
    rig.Feed(0, Impulse());
    const Track& y = rig.Render(1)[0];
    EXPECT_NEAR(rig.proc.PairA().c, 0.911574, 1e-6);
    EXPECT_NEAR(rig.proc.PairB().c, 0.903159, 1e-6);
    EXPECT_NEAR(rig.proc.PairC().c, 0.894818, 1e-6);
    EXPECT_EQ(rig.proc.PairA().minusC, -rig.proc.PairA().c);
    EXPECT_NEAR(rig.proc.Sweep().increment, 3.269370, 1e-6);
    // Each section passes -c of a new sample at once: six of them give (cA cB cC)^2, and
    // the dry input adds 1.
    EXPECT_NEAR(y[0], 1.0 + std::pow(0.911574 * 0.903159 * 0.894818, 2) * kBlocked0, 1e-5);
}

TEST(Phaser, DepthZeroPassesTheInputUnchanged) {
    Rig<SWPhaser> rig;
    rig.Read("{ 440 1600, 0.55, 0.7, 0 }");
    const Track in = Noise(20 * N, 0.8);
    rig.Feed(0, in);
    rig.Render(20);
    for (size_t n = 0; n < in.size(); ++n) ASSERT_EQ(rig.Out()[n], in[n]) << n;
}

TEST(Phaser, ChangesReachTheProcessorAtTheNextBlock) {
    auto setup = [](Rig<SWPhaser>& rig) { rig.Feed(0, Noise(30 * N, 0.5)); };
    EXPECT_EQ(BlockWhereChangeIsHeard<SWPhaser>(setup, [](SWPhaser& p) { p.depth.SetValue(0.5); }, 5, 10), 5);
    EXPECT_EQ(BlockWhereChangeIsHeard<SWPhaser>(setup, [](SWPhaser& p) { p.feedback.SetValue(0.1); }, 6, 10), 6);
    EXPECT_EQ(BlockWhereChangeIsHeard<SWPhaser>(
                  setup, [](SWPhaser& p) { p.frequencyRange.SetValue(100.0f, 3000.0f); }, 7, 10),
              7);
    SWPhaser p;
    p.Process();
    p.rate.SetValue(1.0);
    p.Process();
    EXPECT_NEAR(p.Sweep().increment, 5.944308, 1e-6);
}

// With both ends of the range equal nothing sweeps: an impulse now and one 100 blocks
// later (when the input DC blocker's tail of the first has died away) get the same answer.
template <class P>
void ExpectNoSweep(const char* settings) {
    constexpr size_t kApart = 100 * N;
    Rig<P> rig;
    rig.Read(settings);
    Track in(2 * kApart, 0.0f);
    in[0] = in[kApart] = 1.0f;
    rig.Feed(0, in);
    const Track& y = rig.Render(2 * kApart / N)[0];
    for (size_t n = 0; n < kApart; ++n) ASSERT_NEAR(y[n], y[n + kApart], 1e-6) << settings << " at " << n;
}

TEST(Flanger, EqualRangeEndsDoNotSweep) {
    ExpectNoSweep<SWFlanger>("{ 700 700, 3, 0.5, 0.7 }");
    ExpectNoSweep<SWPhaser>("{ 700 700, 3, 0.5, 1 }");
}

TEST(Flanger, HostileDocumentValuesRenderFiniteSound) {
    const std::vector<std::string> flanger = {
        "{ 1 1, 1, 0.9, 0.7 }",          "{ 0 0, 1, 0.9, 0.7 }",         "{ -5 -5, 1, 0.9, 0.7 }",
        "{ 1e-30 1e-30, 1, 0.9, 0.7 }",  "{ -3e38 3e38, 1, 0.9, 0.7 }",  "{ 3e38 3e38, 1, 0.9, 0.7 }",
        "{ 440 1600, -1e308, 0.9, 0.7 }", "{ 440 1600, 1e308, 0.9, 0.7 }", "{ 440 1600, 0, 0.9, 0.7 }",
        "{ 440 1600, 1, 1e308, 0.7 }",   "{ 440 1600, 1, -1e308, 0.7 }", "{ 440 1600, 1, 5, 1e308 }",
        "{ 20 20, 1e3, 0.95, -1e308 }"};
    ExpectFiniteRenders<SWFlanger>("flanger", flanger);
    std::vector<std::string> phaser = flanger;
    phaser.push_back("{ 440 1600, 1, 0.95, 1e308 }");
    phaser.push_back("{ 440 1600, 1, 0.95, -1e308 }");
    phaser.push_back("{ 1e6 1e6, 1, 0.95, 1 }");
    ExpectFiniteRenders<SWPhaser>("phaser", phaser);

    // The comb's delay stays inside its memory whatever the range.
    for (const char* text : {"{ 1 1, 1, 0.9, 0.7 }", "{ 0 0, 1, 0.9, 0.7 }", "{ -5 -5, 1, 0.9, 0.7 }",
                             "{ 1e30 1e30, 1, 0.9, 0.7 }"}) {
        SWFlanger f;
        std::istringstream is(text);
        is >> f.GetPropertyTable();
        for (int b = 0; b < 3; ++b) f.Process();
        EXPECT_GE(f.Comb().delay.value, 1.0) << text;
        EXPECT_LE(f.Comb().delay.value, f.Comb().GetLength() - 2) << text;
    }
}

TEST(Flanger, AFlangerOrPhaserFedByItsOwnOutletStaysFinite) {
    // Once the source is gone the inlet reads the outlet's own previous block.
    auto run = [](auto& rig) {
        rig.Feed(0, Noise(60 * N, 0.9));
        rig.context.Connect(&rig.proc, 0, &rig.proc, 0);
        rig.Render(30);
        rig.Unfeed(0);
        ASSERT_EQ(&rig.proc.InletSignal(0), &rig.proc.OutletSignal(0));
        rig.Render(300);
        EXPECT_EQ(FirstBadSample(rig.Out(), 100.0f), -1);
    };
    Rig<SWFlanger> f;
    run(f);
    Rig<SWPhaser> p;
    run(p);
}

TEST(Flanger, ProcessAllocatesNothing) {
    Rig<SWFlanger> f;
    f.Feed(0, Noise(20 * N));
    EXPECT_EQ(f.AllocationsWhileRendering(10), 0);
    Rig<SWPhaser> p;
    p.Feed(0, Noise(20 * N));
    EXPECT_EQ(p.AllocationsWhileRendering(10), 0);
}
