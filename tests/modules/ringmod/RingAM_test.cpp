#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "modules/ringmod/SWRingAM.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

namespace {

// One second for the DC blockers to settle, one to measure.
constexpr size_t kSettle = size_t(kRate);
constexpr size_t kBlocks = 2 * size_t(kRate) / N + 2;

struct Spectrum {
    double at1000, at560, at1440;
};

Spectrum RingOf1000Hz(bool am) {
    Rig<SWRingAM> rig;
    rig.proc.am.SetValue(am);
    rig.Feed(0, Sine(1000, 1.0));
    const Track& y = rig.Render(kBlocks)[0];
    return {Amplitude(y, 1000, kSettle), Amplitude(y, 560, kSettle), Amplitude(y, 1440, kSettle)};
}

}  // namespace

TEST(RingAM, PropertyTableInDocumentOrder) {
    SWRingAM r;
    ExpectTable(r, {"Frequency", "AM"}, "{ 440, 0 }", 2, 1);
    EXPECT_EQ(r.GetPropertyTable().GetInfo(0).minimum, 20.0);
    EXPECT_EQ(r.GetPropertyTable().GetInfo(0).maximum, 1500.0);
}

TEST(RingAM, RingModulationLeavesOnlyTheSidebands) {
    // 1000 Hz times the 440 Hz carrier: half of it at 560 Hz, half at 1440 Hz.
    const Spectrum s = RingOf1000Hz(false);
    EXPECT_NEAR(s.at560, 0.5, 2e-3);
    EXPECT_NEAR(s.at1440, 0.5, 2e-3);
    EXPECT_LT(s.at1000, 1e-3);
}

TEST(RingAM, AmplitudeModulationKeepsHalfTheInputBetweenQuarterSidebands) {
    // (c + 1) / 2: the input at half level and a quarter in each sideband.
    const Spectrum s = RingOf1000Hz(true);
    EXPECT_NEAR(s.at1000, 0.5, 2e-3);
    EXPECT_NEAR(s.at560, 0.25, 2e-3);
    EXPECT_NEAR(s.at1440, 0.25, 2e-3);
}

TEST(RingAM, TheCarrierFollowsItsTableSampleBySample) {
    // A constant input makes the output the carrier itself, while the DC blocker barely
    // moves: sin(2 pi 440 n / 44100) from 0, or (sin + 1) / 2 in AM.
    for (bool am : {false, true}) {
        Rig<SWRingAM> rig;
        rig.proc.am.SetValue(am);
        rig.Feed(0, 1.0f);
        const Track& y = rig.Render(1)[0];
        for (size_t n = 0; n < 64; ++n) {
            const double c = std::sin(2 * std::numbers::pi * 440 * double(n) / kRate);
            const double blocked = std::pow(0.999655, double(n));  // roughly what is left of the DC
            ASSERT_NEAR(y[n], (am ? (c + 1) / 2 : c) * blocked, 3e-3) << n << " am " << am;
        }
    }
}

TEST(RingAM, ADirectCurrentInputDiesAwayThroughTheDCBlocker) {
    Rig<SWRingAM> rig;
    rig.Feed(0, 1.0f);
    const Track& y = rig.Render(kBlocks)[0];
    EXPECT_GT(Rms(y, 0, 2048), 0.5);
    EXPECT_LT(Rms(y, kSettle, 4096), 1e-6);
}

