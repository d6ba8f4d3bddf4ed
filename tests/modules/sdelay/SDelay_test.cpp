#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "modules/sdelay/SWSDelay.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

namespace {

// The equal-power gains at a mix of 1 (the formula's own figures).
constexpr double kWetFull = 0.999849;
constexpr double kDryFull = -3.836e-6;

struct Echo {
    size_t at;
    double left;
    double right;
};

// Every sample of both outlets is one of the echoes or (all but) silent.
void ExpectEchoes(const Rig<SWSDelay>& rig, const std::vector<Echo>& echoes) {
    const Track& l = rig.Out(0);
    const Track& r = rig.Out(1);
    size_t e = 0;
    for (size_t n = 0; n < l.size(); ++n) {
        double wantL = 0.0, wantR = 0.0;
        if (e < echoes.size() && echoes[e].at == n) {
            wantL = echoes[e].left;
            wantR = echoes[e].right;
            ++e;
        }
        ASSERT_NEAR(l[n], wantL, 1e-5) << "left at " << n;
        ASSERT_NEAR(r[n], wantR, 1e-5) << "right at " << n;
    }
    EXPECT_EQ(e, echoes.size()) << "echoes beyond the render";
}

size_t Blocks(double seconds) { return size_t(seconds * kRate) / N + 1; }

}  // namespace

TEST(SDelay, PropertyTableInDocumentOrder) {
    SWSDelay d;
    ExpectTable(d, {"DelayUnits", "LeftDelay", "RightDelay", "Feedback", "WetDryMix"}, "{ 0, 200, 200, 0.3, 1 }", 2,
                2);
    EXPECT_EQ(d.GetPropertyTable().GetInfo(1).minimum, 1);
    EXPECT_EQ(d.GetPropertyTable().GetInfo(1).maximum, 2000);
}

TEST(SDelay, OneInputFeedsBothLinesAndTheRightOutputComesBack) {
    // 200 ms is 8820 samples; each round trip through the right line is 0.3 of the last.
    Rig<SWSDelay> rig;
    rig.Feed(0, Impulse());
    rig.Render(Blocks(0.7));
    ExpectEchoes(rig, {{0, kDryFull, kDryFull},
                       {8820, kWetFull, kWetFull},
                       {17640, 0.3 * kWetFull, 0.3 * kWetFull},
                       {26460, 0.09 * kWetFull, 0.09 * kWetFull}});
}

TEST(SDelay, EachSideHasItsOwnTimeAndOnlyTheRightFeedsBack) {
    Rig<SWSDelay> rig;
    rig.Read("{ 0, 100, 300, 0.5, 1 }");
    rig.Feed(0, Impulse());
    rig.Render(Blocks(0.7));
    // The right tap (13230) goes back into both lines: 100 ms later on the left, 300 ms
    // later on the right.
    ExpectEchoes(rig, {{0, kDryFull, kDryFull},
                       {4410, kWetFull, 0},
                       {13230, 0, kWetFull},
                       {17640, 0.5 * kWetFull, 0},
                       {26460, 0, 0.5 * kWetFull},
                       {30870, 0.25 * kWetFull, 0}});
}

TEST(SDelay, TwoInputsCrossOverIntoTheLines) {
    // The first input goes into the right line, the second into the left one.
    Rig<SWSDelay> rig;
    rig.Feed(0, Impulse());
    rig.Feed(1, Impulse(10, 0.5f));
    rig.Render(Blocks(0.45));
    ExpectEchoes(rig, {{0, kDryFull, 0},
                       {10, 0, 0.5 * kDryFull},
                       {8820, 0, kWetFull},
                       {8830, 0.5 * kWetFull, 0},
                       {17640, 0.3 * kWetFull, 0.3 * kWetFull}});
}

TEST(SDelay, SemiquaverTimesFollowTheTempo) {
    Rig<SWSDelay> rig;
    rig.Read("{ 1, 4, 2, 0, 1 }");
    // At 120 beats a minute a semiquaver is 125 ms: 4 read 500 ms back, 2 read 250 ms.
    EXPECT_DOUBLE_EQ(rig.proc.SemiquaverMs(), 125.0);
    rig.Feed(0, Impulse());
    rig.Render(Blocks(0.6));
    ExpectEchoes(rig, {{0, kDryFull, kDryFull}, {11025, 0, kWetFull}, {22050, kWetFull, 0}});
    // Doubling the tempo halves the times from the next block on.
    rig.context.SetTempo(240.0);
    EXPECT_DOUBLE_EQ(rig.proc.TapMs(4), 250.0);
}

