/*
 * Checks the blocks built on delay memory (comb, allpass, delay line) and two helpers, a voice
 * pool and a closed spline path. The filter tests push a signal through in blocks of N and compare
 * the output with the delayed input or with a formula; delay and gain are ramps that take their
 * first target at once and glide to later ones. The delay line is written a block at a time and
 * then read at delays given in seconds. Several tests feed NaN, infinite or oversized values and
 * require finite results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/signal/MGAllpass.h"
#include "core/signal/MGComb.h"
#include "core/signal/MGDelayLine.h"
#include "core/signal/MGTrigSplinePath.h"
#include "core/signal/MGVoiceAllocator.h"
#include "tests/core/AllocCounter.h"

namespace {

constexpr unsigned N = MGBlockSize;

std::vector<float> Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

// Runs a whole signal through a filter block by block.
template <class F>
std::vector<float> Blocks(const std::vector<float>& x, F&& process) {
    std::vector<float> y(x.size());
    MGSignal in, out;
    // Only whole blocks are processed; a shorter tail would stay 0 in the result, so callers pass
    // multiples of N.
    for (size_t b = 0; b + N <= x.size(); b += N) {
        std::copy_n(&x[b], N, in.Data());
        process(in, out);
        std::copy_n(out.Data(), N, &y[b]);
    }
    return y;
}

// The first blocks of a filter's answer to a unit impulse.
template <class Filter>
std::vector<float> ImpulseResponse(Filter& f, double delay, double gain, size_t blocks) {
    // The filter must be newly made: its first targets apply at once, whereas later ones would
    // ramp over the first block and blur the response.
    f.delay.SetTarget(delay);
    f.gain.SetTarget(gain);
    std::vector<float> x(blocks * N, 0.0f);
    x[0] = 1.0f;
    return Blocks(x, [&](const MGSignal& in, MGSignal& out) { f.Process(in, out); });
}

}  // namespace

TEST(MGComb, LengthIsWholeBlocksPlusOne) {
    // 0.06 s is 2646 samples, or 10 whole blocks; one more makes 11 x 256 = 2816. Zero, negative
    // and NaN times leave just the extra block.
    EXPECT_EQ(MGComb(0.06).GetLength(), 2816);
    EXPECT_EQ(MGAllpass(1.0).GetLength(), 44032 + 256);
    EXPECT_EQ(MGComb(0.0).GetLength(), 256);
    EXPECT_EQ(MGComb(-3.0).GetLength(), 256);
    EXPECT_EQ(MGComb(std::numeric_limits<double>::quiet_NaN()).GetLength(), 256);
    MGComb c(0.06);
    EXPECT_EQ(c.frequency, 440.0);
    EXPECT_EQ(c.delay.count, -1);
    EXPECT_NEAR(MGSampleRate / 110.0, 400.9, 0.01) << "a 110 Hz tuning";
}

TEST(MGComb, AWholeDelayReturnsTheSampleWrittenThatLongAgoAcrossTheWrap) {
    // No feedback: the output is the input d samples earlier, through many wraps of the buffer.
    const std::vector<float> x = Noise(40 * N, 1);
    // The delays reach from one sample, where most reads fall in the block being written, to 2815,
    // one less than the buffer length.
    for (double d : {1.0, 37.0, 300.0, 2815.0}) {
        MGComb c(0.06);
        c.delay.SetTarget(d);
        c.gain.SetTarget(0.0);
        const auto y = Blocks(x, [&](const MGSignal& in, MGSignal& out) { c.Process(in, out); });
        const size_t k = size_t(d);
        for (size_t n = k; n < x.size(); ++n) ASSERT_NEAR(y[n], x[n - k], 1e-6f) << "d " << d << " at " << n;
        for (size_t n = 0; n < k; ++n) ASSERT_EQ(y[n], 0.0f);
    }
}

TEST(MGComb, AFractionalDelayInterpolatesAndFeedbackRecirculates) {
    MGComb c(0.06);
    const auto y = ImpulseResponse(c, 100.25, 0.5, 12);
    // A delay of 100.25 splits the impulse between two neighbours: 0.75 arrives after 100 samples
    // and 0.25 after 101.
    EXPECT_FLOAT_EQ(y[100], 0.75f);
    EXPECT_FLOAT_EQ(y[101], 0.25f);
    EXPECT_EQ(y[99], 0.0f);
    // The echo is written back at gain x y and comes round again, smeared once more.
    EXPECT_FLOAT_EQ(y[200], 0.5f * 0.75f * 0.75f);
    EXPECT_FLOAT_EQ(y[201], 0.5f * (0.75f * 0.25f + 0.25f * 0.75f));

    MGSignal in(0.0f), acc(1.0f);
    MGComb d(0.06);
    d.delay.SetTarget(10.0);
    d.gain.SetTarget(0.0);
    in[0] = 2.0f;
    d.ProcessAdd(in, acc, 0.5f);
    EXPECT_EQ(acc[10], 2.0f);
    EXPECT_EQ(acc[11], 1.0f);
}

TEST(MGComb, RampsReachANewDelayOverOneBlock) {
    MGComb c(0.06);
    c.delay.SetTarget(100.0);
    c.gain.SetTarget(0.0);
    MGSignal in, out;
    c.Process(in, out);
    c.delay.SetTarget(200.0);
    // The first target was taken at once, so only this second one starts a ramp, and one block of
    // 256 samples uses it up.
    EXPECT_EQ(c.delay.count, 256);
    c.Process(in, out);
    EXPECT_EQ(c.delay.count, 0);
    EXPECT_DOUBLE_EQ(c.delay.value, 200.0);

    MGComb b(0.06);
    b.ProcessBlockRate(in, out);
    EXPECT_EQ(b.delay.count, -1) << "a ramp never set stays never set";
    b.delay.SetTarget(50.0);
    b.delay.SetTarget(60.0);
    // The block-rate version takes the whole ramp in one go, so the count drops from 256 to 0 and
    // the value lands on 60 after a single call.
    b.ProcessBlockRate(in, out);
    EXPECT_EQ(b.delay.count, 0);
    EXPECT_DOUBLE_EQ(b.delay.value, 60.0);
}

TEST(MGComb, ABlockRateDelayMatchesThePerSampleOneWhenSteady) {
    const std::vector<float> x = Noise(20 * N, 2);
    MGComb a(0.06), b(0.06);
    for (MGComb* c : {&a, &b}) {
        c->delay.SetTarget(333.5);
        c->gain.SetTarget(0.7);
    }
    const auto ya = Blocks(x, [&](const MGSignal& in, MGSignal& out) { a.Process(in, out); });
    const auto yb = Blocks(x, [&](const MGSignal& in, MGSignal& out) { b.ProcessBlockRate(in, out); });
    // With delay and gain settled both versions must do the same arithmetic, so the match is exact
    // rather than within a tolerance.
    for (size_t n = 0; n < x.size(); ++n) ASSERT_EQ(ya[n], yb[n]) << n;
}

TEST(MGComb, DelaysOutsideTheBufferStayInside) {
    const std::vector<float> x = Noise(30 * N, 3);
    // With a gain of 0.5 and input within -1 to 1 the feedback cannot grow without limit, so a
    // non-finite output would point to a bad read position or weight.
    for (double d : {-5.0, 0.0, 0.5, 2815.5, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
        MGComb c(0.06);
        MGAllpass p(0.06);
        c.delay.SetTarget(d);
        c.gain.SetTarget(0.5);
        p.delay.SetTarget(d);
        p.gain.SetTarget(0.5);
        const auto yc = Blocks(x, [&](const MGSignal& in, MGSignal& out) { c.Process(in, out); });
        const auto yp = Blocks(x, [&](const MGSignal& in, MGSignal& out) { p.ProcessBlockRate(in, out); });
        for (size_t n = 0; n < x.size(); ++n) ASSERT_TRUE(std::isfinite(yc[n]) && std::isfinite(yp[n])) << d;
    }
}

TEST(MGAllpass, FollowsItsFormula) {
    // Output y (1 - g^2) - in, written back y g + in: an impulse gives -1, then 0.75, 0.375, ...
    MGAllpass p(0.06);
    const auto y = ImpulseResponse(p, 10.0, 0.5, 2);
    EXPECT_EQ(y[0], -1.0f);
    // The impulse was stored as 1, so ten samples later y = 1 gives 1 - 0.25 = 0.75 and 0.5 is
    // written back. That in turn gives 0.5 x 0.75 = 0.375 at sample 20.
    EXPECT_EQ(y[10], 0.75f);
    EXPECT_EQ(y[20], 0.375f);
    EXPECT_EQ(y[30], 0.1875f);
    EXPECT_EQ(y[15], 0.0f);

    MGAllpass q(0.06);
    q.delay.SetTarget(10.0);
    q.gain.SetTarget(0.5);
    MGSignal in, acc(1.0f);
    in[0] = 1.0f;
    q.ProcessAdd(in, acc);
    EXPECT_EQ(acc[0], 0.0f);
    EXPECT_EQ(acc[10], 1.75f);
}

TEST(MGDelayLine, LengthIsWholeBlocksPlusTwo) {
    // 2.1 s is 92610 samples, or 361 whole blocks; two more make 363 x 256 = 92928.
    EXPECT_EQ(MGDelayLine(2.1).GetLength(), 92928);
    EXPECT_EQ(MGDelayLine(0.0).GetLength(), 512);
    EXPECT_EQ(MGDelayLine(-1.0).GetLength(), 512);
}

TEST(MGDelayLine, ATapReadsTheBlockWrittenThatLongAgo) {
    const std::vector<float> x = Noise(30 * N, 4);
    MGDelayLine line(0.05);  // 2304 samples, so the reads wrap several times
    MGSignal in, out;
    for (size_t b = 0; b + N <= x.size(); b += N) {
        std::copy_n(&x[b], N, in.Data());
        line.Write(in);
        for (int d : {256, 300, 1000, 2300}) {
            line.ReadTap(out, d / MGSampleRate);
            for (unsigned i = 0; i < N; ++i) {
                // Delays count back from the end of the block just written, so 256 returns that
                // block itself, and Write has to come before the reads. After the first block a
                // delay of 300 starts at t = -44, so its first 44 samples are the silence from
                // before the signal.
                const long t = long(b + N) - d + long(i);
                ASSERT_NEAR(out[i], t >= 0 ? x[size_t(t)] : 0.0f, 1e-5f) << "delay " << d << " block " << b / N;
            }
        }
    }
    EXPECT_EQ(line.Data()[line.GetLength()], line.Data()[0]) << "the guard copies the first sample";
}

TEST(MGDelayLine, ReadsBeyondTheLineWrap) {
    MGDelayLine line(0.05);
    MGSignal in, a, b;
    for (int k = 0; k < 9; ++k) {
        // In a rising ramp neighbouring samples differ by 1, so a read that is off by even a
        // fraction of a sample shows up in the value.
        for (unsigned i = 0; i < N; ++i) in[i] = float(k * N + i);
        line.Write(in);
    }
    const double len = line.GetLength() / MGSampleRate;
    line.ReadTap(a, 300 / MGSampleRate);
    line.ReadTap(b, 300 / MGSampleRate + 3 * len);
    for (unsigned i = 0; i < N; ++i) ASSERT_NEAR(a[i], b[i], 1e-2f);
    for (double d : {-0.3, 1e12, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        line.ReadTap(b, d);
        // ReadAtRate changes the delay it is given, so it gets a copy.
        double delay = d;
        line.ReadAtRate(b, delay, 1.0);
        for (unsigned i = 0; i < N; ++i) ASSERT_TRUE(std::isfinite(b[i])) << d;
    }
}

// One sample at a time, a delay of any size costs a few operations and stays in bounds.
TEST(MGDelayLine, ASingleReadWrapsArithmetically) {
    MGDelayLine line(0.05);
    MGSignal in, tap;
    for (int k = 0; k < 12; ++k) {
        for (unsigned i = 0; i < N; ++i) in[i] = float(k * N + i);
        line.Write(in);
    }
    const double len = line.GetLength() / MGSampleRate;
    line.ReadTap(tap, 700.25 / MGSampleRate);
    EXPECT_EQ(line.ReadAt(700.25 / MGSampleRate), tap[0]);
    // The tolerance of 0.5 allows for rounding in the huge delay but still catches a slip of one
    // whole sample.
    EXPECT_NEAR(line.ReadAt(700.25 / MGSampleRate + 1e6 * len), tap[0], 0.5f) << "a million laps round";
    const double inf = std::numeric_limits<double>::infinity();
    for (double d : {1e300, -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN(), -0.01})
        EXPECT_TRUE(std::isfinite(line.ReadAt(d))) << d;
}

TEST(MGDelayLine, AMovingHeadCarriesTheCallersDelay) {
    MGDelayLine line(1.0);
    MGSignal in, out, tap;
    for (int k = 0; k < 40; ++k) {
        for (unsigned i = 0; i < N; ++i) in[i] = std::sin(0.01f * float(k * N + i));
        line.Write(in);
    }
    double delay = 0.1;
    line.ReadAtRate(out, delay, 1.0);
    line.ReadTap(tap, 0.1);
    EXPECT_EQ(delay, 0.1);
    for (unsigned i = 0; i < N; ++i) ASSERT_NEAR(out[i], tap[i], 1e-3f);

    line.ReadAtRate(out, delay, 2.0);
    // Over a block the delay changes by (1 - rate) x N samples: rate 2 catches up by 256 samples,
    // rate 0.5 falls behind by 128, and rate 1 leaves it alone.
    EXPECT_DOUBLE_EQ(delay, 0.1 - N / MGSampleRate);
    line.ReadAtRate(out, delay, 0.5);
    EXPECT_DOUBLE_EQ(delay, 0.1 - N / MGSampleRate + 0.5 * N / MGSampleRate);
    for (double rate : {-3.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
        double d = 0.2;
        line.ReadAtRate(out, d, rate);
        for (unsigned i = 0; i < N; ++i) ASSERT_TRUE(std::isfinite(out[i])) << rate;
    }
}

TEST(MGVoiceAllocator, AFixedPoolWithAFreeStackAndAnActiveList) {
    struct Voice {
        char name;
        bool finished = false;
    };
    Voice v[3] = {{'a'}, {'b'}, {'c'}};
    MGVoiceAllocator<Voice> pool(v, 3);
    Voice* first = pool.Allocate();
    // The pool hands out pointers into the caller's array, which must outlive it. The cursor is
    // the index of the last active voice, so it is one less than the active count.
    EXPECT_EQ(first, &v[2]) << "the top of the free stack";
    EXPECT_EQ(pool.GetCursor(), 0);
    pool.Allocate();
    pool.Allocate();
    EXPECT_EQ(pool.GetCursor(), 2);
    EXPECT_EQ(pool.Allocate(), nullptr) << "all three are active";

    // The first voice finishes: the last takes its slot and is rendered in the same walk.
    pool.GetActive(0)->finished = true;
    std::string order;
    pool.Walk([&](Voice& voice) {
        order += voice.name;
        return !voice.finished;
    });
    // The active list was c, b, a. When c finishes, a moves into slot 0 and is visited there
    // before b; a walk that stepped on after a release would skip it.
    EXPECT_EQ(order, "cab");
    EXPECT_EQ(pool.GetActiveCount(), 2);
    EXPECT_EQ(pool.Allocate(), &v[2]) << "the released voice is free again";

    pool.ReleaseAll();
    EXPECT_EQ(pool.GetActiveCount(), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(MGTrigSplinePath, VisitsItsPointsInOrder) {
    MGTrigSplinePath path(300);
    EXPECT_EQ(path.GetPeriod(), 1);
    EXPECT_NEAR(path.Basis(0, 1024), 0.0f, 1e-6f);
    // At phase 1024 only the second of the four weights counts, which is what makes the curve pass
    // through its points.
    EXPECT_NEAR(path.Basis(1, 1024), 1.0f, 1e-6f);
    EXPECT_NEAR(path.Basis(2, 1024), 0.0f, 1e-6f);
    EXPECT_NEAR(path.Basis(3, 1024), 0.0f, 1e-6f);

    ASSERT_TRUE(path.SetPoints("0,0.5,-0.5,-0.2,0.5,-0.2"));
    EXPECT_EQ(path.GetSampleCount(), 300);
    // Position 0 is P[n-2], then P[n-1], P[0].
    const struct {
        double pos;
        // Three points over 300 samples lie 100 samples apart. Position -2/3 wraps to 1/3, and NaN
        // is read as position 0.
        float x, y;
    } cases[] = {{0.0, -0.5f, -0.2f}, {1.0 / 3, 0.5f, -0.2f}, {2.0 / 3, 0.0f, 0.5f}, {1.0, -0.5f, -0.2f},
                 {-2.0 / 3, 0.5f, -0.2f}, {std::numeric_limits<double>::quiet_NaN(), -0.5f, -0.2f}};
    for (const auto& c : cases) {
        const auto p = path.Evaluate(c.pos);
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.pos;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << c.pos;
    }
    EXPECT_EQ(path.XSamples()[300], path.XSamples()[0]);
    const auto p = path.Evaluate(std::nextafter(1.0, 0.0));  // rounds up to the end: the start
    EXPECT_NEAR(p.x, -0.5f, 1e-3f);
}

TEST(MGTrigSplinePath, CentreRotationAndScale) {
    MGTrigSplinePath path(300);
    ASSERT_TRUE(path.SetPoints("0,0.5,-0.5,-0.2,0.5,-0.2"));
    path.SetRotation(3.1415926 / 2);
    path.SetScale(2.0);
    path.SetCenter(1.0f, 0.0f);
    // The quarter turn gives (0.2, -0.5), doubling gives (0.4, -1) and the centre is added last.
    // Adding it before the scale would give 2.4 for x.
    const auto p = path.Evaluate(0.0);  // (-0.5, -0.2) turned a quarter, doubled, moved right by 1
    EXPECT_NEAR(p.x, 1.4f, 1e-5f);
    EXPECT_NEAR(p.y, -1.0f, 1e-5f);

    MGTrigSplinePath axis(300);
    ASSERT_TRUE(axis.SetPoints("0.5,0.5, 0,0.6, -0.5,0.5"));  // position 0 is (0, 0.6), on the y axis
    const auto q = axis.Evaluate(0.0);
    EXPECT_EQ(q.x, 0.0f) << "tiny results snap to 0";
    EXPECT_NEAR(q.y, 0.6f, 1e-6f);
}

TEST(MGTrigSplinePath, BadPointTextsKeepThePreviousPath) {
    MGTrigSplinePath path(300);
    ASSERT_TRUE(path.SetPoints(" 0, 0.5 ,-0.5,-0.2, +0.5,-2e-1"));
    const auto before = path.Evaluate(0.25);
    // At least three complete pairs are needed, in plain decimal and separated by single commas.
    // 1e39 is refused because it does not fit in a float.
    const char* bad[] = {"", "1,2", "1,2,3,4", "1,2,3,4,5", "1,2,3,4,5,x", "1,2,3,4,5,nan", "1,2,3,4,5,1e39", "1,2,3,4,5,6,",
                         "1;2;3;4;5;6", "1,2,,3,4,5,6", "0x1,2,3,4,5,6"};
    for (const char* text : bad) {
        EXPECT_FALSE(path.SetPoints(text)) << text;
        const auto now = path.Evaluate(0.25);
        EXPECT_EQ(now.x, before.x) << text;
        EXPECT_EQ(now.y, before.y) << text;
    }

    std::string many;  // past a hundred points the rest are ignored
    for (int i = 0; i < 120; ++i) many += (i ? "," : "") + std::to_string(i % 7) + ",1";
    MGTrigSplinePath big(1000);
    EXPECT_TRUE(big.SetPoints(many));
    EXPECT_EQ(big.GetSampleCount(), 1000);
    MGTrigSplinePath coarse(2);
    EXPECT_FALSE(coarse.SetPoints("0,0.5,-0.5,-0.2,0.5,-0.2")) << "more points than samples";

    // IsPointText judges the text alone. SetPoints can still refuse a text that passes here when
    // the path has fewer samples than points, as the coarse one does.
    for (const char* text : bad) EXPECT_FALSE(MGTrigSplinePath::IsPointText(text)) << text;
    EXPECT_TRUE(MGTrigSplinePath::IsPointText(many));
    EXPECT_TRUE(MGTrigSplinePath::IsPointText("0,0.5, -0.5,-0.2, 0.5,-0.2"));
}

// The spatialiser sets its path on the audio thread.
TEST(MGTrigSplinePath, SettingPointsAllocatesNothing) {
    MGTrigSplinePath path(2048);
    std::string many;
    for (int i = 0; i < 150; ++i) many += (i ? "," : "") + std::to_string(i % 5) + ".5,-0.25";
    // Counting starts once the path and the long string exist, so their own allocations stay out
    // of it. A full set, an overlong one and a refused one are tried, since none of these outcomes
    // may allocate.
    AllocCounter count;
    EXPECT_TRUE(path.SetPoints("0,0.5, -0.5,-0.2, 0.5,-0.2"));
    EXPECT_TRUE(path.SetPoints(many));
    EXPECT_FALSE(path.SetPoints("1,2,3"));
    EXPECT_EQ(count.Allocations(), 0);
}
