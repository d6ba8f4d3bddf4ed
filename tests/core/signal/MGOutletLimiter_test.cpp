/*
 * Drives a gain limiter with constant, sine and non-finite blocks and checks both the samples that
 * come out and the state, gain and counter it keeps. Process runs the level stage alone from one
 * block into another, while Apply works in place and adds DC blocking and dither. Gain and state
 * carry over from block to block, so the tests that feed loud and then quiet blocks depend on the
 * order of their calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/signal/MGOutletLimiter.h"

namespace {

using Limiter = MGDynSigContext::OutletLimiter;

// Runs blocks of a constant through the level limiter alone and collects the output.
void Feed(Limiter& l, float level, int blocks, std::vector<float>& out) {
    // One input block serves all rounds, and the limiter comes in by reference, so a second Feed
    // goes on from the gain the first one left.
    MGSignal in(level), o;
    for (int b = 0; b < blocks; ++b) {
        l.Process(in, o);
        out.insert(out.end(), o.Data(), o.Data() + MGBlockSize);
    }
}

}  // namespace

TEST(OutletLimiter, TheGraphsLimiterHasItsLevels) {
    Limiter l(nullptr, 3);
    EXPECT_EQ(l.threshold, 1.0f);
    EXPECT_EQ(l.clipLevel, 2.0f);
    EXPECT_EQ(l.attackLength, 2205);
    EXPECT_EQ(l.holdLength, 0);
    EXPECT_EQ(l.releaseLength, 2205);
    EXPECT_EQ(l.state, Limiter::Idle);
    EXPECT_EQ(l.gain, 1.0f);
    EXPECT_EQ(l.outletIndex, 3);
    // The offset is minus half the scale: 6.103515625e-8 / 2 = 3.0517578125e-8.
    EXPECT_EQ(l.dither.offset, -3.0517578125e-8);
    EXPECT_EQ(l.dither.scale, 6.103515625e-8);
    EXPECT_EQ(l.dither.seed & 0xffffu, 0u) << "seeded from the time, in the upper half";
}

TEST(OutletLimiter, AQuietSignalOnlyGetsDitherAndDCBlocking) {
    Limiter l(nullptr, 0);
    MGSignal s, expect;
    // The peak is at most 0.9 + 0.05 = 0.95, below the threshold of 1, so the level stage has no
    // reason to leave Idle.
    for (unsigned i = 0; i < MGBlockSize; ++i) s[i] = 0.9f * std::sin(0.05f * float(i)) + 0.05f;
    MGDCBlocker dc;
    dc.Process(s, expect);

    l.dither.offset = 0.0;  // without dither the result is the DC blocker's, bit for bit
    l.dither.scale = 0.0;
    MGSignal quiet(s);
    l.Apply(quiet);
    for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_EQ(quiet[i], expect[i]) << i;
    EXPECT_EQ(l.state, Limiter::Idle);
    EXPECT_EQ(l.gain, 1.0f);

    Limiter d(nullptr, 0);  // with it, every sample moves by less than the dither's half range
    MGSignal zero;
    d.Apply(zero);
    // The bound works out at 6.12e-8, just above the dither's scale of 6.1035e-8.
    for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_LE(std::fabs(zero[i]), 3.06e-8f * 2) << i;
}

TEST(OutletLimiter, ALoudSignalIsClippedThenRampedDownToTheThreshold) {
    Limiter l(nullptr, 0);
    std::vector<float> out;
    Feed(l, 4.0f, 10, out);
    EXPECT_EQ(out[0], 2.0f) << "a sudden peak passes at the clip level";
    EXPECT_EQ(l.state, Limiter::Attack);
    // Reads up to out[2205] without a size check, so the ten blocks have to give at least 2206
    // samples.
    for (size_t i = 1; i <= 2205; ++i) ASSERT_LE(out[i], out[i - 1]) << i;
    // From there on rounding may start a fresh attack now and then; the level stays at 1.
    for (size_t i = 2205; i < out.size(); ++i) ASSERT_NEAR(out[i], 1.0f, 2e-3f) << i;
    // The gain settles at threshold / level = 1 / 4.
    EXPECT_NEAR(l.gain, 0.25f, 1e-3f);
}

TEST(OutletLimiter, AfterTheAttackTheGainReturnsToUnityAndTheLimiterGoesIdle) {
    Limiter l(nullptr, 0);
    std::vector<float> loud, out;
    Feed(l, 4.0f, 10, loud);
    Feed(l, 0.5f, 30, out);
    // The running attack finishes, the hold is empty, then one release ramp of 2205 samples.
    size_t rise = 0;
    while (rise + 1 < out.size() && !(out[rise + 1] > out[rise] + 1e-6f)) ++rise;
    // Here rise is the last sample before the output climbs. A gain going from about 0.25 to 1
    // lifts the 0.5 input from 0.125 to 0.5, roughly 1.7e-4 a sample, far above the 1e-6 step
    // looked for. The ramp counts as ended at 0.49995.
    size_t top = rise;
    while (top < out.size() && out[top] < 0.5f * (1.0f - 1e-4f)) ++top;
    EXPECT_NEAR(double(top - rise), 2205.0, 2.0);
    for (size_t i = rise + 2; i < top; ++i)
        ASSERT_NEAR(out[i] - out[i - 1], out[rise + 2] - out[rise + 1], 1e-6f) << "a straight ramp, at " << i;
    EXPECT_EQ(l.state, Limiter::Idle);
    EXPECT_NEAR(l.gain, 1.0f, 1e-4f);
    EXPECT_EQ(l.counter, 0) << "an idle limiter's counter rests at 0";
    std::vector<float> more;
    Feed(l, 0.5f, 100, more);
    EXPECT_EQ(l.counter, 0);
}

TEST(OutletLimiter, ANewPeakDuringTheReleaseStartsAnotherAttackFromTheCurrentGain) {
    Limiter l(nullptr, 0);
    std::vector<float> out;
    Feed(l, 4.0f, 10, out);
    Feed(l, 0.5f, 12, out);
    // An assertion that stops the test, since the peak below has to arrive while the gain is still
    // on its way up.
    ASSERT_EQ(l.state, Limiter::Release);
    const float g = l.gain;
    std::vector<float> peak;
    Feed(l, 8.0f, 1, peak);
    EXPECT_EQ(l.state, Limiter::Attack);
    // With g above 0.25 the product 8 * g exceeds 2, and then the clip level decides the first
    // sample.
    EXPECT_NEAR(peak[0], std::min(8.0f * g, 2.0f), 1e-3f);
    EXPECT_LT(l.gain, g);
}

TEST(OutletLimiter, NonFiniteSamplesAreClearedBeforeTheyCanCirculate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        Limiter l(nullptr, 0);
        MGSignal s(0.25f);
        s[7] = bad;
        l.Apply(s);
        for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_TRUE(std::isfinite(s[i])) << bad << " at " << i;
        // These two values feed the next block, so a NaN left in them would spoil the samples that
        // follow, which the second Apply checks.
        EXPECT_TRUE(std::isfinite(l.dcBlocker.x1) && std::isfinite(l.dcBlocker.y1));
        EXPECT_EQ(l.state, Limiter::Idle) << "an infinite peak does not pull the gain down";
        MGSignal next(0.25f);
        l.Apply(next);
        for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_TRUE(std::isfinite(next[i]));
    }
}

TEST(OutletLimiter, OtherLevelsForUseInsideAProcessor) {
    Limiter l(0.95f, 1.5f, 2205, 2205);
    std::vector<float> out;
    Feed(l, 3.0f, 12, out);
    // The input of 3 is still above 1.5 at the first sample, so the clip level shows directly.
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(l.state, Limiter::Attack);
    EXPECT_LT(out.back(), 1.5f);
    EXPECT_EQ(l.sourcePipe, nullptr);
}