// A stored value is held within its range, 1 .. 2000, in either unit.
TEST(SDelay, StoredTimesAreReadWithinTwentyMillisecondsAndTwoSeconds) {
    struct Case {
        int units;
        int stored;
        double tempo;
        double ms;
    };
    const Case cases[] = {
        {0, 200, 120, 200},    {0, 5, 120, 20},        {0, 1, 120, 20},      {0, 3000, 120, 2000},
        {0, -7, 120, 20},      {0, INT_MAX, 120, 2000}, {0, INT_MIN, 120, 20}, {7, 300, 120, 300},
        {-1, 300, 120, 300},   {1, 4, 120, 500},        {1, 3, 100, 450},     {1, INT_MAX, 120, 2000},
        {1, INT_MIN, 120, 125}, {1, 1, 1, 2000},        {1, 1, 999, 20},      {1, 0, 120, 125},
    };
    for (const Case& c : cases) {
        SWSDelay d;
        MGDynSigContext context;
        context.SetTempo(c.tempo);
        d.SetContext(&context);
        d.delayUnits.SetValue(c.units);
        EXPECT_DOUBLE_EQ(d.TapMs(c.stored), c.ms) << c.units << " " << c.stored << " at " << c.tempo;
        d.SetContext(nullptr);
    }
}

TEST(SDelay, ChangesReachTheProcessorAtTheNextBlock) {
    // The impulse sits in the lines; a shorter time set after block 2 reads it back there.
    Rig<SWSDelay> rig;
    rig.Feed(0, Impulse());
    rig.Render(2);
    rig.proc.leftDelay.SetValue(100);
    rig.proc.feedback.SetValue(0.0);
    rig.Render(Blocks(0.3) - 2);
    ExpectEchoes(rig, {{0, kDryFull, kDryFull}, {4410, kWetFull, 0}, {8820, 0, kWetFull}});

    auto setup = [](Rig<SWSDelay>& r) { r.Feed(0, Noise(60 * N, 0.5)); };
    EXPECT_EQ(BlockWhereChangeIsHeard<SWSDelay>(setup, [](SWSDelay& p) { p.wetDryMix.SetValue(0.3); }, 5, 10), 5);
    EXPECT_EQ(BlockWhereChangeIsHeard<SWSDelay>(setup, [](SWSDelay& p) { p.delayUnits.SetValue(1); }, 40, 45), 40);
    // Feedback changes what goes into the line; the right line gives it back 200 ms on.
    EXPECT_EQ(BlockWhereChangeIsHeard<SWSDelay>(setup, [](SWSDelay& p) { p.feedback.SetValue(0.8); }, 40, 80, 1),
              40 + 8820 / N);
}

TEST(SDelay, HostileDocumentValuesRenderFiniteSound) {
    const std::string int_max = std::to_string(INT_MAX), int_min = std::to_string(INT_MIN);
    const std::vector<std::string> texts = {
        "{ 0, 200, 200, 5, 1 }",     "{ 0, 20, 20, -5, 0.5 }",    "{ 0, 20, 20, 1e308, 0.5 }",
        "{ 0, 20, 20, -1e308, 1 }",  "{ 0, 200, 200, 1, 1e308 }", "{ 0, 200, 200, 1, -1e308 }",
        "{ 1, " + int_max + ", " + int_min + ", 0.9, 0.5 }", "{ 9, " + int_min + ", " + int_max + ", 0.9, 0.5 }",
        "{ -4, 0, -1, 1, 1e30 }"};
    for (const std::string& text : texts) {
        Rig<SWSDelay> rig;
        rig.Read(text);
        rig.Feed(0, Noise(400 * N, 0.9));
        rig.Render(400);
        // A feedback held at 1 keeps every echo: the level builds up, but slowly.
        EXPECT_EQ(FirstBadSample(rig.Out(0), 100.0f), -1) << text;
        EXPECT_EQ(FirstBadSample(rig.Out(1), 100.0f), -1) << text;
    }
}

TEST(SDelay, ADelayFedByItsOwnOutletStaysFinite) {
    // The left outlet feeds the second inlet, which reads the outlet's previous block.
    Rig<SWSDelay> rig;
    rig.Feed(0, Noise(400 * N, 0.9));
    rig.context.Connect(&rig.proc, 0, &rig.proc, 1);
    ASSERT_EQ(&rig.proc.InletSignal(1), &rig.proc.OutletSignal(0));
    rig.proc.feedback.SetValue(1.0);
    rig.Render(400);
    EXPECT_EQ(FirstBadSample(rig.Out(0), 100.0f), -1);
    EXPECT_EQ(FirstBadSample(rig.Out(1), 100.0f), -1);
}

TEST(SDelay, ProcessAllocatesNothing) {
    Rig<SWSDelay> rig;
    rig.Feed(0, Noise(20 * N));
    EXPECT_EQ(rig.AllocationsWhileRendering(10), 0);
    rig.Feed(1, Noise(20 * N));
    EXPECT_EQ(rig.AllocationsWhileRendering(10), 0);
}
