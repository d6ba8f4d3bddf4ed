/*
 * Checks the small signal blocks against values worked out by hand: table reading, oscillators,
 * noise, gain smoothing, ramps and mixing. Blocks that take an MGSignal handle 256 samples per
 * call; where a sample-wise call exists too, as for the noise and the phasor, both advance the
 * same state and must agree. That state carries over between calls, so the order of statements
 * within a test matters. Exact comparisons stand where the arithmetic has to match to the bit,
 * tolerances where rounding is allowed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGNoise.h"
#include "core/signal/MGOpt.h"
#include "core/signal/MGOscillator.h"
#include "core/signal/MGRotatingPhasor.h"
#include "core/signal/MGSmoothedGain.h"
#include "core/signal/MGTableLookup.h"
#include "core/signal/MGVInterp.h"
#include "core/signal/MGWetDryMix.h"
#include "tests/TempDir.h"
#include "tests/core/PinnedSecond.h"

TEST(MGOpt, InterpolatesAndTruncates) {
    std::vector<float> t;  // 0, 4, 8, ... 32 and nothing beyond the guard point
    for (int i = 0; i <= 8; ++i) t.push_back(4.0f * float(i));
    // Position 2.25 lies a quarter of the way from entry 2 (8) to entry 3 (12): 8 + 0.25 x 4 = 9.
    EXPECT_EQ(MGInterpLookup(t.data(), 2.25f), 9.0f);
    EXPECT_EQ(MGInterpLookup(t.data(), 3.0f), 12.0f);
    EXPECT_EQ(MGInterpLookup(t.data(), 8.0f), 32.0f) << "the guard point itself";
    EXPECT_EQ(MGTruncate(2.999f), 2);
    EXPECT_EQ(MGTruncate(0.0f), 0);
    EXPECT_EQ(MGTruncate(401.9f), 401);
}

TEST(MGDCBlocker, DecaysAConstantTowardsZero) {
    MGDCBlocker dc;
    EXPECT_FLOAT_EQ(dc.Tick(1.0f), 0.999827f);
    EXPECT_FLOAT_EQ(dc.Tick(1.0f), 0.999655f * 0.999827f);
    MGSignal s(1.0f);
    // The state left by the two ticks carries on. 200 blocks are 51200 samples, and 0.999655 to
    // that power is about 2e-8: far below the limit, yet still above 0.
    for (int b = 0; b < 200; ++b) dc.Process(s, s.Fill(1.0f));  // in place
    EXPECT_LT(std::fabs(s[255]), 1e-3f);
    EXPECT_GT(s[255], 0.0f);
}

TEST(MGNoise, FollowsTheCongruentialSequence) {
    MGNoise n(-1.0, 2.0);
    // A fixed seed makes the sequence predictable. A sample is taken from the seed as it stands,
    // which only then advances: bits 16 to 30 over 32768, times the scale, plus the offset. For
    // 0xd3dc167e those bits are 0x53dc = 21468, which gives about 0.31 here.
    n.seed = 0;
    MGSignal s;
    n.Fill(s);
    EXPECT_EQ(s[0], -1.0f) << "seed 0 gives the offset";
    EXPECT_EQ(s[1], -1.0f) << "the second seed, 12345, is below 2^16";
    EXPECT_EQ(s[2], float(21468.0 / 32768 * 2 - 1)) << "third seed 0xd3dc167e";
    EXPECT_EQ(s[3], float(9988.0 / 32768 * 2 - 1)) << "fourth seed 0xa70427df";

    MGNoise m(0.0, 1.0);
    m.seed = 0;
    EXPECT_EQ(m.Next(), 0.0);
    EXPECT_EQ(m.seed, 12345u);
    MGSignal one(1.0f);
    m.seed = 0xd3dc167eu;
    m.Add(one);
    EXPECT_FLOAT_EQ(one[0], 1.0f + 21468.0f / 32768.0f);
    {
        testkit::PinnedSecond calendar(-1);
        EXPECT_EQ(MGNoise::TimeSeed() & 0x8000ffffu, 0u);
    }
    {
        // Only 15 bits of the second are kept, so 0x12345 becomes 0x2345. The pin must be in force
        // before a default generator is built, since that takes its seed from the time.
        testkit::PinnedSecond pin(0x12345);
        EXPECT_EQ(MGNoise::TimeSeed(), 0x2345u << 16);
        EXPECT_EQ(MGNoise().seed, 0x2345u << 16);
    }

    // A block at a time gives the samples one at a time would, with any mapping.
    MGNoise blocks(-3.0517578125e-08, 6.103515625e-08), single(-3.0517578125e-08, 6.103515625e-08);
    MGNoise wide(0.25, -7.5), wideSingle(0.25, -7.5);
    blocks.seed = single.seed = 0x7fff0000u;
    wide.seed = wideSingle.seed = 0x12340000u;
    MGSignal b, w(0.5f), expected(0.5f);
    for (int k = 0; k < 5; ++k) {
        blocks.Fill(b);
        wide.Add(w);
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            ASSERT_EQ(b[i], float(single.Next())) << k << " " << i;
            // The sum is made in double and rounded to float once. Rounding the noise to float
            // first could change the last bit and break the exact match.
            expected[i] = float(expected[i] + wideSingle.Next());
            ASSERT_EQ(w[i], expected[i]) << k << " " << i;
        }
    }
    EXPECT_EQ(blocks.seed, single.seed);
    EXPECT_EQ(wide.seed, wideSingle.seed);
}

TEST(MGSmoothedGain, GlidesToItsTargetAndSnapsToZero) {
    MGSmoothedGain g;
    g.Setup(MGSmoothedGain::k5Hz);
    // The coefficients of a one-pole smoother: b follows from the angular frequency per sample,
    // and a = 1 - b makes the value settle at the target itself.
    const double k = 2.0 - std::cos(31.415926 / 44100.0);
    EXPECT_EQ(g.b, float(k - std::sqrt(k * k - 1.0)));
    EXPECT_EQ(g.a, 1.0f - g.b);
    EXPECT_EQ(g.value, 0.0f);

    g.SetTarget(1.0);
    MGSignal ones(1.0f), out;
    g.Apply(ones, out);
    EXPECT_EQ(out[0], g.a) << "value = a x 1 + b x 0";
    EXPECT_FLOAT_EQ(out[1], g.a + g.b * g.a);
    for (unsigned i = 1; i < MGBlockSize; ++i) ASSERT_GT(out[i], out[i - 1]);
    for (int b = 0; b < 400; ++b) g.ApplyInPlace(out.Fill(1.0f));
    EXPECT_NEAR(g.value, 1.0f, 1e-4f) << "single-precision rounding stalls it just short of 1";

    g.SetTarget(0.0);
    const float v0 = g.value;
    MGSignal acc(0.5f);
    g.ApplyAdd(ones, acc);
    // The gain moves one step before it is used, so with a target of 0 even the first sample is
    // already scaled by b x v0.
    EXPECT_EQ(acc[0], 0.5f + g.b * v0);
    int blocks = 0;
    while (g.value != 0.0f && blocks < 10000) {
        g.Apply(ones, out);
        ++blocks;
    }
    EXPECT_EQ(g.value, 0.0f) << "reached exactly 0 at a block end";
    EXPECT_GT(out[255], 0.0f) << "and only there";

    // Retuned on the way without losing its value.
    MGSmoothedGain slow;
    slow.Setup(MGSmoothedGain::k5Hz, MGSampleRate / MGBlockSize);
    slow.value = 0.5f;
    slow.SetTarget(1e-9);
    // Frequency 0 gives k = 1, hence b = 1 and a = 0: the target has no weight and the value
    // holds.
    slow.SetFrequency(0.0);
    EXPECT_EQ(slow.b, 1.0f);
    EXPECT_EQ(slow.a, 0.0f);
    EXPECT_EQ(slow.Step(), 0.5f) << "standing still";
    slow.SetFrequency(31.415926);
    // By now the starting 0.5 has died away and what remains is close to the target of 1e-9, tiny
    // but not 0.
    for (int i = 0; i < 2000; ++i) slow.Step();
    EXPECT_GT(slow.value, 0.0f) << "a single step never snaps to 0";
}

TEST(MGVInterp, TakesTheFirstValueAtOnceAndRampsLaterOnesOverOneBlock) {
    MGVInterp v;
    // A count of -1 marks a ramp that never had a target, 0 one that has settled.
    EXPECT_EQ(v.count, -1);
    MGSignal ones(1.0f), out;
    v.SetTarget(0.0);
    EXPECT_EQ(v.count, 0);
    v.Apply(ones, out);
    EXPECT_EQ(out[255], 0.0f);
    v.SetTarget(1.0);
    v.Apply(ones, out);
    // The ramp moves before each sample is used: the first gets 1/256 rather than 0, and the last
    // reaches the target exactly.
    for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_EQ(out[i], float(i + 1) / 256.0f) << i;
    v.Apply(ones, out);
    EXPECT_EQ(out[0], 1.0f);

    MGSignal acc(2.0f);
    v.SetTarget(0.5);
    v.ApplyAdd(ones, acc);
    EXPECT_FLOAT_EQ(acc[127], 2.0f + 1.0f - 0.5f * 128 / 256);
    EXPECT_FLOAT_EQ(acc[255], 2.5f);
}

TEST(MGWetDryMix, FollowsItsFormula) {
    // (cos a +- sin a) x 0.707 with a = m x 1.5708 - 0.785398: full scale is 0.707 x sqrt 2.
    MGWetDryMix mix;
    mix.SetMix(0.0);
    EXPECT_NEAR(mix.dry, 0.999849f, 1e-6f);
    EXPECT_NEAR(mix.wet, 0.0f, 1e-6f);
    mix.SetMix(0.5);
    EXPECT_NEAR(mix.wet, 0.707f, 1e-5f);
    EXPECT_NEAR(mix.dry, 0.707f, 1e-5f);
    mix.SetMix(1.0);
    EXPECT_NEAR(mix.wet, 0.999849f, 1e-6f);
    EXPECT_NEAR(mix.dry, 0.0f, 1e-5f);

    mix.wet = 0.25f;
    mix.dry = 0.5f;
    MGSignal in(2.0f), out(4.0f);
    // The output buffer comes in holding the wet signal and is overwritten with the mix: 2 x 0.5 +
    // 4 x 0.25 = 2.
    mix.Apply(in, out);
    EXPECT_EQ(out[9], 2.0f);
}

TEST(MGFunctionTable, Generators) {
    MGFunctionTable t(4);
    for (uint32_t i = 0; i <= 4; ++i) EXPECT_EQ(t[i], 0.0f);
    t.AddSine(1.0, 2.0, 90.0, 0.5);  // 2 cos, plus 0.5
    EXPECT_NEAR(t[0], 2.5f, 1e-6f);
    EXPECT_NEAR(t[1], 0.5f, 1e-6f);
    EXPECT_NEAR(t[2], -1.5f, 1e-6f);
    EXPECT_NEAR(t[3], 0.5f, 1e-6f);
    EXPECT_EQ(t[4], t[0]);

    t[0] = 1.0f;
    t[1] = -2.0f;
    t[2] = 0.5f;
    t[3] = 0.0f;
    // The largest magnitude is 2, so the factor is 0.5 / 2 = 0.25. The guard still held 2.5 from
    // the sine; it ends at 0.25 because it is copied from entry 0 again, not scaled.
    t.Normalize(0.5);
    EXPECT_EQ(t[0], 0.25f);
    EXPECT_EQ(t[1], -0.5f);
    EXPECT_EQ(t[2], 0.125f);
    EXPECT_EQ(t[4], 0.25f);
    t.SetGuardFromEnd();
    EXPECT_EQ(t[4], 0.0f);

    t.Clear();
    t.Normalize(1.0);
    for (uint32_t i = 0; i <= 4; ++i) EXPECT_EQ(t[i], 0.0f);

    MGFunctionTable pan(1024);
    pan.MakeEqualPowerCurve();
    EXPECT_NEAR(pan[0], 1.0f, 1e-6f);
    EXPECT_NEAR(pan[256], 1.2071f, 1e-4f);
    EXPECT_NEAR(pan[512], 1.0f, 1e-6f);
    EXPECT_NEAR(pan[1024], 0.0f, 1e-6f) << "the guard point is part of the curve";

    MGFunctionTable root(16);
    root.MakeSquareRootCurve();
    EXPECT_EQ(root[4], 0.5f);
    EXPECT_EQ(root[16], 1.0f);
}

TEST(MGFunctionTable, ReadsOneChannelOfRaw16BitFrames) {
    const testkit::TempDir dir;
    const std::string path = dir.Path("raw16");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        const unsigned char header[10] = {};
        std::fwrite(header, 1, 10, f);
        const int16_t frames[] = {1, -32768, 2, 16384, 3, -16384, 4, 8192};  // left, right
        std::fwrite(frames, 2, 8, f);
        const unsigned char half[3] = {5, 0, 0};  // a frame cut short
        std::fwrite(half, 1, 3, f);
        std::fclose(f);
    }
    MGFunctionTable t(6);
    t[6] = 7.0f;
    // The arguments after the path are first frame, channel, channel count and header bytes.
    // Starting at frame 1, the right channel holds 16384, -16384 and 8192, which over 32768 give
    // 0.5, -0.5 and 0.25; entries past the end of the data become 0.
    ASSERT_TRUE(t.ReadRaw16(path, 1, 1, 2, 10));
    EXPECT_EQ(t[0], 0.5f);
    EXPECT_EQ(t[1], -0.5f);
    EXPECT_EQ(t[2], 0.25f);
    EXPECT_EQ(t[3], 0.0f) << "the short last frame is not data";
    EXPECT_EQ(t[5], 0.0f);
    EXPECT_EQ(t[6], 7.0f) << "the guard point is left as it was";

    t[0] = 9.0f;
    EXPECT_FALSE(t.ReadRaw16(path, 0, 2, 2, 10)) << "no third channel";
    EXPECT_FALSE(t.ReadRaw16(path, 0, 0, 0, 10));
    EXPECT_FALSE(t.ReadRaw16(path, 0, 0, 1 << 30, 10));
    EXPECT_FALSE(t.ReadRaw16(path, -1, 0, 2, 10));
    EXPECT_FALSE(t.ReadRaw16(path + ".missing", 0, 0, 2, 10));
    EXPECT_EQ(t[0], 9.0f) << "a refused read leaves the table";
}

TEST(MGOscillator, StepsThroughTheTableAndWraps) {
    MGFunctionTable t(8);
    for (uint32_t i = 0; i < 8; ++i) t[i] = 10.0f * float(i);
    t.SetGuardFromStart();
    MGOscillator osc;
    osc.table = &t;
    osc.increment = 0.5;
    const float expect[] = {0, 5, 10, 15, 20};
    for (float e : expect) EXPECT_EQ(osc.Tick(), e);

    // A tick reads first and advances afterwards. From 7.0 it reads 70, then at 7.5 the midpoint
    // between 70 and the guard's 0, which is 35. Wrapping happens only beyond 8, so 8.0 is read as
    // the guard and 8.5 becomes 0.5.
    osc.phase = 7.0;
    EXPECT_EQ(osc.Tick(), 70.0f);
    EXPECT_EQ(osc.Tick(), 35.0f);
    EXPECT_EQ(osc.phase, 8.0) << "a phase equal to the length stays";
    EXPECT_EQ(osc.Tick(), 0.0f) << "the guard point";
    EXPECT_EQ(osc.phase, 0.5);

    const struct {
        // SetPhase takes turns of the table, so 0.25 means 2 of 8 entries and -0.25 wraps to 6.
        // Whole positive turns land on 8, not 0; both read the same value.
        double f, phase;
    } phases[] = {{0.25, 2.0}, {1.0, 8.0}, {2.0, 8.0}, {1.5, 4.0}, {-0.25, 6.0}};
    for (const auto& p : phases) {
        osc.SetPhase(p.f);
        EXPECT_EQ(osc.phase, p.phase) << p.f;
    }

    // A negative or broken phase or increment stays inside the table.
    for (double inc : {-0.75, -100.5, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        osc.increment = inc;
        for (int k = 0; k < 20; ++k) {
            const float v = osc.Tick();
            ASSERT_TRUE(v >= 0.0f && v <= 70.0f) << inc;
            ASSERT_TRUE(osc.phase >= 0.0 && osc.phase <= 8.0) << inc;
        }
    }
}

TEST(MGTableLookup, ClampsBelowAndAboveTheRange) {
    MGFunctionTable t(4);
    for (uint32_t i = 0; i <= 4; ++i) t[i] = 10.0f * float(i);
    const MGTableLookup look(0.0, 1.0, t);
    EXPECT_EQ(look.step, 0.25);
    const struct {
        double x;
        // NaN counts as below the range. Inside it the position is x / step: 0.99 / 0.25 = 3.96,
        // which reads 39.6.
        float v;
    } cases[] = {{-0.1, 0.0f}, {std::numeric_limits<double>::quiet_NaN(), 0.0f}, {0.0, 0.0f}, {0.125, 5.0f},
                 {0.5, 20.0f}, {0.99, 39.6f}, {1.0, 40.0f}, {2.0, 40.0f}};
    for (const auto& c : cases) EXPECT_NEAR(look.Lookup(c.x), c.v, 1e-4f) << c.x;

    const MGTableLookup wide(-1.0, 1.0, t);
    EXPECT_EQ(wide.Lookup(0.0), 20.0f);
}

TEST(MGRotatingPhasor, RotatesASine) {
    MGRotatingPhasor p;
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 0.0f);
    const float w = float(2764.601402282715 / MGSampleRate);
    p.SetOmega(w);
    EXPECT_EQ(p.sinW, float(std::sin(double(w))));
    EXPECT_EQ(p.Tick(), p.sinW) << "the first sample is sin w";
    MGSignal s;
    p.Fill(s);
    // The single tick above already used up sin w, so the block starts at sin 2w.
    for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_NEAR(s[i], std::sin((i + 2) * double(w)), 1e-5) << i;
}

TEST(MGRotatingPhasor, RenormalisingOnceABlockHoldsTheLevelOverAMinute) {
    // Rounded sin w and cos w make the radius drift steadily; at 100 Hz by several per cent a minute.
    MGRotatingPhasor drifting, held;
    drifting.SetOmega(float(100 * 6.283185 / MGSampleRate));
    held.SetOmega(float(100 * 6.283185 / MGSampleRate));
    MGSignal s;
    for (int b = 0; b < 60 * 44100 / 256; ++b) {
        drifting.Fill(s);
        held.Fill(s);
        // One correction a block is enough, as the radius drifts very little within 256 samples.
        held.Renormalise();
    }
    EXPECT_GT(std::fabs(std::hypot(drifting.x, drifting.y) - 1.0), 0.01);
    EXPECT_NEAR(std::hypot(held.x, held.y), 1.0, 1e-5);
}

TEST(MGSmoothedGain, StepsAtABlockRate) {
    MGSmoothedGain g;
    g.Setup(MGSmoothedGain::k5Hz, MGSampleRate / MGBlockSize);
    // 44100 / 256 is exactly 172.265625. With the block rate in place of the sample rate, one Step
    // a block keeps the same 5 Hz glide.
    EXPECT_EQ(g.rate, 172.265625f);
    const double k = 2.0 - std::cos(31.415926 / 172.265625);
    EXPECT_EQ(g.b, float(k - std::sqrt(k * k - 1.0)));
    g.value = 100.0f;
    g.SetTarget(2000.0);
    EXPECT_EQ(g.Step(), g.a * 2000.0f + g.b * 100.0f);
}
