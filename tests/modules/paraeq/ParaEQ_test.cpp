#include <gtest/gtest.h>

#include <limits>

#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGNoise.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/paraeq/SWStereoParametric.h"
#include "tests/modules/ModuleTestKit.h"

using namespace modtest;

namespace {

struct PinnedSeed {
    PinnedSeed() { MGNoise::SetTimeForTests(1234567); }
    ~PinnedSeed() { MGNoise::SetTimeForTests(-1); }
};

}  // namespace

TEST(ParaEQ, BothTypesShareOneTableOfTenValues) {
    SWMonoParametric mono;
    SWStereoParametric stereo;
    const char* names[] = {"HSCutoffFrequency", "HSGain",     "BP1CenterFrequency", "BP1Bandwidth", "BP1Gain",
                           "BP2CenterFrequency", "BP2Bandwidth", "BP2Gain",           "LSCutoffFrequency", "LSGain"};
    MGPropertyTable& t = mono.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.GetInfo(i).name, names[i]);
    EXPECT_EQ(t.GetInfo(3).minimum, 85.0);
    EXPECT_EQ(TableText(mono), "{ 10000, 0, 1000, 20, 0, 500, 20, 0, 100, 0 }");
    EXPECT_EQ(TableText(stereo), TableText(mono));
    EXPECT_EQ(stereo.GetInletCount(), 2);
    EXPECT_EQ(stereo.GetOutletCount(), 2);
}

// Steady-state gain of a sine through the equaliser, as the Part's figures give it. The
// DC blocker in front takes 0.25 dB at 10 Hz.
TEST(ParaEQ, GainsAtTheBandsFigures) {
    struct Case {
        std::vector<std::pair<const char*, double>> settings;
        double hz;
        double dB;
        double tolerance;
    };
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
        Rig<SWMonoParametric> rig({Sine(c.hz, 0.1)});
        for (auto& [name, value] : c.settings) rig.Set(name, value);
        rig.Skip(200);
        rig.RunSeconds(1.0);
        const double gain = Amplitude(rig.Out(), c.hz, 0, 44100) / 0.1;
        EXPECT_NEAR(Decibels(gain), c.dB, c.tolerance) << c.settings.back().first << " at " << c.hz << " Hz";
    }
}

TEST(ParaEQ, FlatBandsPassTheInputThroughTheDCBlockerAlone) {
    Rig<SWMonoParametric> rig({Sine(440, 0.5)});
    rig.Run(100);
    MGDCBlocker dc;
    const Signal in = Sine(440, 0.5);
    for (size_t n = 0; n < rig.Out().size(); ++n)
        ASSERT_NEAR(rig.Out()[n], dc.Tick(in(long(n))), 2e-6) << "sample " << n;

    Rig<SWMonoParametric> quiet;  // nothing connected: the filtered dither alone
    quiet.Run(50);
    EXPECT_LT(Peak(quiet.Out()), 4e-8);
}

// The bands run sample by sample; the result must be that of running the DC blocker and each
// section over the whole block in turn, in the shelves-then-bands order.
TEST(ParaEQ, RunningSampleBySampleGivesTheSamplesOfStageByStage) {
    PinnedSeed seed;
    Rig<SWMonoParametric> rig({[](long n) { return float(0.3 * std::sin(n * 0.05) + 0.2 * std::sin(n * 0.71)); }});
    const std::pair<const char*, double> settings[] = {
        {"HSCutoffFrequency", 6000}, {"HSGain", 9},          {"BP1CenterFrequency", 800}, {"BP1Bandwidth", 300},
        {"BP1Gain", -7},             {"BP2CenterFrequency", 2500}, {"BP2Bandwidth", 900}, {"BP2Gain", 5},
        {"LSCutoffFrequency", 250},  {"LSGain", -4}};
    for (auto& [name, value] : settings) rig.Set(name, value);
    rig.Run(40);

    SWShelfSection hs, ls;
    hs.SetCutoff(6000), hs.SetGain(9), hs.UpdateHigh();
    ls.SetCutoff(250), ls.SetGain(-4), ls.UpdateLow();
    SWPeakingSection bp1, bp2;
    bp1.SetCentre(800), bp1.SetBandwidth(300), bp1.SetGain(-7), bp1.Update();
    bp2.SetCentre(2500), bp2.SetBandwidth(900), bp2.SetGain(5), bp2.Update();
    auto shelf = [](SWShelfSection& s, float* b) {
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            const float x = b[i];
            b[i] = float(s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2);
            s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = b[i];
        }
    };
    auto peak = [](SWPeakingSection& s, float* b) {
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            const float x = b[i];
            b[i] = float(s.b0 * x + s.b1 * (double(s.x1) - s.y1) + s.b2 * s.x2 - s.k * s.y2);
            s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = b[i];
        }
    };
    MGNoise dither(-3.0517578125e-08, 6.103515625e-08);
    dither.seed = MGNoise::TimeSeed();
    MGDCBlocker dc;
    MGSignal block, in;
    for (int b = 0; b < 40; ++b) {
        for (unsigned i = 0; i < MGBlockSize; ++i) in[i] = rig.feeder->signals_[0](long(b * MGBlockSize + i));
        dither.Fill(block);
        block.Add(in);
        dc.Process(block, block);
        shelf(hs, block.Data());
        shelf(ls, block.Data());
        peak(bp1, block.Data());
        peak(bp2, block.Data());
        for (unsigned i = 0; i < MGBlockSize; ++i)
            ASSERT_EQ(rig.Out()[b * MGBlockSize + i], block[i]) << "block " << b << " sample " << i;
    }
}

TEST(ParaEQ, StereoRunsBothChannelsWithTheSameSettings) {
    Rig<SWStereoParametric> rig({Sine(1000, 0.1), Sine(1000, 0.1)});
    rig.Set("BP1Bandwidth", 100);
    rig.Set("BP1Gain", 12);
    rig.Skip(100);
    rig.RunSeconds(1.0);
    EXPECT_NEAR(Decibels(Amplitude(rig.Out(0), 1000, 0, 44100) / 0.1), 12.0, 0.05);
    EXPECT_NEAR(Decibels(Amplitude(rig.Out(1), 1000, 0, 44100) / 0.1), 12.0, 0.05);
    for (size_t n = 0; n < rig.Out(0).size(); ++n) ASSERT_NEAR(rig.Out(0)[n], rig.Out(1)[n], 1e-5) << "apart from the dither";

    Rig<SWStereoParametric> half({Sine(1000, 0.1), nullptr});
    half.Run(50);
    EXPECT_GT(Peak(half.Out(0)), 0.09);
    EXPECT_LT(Peak(half.Out(1)), 1e-7) << "the unconnected side carries the filtered dither alone";
}

TEST(ParaEQ, ANaNThatComesInDoesNotStayInTheFilters) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool stereo : {false, true}) {
        const Signal in = [nan](long n) { return n >= 1000 && n < 1010 ? nan : float(0.3 * std::sin(n * 0.03)); };
        std::vector<float> out;
        if (stereo) {
            Rig<SWStereoParametric> rig({in, in});
            rig.Set("LSGain", 12);
            rig.Run(20);
            out = rig.Out(1);
        } else {
            Rig<SWMonoParametric> rig({in});
            rig.Set("LSGain", 12);
            rig.Run(20);
            out = rig.Out(0);
        }
        EXPECT_FALSE(AllFinite(std::vector<float>(out.begin() + 1000, out.begin() + 1024)));
        EXPECT_TRUE(AllFinite(std::vector<float>(out.begin() + 5 * 256, out.end()))) << "stereo " << stereo;
    }
}
