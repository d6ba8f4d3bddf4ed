/*
 * Renders the additive oscillator offline and compares its stored text, partial levels, frequency
 * glide and heap use with values worked out in the tests. Each test builds its own processor, and
 * the rig collects output in blocks of 256 samples until Forget() empties it. Phase and glide
 * carry over from block to block, so the number of blocks rendered before a check is part of the
 * expected value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "modules/harmonics/SWAdditive10.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

TEST(SWAdditive10, PropertiesInTheirStoredOrder) {
    SWAdditive10 p;
    std::ostringstream text;
    p.WriteProperties(text);
    EXPECT_EQ(text.str(), "{ 100, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }");
    const MGPropertyTable& t = p.GetPropertyTable();
    // Frequency and gain come first, so the ten amplitudes take indices 2 to 11.
    EXPECT_EQ(t.IndexOf("Amp_9"), 11);
    EXPECT_EQ(t.GetInfo(0).minimum, 20.0);
    EXPECT_EQ(t.GetInfo(0).maximum, 2000.0);
}

TEST(SWAdditive10, ANewOneIsSilentAndGainGivesTheFundamental) {
    SWAdditive10 p;
    testkit::Rig rig(p);
    rig.Render(4);
    EXPECT_EQ(testkit::Peak(rig.Out()), 0.0f);

    p.gain.SetValue(0.8);
    // Dropping the four silent blocks makes Out()[0] the first sample after the gain change.
    rig.Forget();
    rig.Render(1);
    // The first block after the change is the rotation itself, exactly, at 0.5 x Gain.
    const float w = float(100 * 6.283185 / MGSampleRate);
    // The phase ran on through the silence: the first sample here is step 4 x 256 + 1 = 1025 of
    // the rotation.
    for (unsigned n = 0; n < MGBlockSize; ++n)
        ASSERT_NEAR(rig.Out()[n], std::sin((4 * 256 + n + 1) * double(w)) * 0.4, 2e-6) << n;
    rig.Render(200);
    EXPECT_NEAR(testkit::Amplitude(rig.Out(), 100, 256), 0.4, 1e-4);
    EXPECT_NEAR(testkit::Amplitude(rig.Out(), 200, 256), 0.0, 1e-4);
    EXPECT_NEAR(testkit::Peak(rig.Out()), 0.4f, 1e-4f);
}

TEST(SWAdditive10, EachAmplitudeDrivesItsOwnPartial) {
    SWAdditive10 p;
    testkit::Rig rig(p);
    p.gain.SetValue(1.0);
    p.amp[0].SetValue(0.0);
    p.amp[2].SetValue(1.0);   // 300 Hz
    p.amp[9].SetValue(0.25);  // 1000 Hz
    // 175 blocks are 44800 samples, just over a second at 44100.
    rig.Render(175);
    EXPECT_NEAR(testkit::Amplitude(rig.Out(), 100, 256), 0.0, 1e-4);
    EXPECT_NEAR(testkit::Amplitude(rig.Out(), 300, 256), 0.5, 1e-4);
    EXPECT_NEAR(testkit::Amplitude(rig.Out(), 1000, 256), 0.125, 1e-4);
    EXPECT_NEAR(testkit::Amplitude(rig.Out(), 900, 256), 0.0, 1e-4);
    // Every partial at 1: up to 0.5 x Gain x 10; the sines in phase peak near 3.8.
    for (auto& a : p.amp) a.SetValue(1.0);
    rig.Forget();
    rig.Render(175);
    EXPECT_GT(testkit::Peak(rig.Out()), 3.5f);
    EXPECT_LE(testkit::Peak(rig.Out()), 5.0f);
}

TEST(SWAdditive10, TheFundamentalGlidesAtTheBlockRateWithoutAJump) {
    SWAdditive10 p;
    testkit::Rig rig(p);
    p.gain.SetValue(1.0);
    // The glide has to rest at 100 Hz first, so that the distance left to 2000 is 1900.
    rig.Render(10);
    p.frequency.SetValue(2000.0);
    const double k = 2.0 - std::cos(31.415926 / 172.265625);
    const double b = k - std::sqrt(k * k - 1.0);  // about 0.8337 a block
    EXPECT_NEAR(b, 0.833713, 1e-6);
    rig.Render(1);
    // The distance shrinks by the factor b each block: 2000 - 1900 x 0.8337 is about 416 Hz after
    // one, and about 1362 Hz after six.
    EXPECT_NEAR(p.GetGlidingFrequency(), 2000 - 1900 * b, 0.01);
    rig.Render(5);
    EXPECT_NEAR(p.GetGlidingFrequency(), 2000 - 1900 * std::pow(b, 6), 0.05) << "a time constant of 6 blocks";
    rig.Render(20);
    EXPECT_GT(p.GetGlidingFrequency(), 1980.0) << "99 % after 26 blocks (0.15 s)";
    rig.Render(30);
    EXPECT_NEAR(p.GetGlidingFrequency(), 2000.0, 0.5);
    // Phase-continuous: no step bigger than the fastest partial's slope allows.
    const auto& out = rig.Out();
    float largest = 0;
    for (size_t n = 1; n < out.size(); ++n) largest = std::max(largest, std::fabs(out[n] - out[n - 1]));
    // The bound comes to about 0.1425 a sample, while a phase restart could jump by far more.
    EXPECT_LT(largest, 0.5 * 2 * kPi * 2000 / 44100 + 1e-4);
}

TEST(SWAdditive10, TheLevelHoldsOverMinutes) {
    SWAdditive10 p;
    testkit::Rig rig(p);
    p.gain.SetValue(1.0);
    plat::DenormalGuard ftz;
    // Unrenormalised, 100 Hz drifts by about 3 % a minute.
    for (int b = 0; b < 3 * 60 * 172; ++b) p.Process();
    // The loop ran 30960 blocks, about 179.7 s of sound, so any drift has built up before this
    // second is measured.
    rig.Render(175);
    EXPECT_NEAR(testkit::Amplitude(rig.Out(), 100, 0), 0.5, 1e-4);
}

TEST(SWAdditive10, ProcessAllocatesNothing) {
    SWAdditive10 p;
    p.gain.SetValue(0.5);
    // One block runs before counting starts, which leaves first-call allocations out of the count.
    p.Process();
    AllocCounter count;
    for (int b = 0; b < 20; ++b) {
        // A new frequency each block, 100 to 119, keeps the glide busy while allocations are
        // counted.
        p.frequency.SetValue(100.0 + b);
        p.Process();
    }
    EXPECT_EQ(count.Allocations(), 0);
}
