/*
 * Checks the equaliser's property table, its measured gains and its exact samples. The gain tests
 * feed sines through a rig, let the filters settle, and compare amplitudes in decibels. The exact
 * tests instead replay the input through StageByStage, a plain reference that runs the DC blocker
 * and the four sections one after another, and demand identical floats. That works only if the
 * reference gets the same dither and coefficients, and sees the blocks in the same order, because
 * its filter history carries over from block to block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGNoise.h"
#include "modules/paraeq/ParametricChannel.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/paraeq/SWStereoParametric.h"
#include "tests/core/PinnedSecond.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

TEST(ParaEQ, BothTypesShareOneTableOfTenValues) {
    SWMonoParametric mono;
    SWStereoParametric stereo;
    const char* names[] = {"HSCutoffFrequency", "HSGain",     "BP1CenterFrequency", "BP1Bandwidth", "BP1Gain",
                           "BP2CenterFrequency", "BP2Bandwidth", "BP2Gain",           "LSCutoffFrequency", "LSGain"};
    MGPropertyTable& t = mono.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.GetInfo(i).name, names[i]);
    // The bandwidth's minimum is 85 although its default in the text below is 20, so the default
    // lies outside the range and is expected to stay unclamped.
    EXPECT_EQ(t.GetInfo(3).minimum, 85.0);
    EXPECT_EQ(TableText(mono), "{ 10000, 0, 1000, 20, 0, 500, 20, 0, 100, 0 }");
    EXPECT_EQ(TableText(stereo), TableText(mono));
    EXPECT_EQ(stereo.GetInletCount(), 2);
    EXPECT_EQ(stereo.GetOutletCount(), 2);
}

// Steady-state gain of a sine through the equaliser at the bands' own figures. The
// DC blocker in front takes 0.25 dB at 10 Hz.
TEST(ParaEQ, GainsAtTheBandsFigures) {
    // The settings are applied on top of the defaults, so bands that a case doesn't name stay at 0
    // dB.
    struct Case {
        std::vector<std::pair<const char*, double>> settings;
        double hz;
        double dB;
        double tolerance;
    };
    // A shelf reaches half its decibels at its cutoff: 30 dB at 3000 Hz gives 15 there, and the
    // low shelf's 12 dB gives 6 at its default 100 Hz. The 10 Hz row expects 12 less the DC
    // blocker's 0.25, hence 11.75.
    const std::vector<Case> cases = {
        {{{"BP1Bandwidth", 100}, {"BP1Gain", 12}}, 1000, 12.0, 0.05},
        {{{"BP1Bandwidth", 100}, {"BP1Gain", 12}}, 100, 0.0, 0.1},
        {{{"BP1Bandwidth", 100}, {"BP1Gain", 12}}, 10000, 0.0, 0.1},
        {{{"HSCutoffFrequency", 3000}, {"HSGain", 30}}, 1000, 1.4, 0.1},
        {{{"HSCutoffFrequency", 3000}, {"HSGain", 30}}, 3000, 15.0, 0.05},
        {{{"HSCutoffFrequency", 3000}, {"HSGain", 30}}, 10000, 29.5, 0.1},
        {{{"HSCutoffFrequency", 3000}, {"HSGain", -30}}, 1000, -1.4, 0.1},
        {{{"HSCutoffFrequency", 3000}, {"HSGain", -30}}, 3000, -15.0, 0.05},
        {{{"HSCutoffFrequency", 3000}, {"HSGain", -30}}, 10000, -29.5, 0.1},
        {{{"HSCutoffFrequency", 3000}, {"HSGain", -30}}, 100, 0.0, 0.05},
        {{{"LSGain", 12}}, 10, 11.75, 0.05},
        {{{"LSGain", 12}}, 100, 6.0, 0.05},
        {{{"LSGain", 12}}, 1000, 0.0, 0.05},
        {{{"BP2CenterFrequency", 5000}, {"BP2Bandwidth", 500}, {"BP2Gain", -20}}, 5000, -20.0, 0.05},
    };
    for (const Case& c : cases) {
        Rig<SWMonoParametric> rig;
        rig.Feed(0, Sine(c.hz, 0.1));
        for (auto& [name, value] : c.settings) rig.Set(name, value);
        rig.Render(200);
        // Drops the blocks in which the filters were still settling, so that the second measured
        // below holds the steady state alone.
        rig.Forget();
        rig.RenderSeconds(1.0);
        // Dividing by the input's amplitude leaves the gain: 12 dB shows as an output of about
        // 0.398, a ratio of 3.98.
        const double gain = Amplitude(rig.Out(), c.hz, 0, 44100) / 0.1;
        EXPECT_NEAR(Decibels(gain), c.dB, c.tolerance) << c.settings.back().first << " at " << c.hz << " Hz";
    }
}

// The reference has no dither, which the tolerance of 2e-6 absorbs. Its blocker keeps state, so it
// must be ticked once for every sample from the first on.
TEST(ParaEQ, FlatBandsPassTheInputThroughTheDCBlockerAlone) {
    Rig<SWMonoParametric> rig;
    rig.Feed(0, Sine(440, 0.5));
    rig.Render(100);
    MGDCBlocker dc;
    const Signal in = Sine(440, 0.5);
    for (size_t n = 0; n < rig.Out().size(); ++n)
        ASSERT_NEAR(rig.Out()[n], dc.Tick(in(long(n))), 2e-6) << "sample " << n;

    Rig<SWMonoParametric> quiet;  // nothing connected: the filtered dither alone
    quiet.Render(50);
    EXPECT_LT(Peak(quiet.Out()), 4e-8);
}

// The channel as the equaliser is specified: the DC blocker and then each section over the
// whole block in turn.
struct StageByStage {
    // The sections and the blocker hold their history between calls, so one instance has to be
    // given consecutive blocks.
    SWShelfSection hs, ls;
    SWPeakingSection bp1, bp2;
    MGDCBlocker dc;

    // Works in a local block, so out may be the same memory as in. The dither goes in ahead of the
    // DC blocker and is therefore filtered like the signal.
    void Block(const float* in, const float* dither, float* out) {
        MGSignal b;
        for (unsigned i = 0; i < MGBlockSize; ++i) b[i] = dither[i] + in[i];
        dc.Process(b, b);
        Shelf(hs, b.Data());
        Shelf(ls, b.Data());
        Peak(bp1, b.Data());
        Peak(bp2, b.Data());
        std::copy_n(b.Data(), MGBlockSize, out);
    }
    // Runs in place: x keeps the input before b[i] is overwritten. The output is rounded to float
    // before it enters the history, and the feedback uses that rounded value; keeping more
    // precision here would break the exact comparisons.
    static void Shelf(SWShelfSection& s, float* b) {
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            const float x = b[i];
            b[i] = float(s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2);
            // The older value is moved first; the other way round, x2 and y2 would receive the new
            // samples.
            s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = b[i];
        }
    }
    // The coefficient b1 serves both x1 and y1, so their difference is taken once, in double, to
    // avoid rounding it to float before the multiplication.
    static void Peak(SWPeakingSection& s, float* b) {
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            const float x = b[i];
            b[i] = float(s.b0 * x + s.b1 * (double(s.x1) - s.y1) + s.b2 * s.x2 - s.k * s.y2);
            s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = b[i];
        }
    }
};

// The bands run side by side, a few samples apart; the samples must be those of running the
// DC blocker and each section over the whole block in turn.
TEST(ParaEQ, TheEqualiserGivesTheSamplesOfStageByStage) {
    // Must come before the equaliser, whose dither is seeded from the time; the reference's
    // TimeSeed further down then yields the same seed.
    PinnedSecond pin(1234567);
    SWMonoParametric eq;  // its dither made in the pinned second, as the reference's
    Rig rig(eq);
    const Signal in = [](long n) { return float(0.3 * std::sin(n * 0.05) + 0.2 * std::sin(n * 0.71)); };
    rig.Feed(0, in);
    const std::pair<const char*, double> settings[] = {
        {"HSCutoffFrequency", 6000}, {"HSGain", 9},          {"BP1CenterFrequency", 800}, {"BP1Bandwidth", 300},
        {"BP1Gain", -7},             {"BP2CenterFrequency", 2500}, {"BP2Bandwidth", 900}, {"BP2Gain", 5},
        {"LSCutoffFrequency", 250},  {"LSGain", -4}};
    for (auto& [name, value] : settings) rig.Set(name, value);
    rig.Render(40);

    StageByStage ref;
    // These figures repeat the settings above and must be changed together with them. Each section
    // gets its values before its Update call.
    ref.hs.SetCutoff(6000), ref.hs.SetGain(9), ref.hs.UpdateHigh();
    ref.ls.SetCutoff(250), ref.ls.SetGain(-4), ref.ls.UpdateLow();
    ref.bp1.SetCentre(800), ref.bp1.SetBandwidth(300), ref.bp1.SetGain(-7), ref.bp1.Update();
    ref.bp2.SetCentre(2500), ref.bp2.SetBandwidth(900), ref.bp2.SetGain(5), ref.bp2.Update();
    MGNoise dither(-3.0517578125e-08, 6.103515625e-08);
    dither.seed = MGNoise::TimeSeed();
    MGSignal d, block, out;
    for (int b = 0; b < 40; ++b) {
        for (unsigned i = 0; i < MGBlockSize; ++i) block[i] = in(long(b * MGBlockSize + i));
        // One fill per block, in order, keeps this generator in step with the equaliser's own.
        dither.Fill(d);
        ref.Block(block.Data(), d.Data(), out.Data());
        for (unsigned i = 0; i < MGBlockSize; ++i)
            ASSERT_EQ(rig.Out()[b * MGBlockSize + i], out[i]) << "block " << b << " sample " << i;
    }
}

// Both ways of running a channel, with settings changed between blocks and the output
// written over the input.
TEST(ParaEQ, BothWaysOfRunningAChannelGiveTheSameSamples) {
    SWParametricChannel wide, portable;
    StageByStage ref;
    MGSignal in, dither, a, b, r;
    uint32_t seed = 7;
    // A fixed pseudo-random sequence, the same on every run. Sixteen bits of the seed are scaled
    // to the range from -0.5 to just under 0.5.
    auto next = [&seed] { return float(((seed = seed * 1664525u + 1013904223u) >> 8) & 0xffff) / 65536.0f - 0.5f; };
    for (int block = 0; block < 30; ++block) {
        // New settings at blocks 0, 7, 14, 21 and 28, where f is 100, 800, 1500, 2200 and 2900 Hz.
        // The shelves' gains move in opposite directions and change sign on the way.
        if (block % 7 == 0) {
            const double f = 100.0 + 100.0 * block;
            for (SWParametricChannel* c : {&wide, &portable}) {
                c->highShelf.SetCutoff(f * 4), c->highShelf.SetGain(block - 12.0), c->highShelf.UpdateHigh();
                c->lowShelf.SetCutoff(f), c->lowShelf.SetGain(9.0 - block), c->lowShelf.UpdateLow();
                c->bp1.SetCentre(f * 2), c->bp1.SetBandwidth(40 + f / 10), c->bp1.SetGain(12), c->bp1.Update();
                c->bp2.SetCentre(f * 3), c->bp2.SetBandwidth(900), c->bp2.SetGain(-20), c->bp2.Update();
            }
            // Copies the coefficients but puts back the receiver's own history. A plain assignment
            // would hand the reference the state of the channel under test and could hide a
            // difference between them.
            auto take = [](auto& to, const auto& from) {
                const float x1 = to.x1, x2 = to.x2, y1 = to.y1, y2 = to.y2;
                to = from;
                to.x1 = x1, to.x2 = x2, to.y1 = y1, to.y2 = y2;
            };
            take(ref.hs, wide.highShelf), take(ref.ls, wide.lowShelf), take(ref.bp1, wide.bp1), take(ref.bp2, wide.bp2);
        }
        for (unsigned i = 0; i < MGBlockSize; ++i) in[i] = next(), dither[i] = next() * 1e-7f;
        // Each channel overwrites its own copy; in stays intact for the reference.
        a = in, b = in;
        wide.Run(a.Data(), dither.Data(), a.Data());
        portable.RunPortable(b.Data(), dither.Data(), b.Data());
        ref.Block(in.Data(), dither.Data(), r.Data());
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            ASSERT_EQ(a[i], r[i]) << "block " << block << " sample " << i;
            ASSERT_EQ(b[i], r[i]) << "block " << block << " sample " << i;
        }
    }
}

TEST(ParaEQ, StereoRunsBothChannelsWithTheSameSettings) {
    Rig<SWStereoParametric> rig;
    rig.Feed(0, Sine(1000, 0.1));
    rig.Feed(1, Sine(1000, 0.1));
    rig.Set("BP1Bandwidth", 100);
    rig.Set("BP1Gain", 12);
    rig.Render(100);
    rig.Forget();
    rig.RenderSeconds(1.0);
    EXPECT_NEAR(Decibels(Amplitude(rig.Out(0), 1000, 0, 44100) / 0.1), 12.0, 0.05);
    EXPECT_NEAR(Decibels(Amplitude(rig.Out(1), 1000, 0, 44100) / 0.1), 12.0, 0.05);
    for (size_t n = 0; n < rig.Out(0).size(); ++n) ASSERT_NEAR(rig.Out(0)[n], rig.Out(1)[n], 1e-5) << "apart from the dither";

    // Only the first inlet is fed, which shows that no signal crosses to the other side.
    Rig<SWStereoParametric> half;
    half.Feed(0, Sine(1000, 0.1));
    half.Render(50);
    EXPECT_GT(Peak(half.Out(0)), 0.09);
    EXPECT_LT(Peak(half.Out(1)), 1e-7) << "the unconnected side carries the filtered dither alone";
}

// Ten NaN samples go in, from 1000 to 1009. Stereo is judged by its second channel, mono by its
// only one.
TEST(ParaEQ, ANaNThatComesInDoesNotStayInTheFilters) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool stereo : {false, true}) {
        const Signal in = [nan](long n) { return n >= 1000 && n < 1010 ? nan : float(0.3 * std::sin(n * 0.03)); };
        std::vector<float> out;
        if (stereo) {
            Rig<SWStereoParametric> rig;
            rig.Feed(0, in);
            rig.Feed(1, in);
            rig.Set("LSGain", 12);
            rig.Render(20);
            out = rig.Out(1);
        } else {
            Rig<SWMonoParametric> rig;
            rig.Feed(0, in);
            rig.Set("LSGain", 12);
            rig.Render(20);
            out = rig.Out(0);
        }
        // Makes sure the NaN really reached the output; otherwise the next check would prove
        // nothing.
        EXPECT_FALSE(AllFinite(std::vector<float>(out.begin() + 1000, out.begin() + 1024)));
        // Sample 1280 is the start of the sixth run of 256, so the filters have from 1010 until
        // there to recover.
        EXPECT_TRUE(AllFinite(std::vector<float>(out.begin() + 5 * 256, out.end()))) << "stereo " << stereo;
    }
}