TEST(RingAM, ASecondInputReplacesTheCarrierWhichWaitsWhereItStopped) {
    // Each input carries its own DC offset, which the blockers take out.
    auto offset = [](Signal s, float dc) -> Signal { return [=](long n) { return s(n) + dc; }; };
    Rig<SWRingAM> rig;
    rig.Feed(0, offset(Sine(1000, 1.0), 0.5f));
    rig.Render(3);
    const double phase = rig.proc.Carrier().phase;
    rig.Feed(1, offset(Sine(300, 1.0), -0.3f));  // from block 3 on
    const Track& y = rig.Render(kBlocks)[0];
    EXPECT_EQ(rig.proc.Carrier().phase, phase);
    const size_t from = 3 * N + kSettle;
    EXPECT_NEAR(Amplitude(y, 700, from), 0.5, 3e-3);
    EXPECT_NEAR(Amplitude(y, 1300, from), 0.5, 3e-3);
    EXPECT_LT(Amplitude(y, 560, from), 1e-3);
    // Each input keeps its own DC-blocker state: the product follows the two sines
    // closely, with no step where a block begins and no offset left.
    double worst = 0.0;
    for (size_t n = from; n < from + size_t(kRate); ++n) {
        const double w0 = 2 * std::numbers::pi * 1000 * double(n) / kRate;
        const double w1 = 2 * std::numbers::pi * 300 * double(n - 3 * N) / kRate;
        worst = std::max(worst, std::fabs(y[n] - std::sin(w0) * std::sin(w1)));
    }
    EXPECT_LT(worst, 0.02);

    // Disconnected again, the carrier runs on from where it stood.
    rig.Unfeed(1);
    rig.Render(1);
    EXPECT_NEAR(rig.proc.Carrier().phase, std::fmod(phase + N * 1024 * 440 / kRate, 1024.0), 1e-6);
}

TEST(RingAM, ChangesReachTheProcessorAtTheNextBlock) {
    auto setup = [](Rig<SWRingAM>& rig) { rig.Feed(0, Sine(1000, 1.0)); };
    EXPECT_EQ(BlockWhereChangeIsHeard<SWRingAM>(setup, [](SWRingAM& p) { p.frequency.SetValue(700.0); }, 5, 10), 5);
    EXPECT_EQ(BlockWhereChangeIsHeard<SWRingAM>(setup, [](SWRingAM& p) { p.am.SetValue(true); }, 6, 10), 6);
    SWRingAM r;
    r.frequency.SetValue(1000.0);
    r.Process();
    EXPECT_DOUBLE_EQ(r.Carrier().increment, 1024 * 1000.0 / kRate);
}

TEST(RingAM, HostileCarrierFrequenciesNeitherHangNorLeaveTheTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double f : {-5.0, 0.0, 1e6, 1e308, -1e308, nan, inf, -inf}) {
        for (bool am : {false, true}) {
            Rig<SWRingAM> rig;
            rig.proc.frequency.SetValue(f);
            rig.proc.am.SetValue(am);
            rig.Feed(0, Noise(100 * N));
            rig.Render(100);
            EXPECT_EQ(FirstBadSample(rig.Out(), 2.5f), -1) << f;
            const double phase = rig.proc.Carrier().phase;
            EXPECT_TRUE(phase >= 0.0 && phase <= 1024.0) << f;
            EXPECT_TRUE(rig.proc.Carrier().increment >= 0.0 && rig.proc.Carrier().increment <= 512.0) << f;
        }
    }
}

TEST(RingAM, ARingModulatorFedByItsOwnOutletStaysFinite) {
    // The outlet feeds the second inlet, which reads the outlet's previous block.
    Rig<SWRingAM> rig;
    rig.Feed(0, Noise(200 * N, 0.9));
    rig.context.Connect(&rig.proc, 0, &rig.proc, 1);
    ASSERT_EQ(&rig.proc.InletSignal(1), &rig.proc.OutletSignal(0));
    rig.Render(200);
    EXPECT_EQ(FirstBadSample(rig.Out(), 100.0f), -1);
}

TEST(RingAM, ProcessAllocatesNothing) {
    Rig<SWRingAM> rig;
    rig.Feed(0, Noise(20 * N));
    EXPECT_EQ(rig.AllocationsWhileRendering(10), 0);
    rig.Feed(1, Noise(20 * N));
    EXPECT_EQ(rig.AllocationsWhileRendering(10), 0);
}
