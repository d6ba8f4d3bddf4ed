/*
 * Renders the comb bank through a test rig and checks its property table, its spectrum and the
 * delay and feedback gain inside single combs. Tests set properties by name, render blocks, and
 * then look at the recorded output or at the comb itself. The input gain starts at 0, so a test
 * that wants sound must raise it first. The last tests feed in frequencies and samples that are
 * out of range or not numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modules/combs/SW5Combs.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

TEST(Combs, TableOfSixteenValuesAndASilentStart) {
    Rig<SW5Combs> rig;
    rig.Feed(0, Sine(440, 0.8));
    MGPropertyTable& t = rig.proc.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 16);
    EXPECT_EQ(t.GetInfo(1).name, "Frequency_0");
    EXPECT_EQ(t.GetInfo(10).name, "ReverbTime_4");
    EXPECT_EQ(t.GetInfo(15).name, "Gain_4");
    EXPECT_EQ(TableText(rig.proc), "{ 0, 110, 220, 440, 880, 1760, 1, 2, 3, 4, 5, 1, 0.5, 0.25, 0.125, 0.0625 }");
    // The lowest slider frequency of 16 Hz needs 44100 / 16 = 2756.25 samples of delay, which fits
    // in this length.
    EXPECT_EQ(rig.proc.GetComb(0).GetLength(), 2816);

    rig.Render(100);
    EXPECT_LT(Peak(rig.Out()), 1e-5) << "InputGain 0: the dither alone rings in the combs";
    rig.Set("InputGain", 1.0);
    rig.Forget();
    rig.Render(20);
    EXPECT_GT(Peak(rig.Out()), 0.5);
}

// An impulse rings each comb at its frequency and its multiples; halfway between them the
// bank is quiet.
TEST(Combs, TheBankPeaksAtEachCombsFrequency) {
    struct Case {
        double frequency;
        double reverbTime;
    };
    for (const Case& c : {Case{220.0, 5.0}, Case{441.0, 5.0}, Case{1000.0, 3.0}, Case{16.0, 5.0}}) {
        Rig<SW5Combs> rig;
        rig.Feed(0, Impulse(0, 1.0f));
        rig.Set("InputGain", 1.0);
        rig.Set("Frequency_0", c.frequency);
        rig.Set("ReverbTime_0", c.reverbTime);
        // The other four combs are muted, so the spectrum belongs to comb 0 alone.
        for (int k = 1; k < 5; ++k) rig.Set("Gain_" + std::to_string(k), 0.0);
        rig.RenderSeconds(1.0);
        const size_t n = 44100;
        const double onPeak = Amplitude(rig.Out(), c.frequency, 0, n);
        const double second = Amplitude(rig.Out(), 2 * c.frequency, 0, n);
        const double between = Amplitude(rig.Out(), 1.5 * c.frequency, 0, n);
        EXPECT_GT(onPeak, 10 * between) << c.frequency << " Hz";
        EXPECT_GT(second, 10 * between) << c.frequency << " Hz";
    }

    // All five at their defaults sound together; halfway between the 110 Hz comb's peaks
    // the bank is quiet.
    Rig<SW5Combs> rig;
    rig.Feed(0, Impulse(0, 1.0f));
    rig.Set("InputGain", 1.0);
    rig.RenderSeconds(1.0);
    // The combs' peaks lie at multiples of 110 Hz, so 55 Hz above each one falls midway to the
    // next: 165 for 110, 1815 for 1760.
    for (double f : {110.0, 220.0, 440.0, 880.0, 1760.0})
        EXPECT_GT(Amplitude(rig.Out(), f, 0, 44100), 5 * Amplitude(rig.Out(), f + 55.0, 0, 44100)) << f;
}

TEST(Combs, ANewFrequencyKeepsTheFeedbackUntilTheRingTimeIsTouched) {
    Rig<SW5Combs> rig;
    rig.Render(1);
    const MGComb& comb = rig.proc.GetComb(2);
    EXPECT_DOUBLE_EQ(comb.delay.value, 44100.0 / 440.0);
    // The gain is applied once per trip round the delay. At 440 Hz and 3 seconds that is 1320
    // trips, after which the level has fallen to 0.001, or -60 dB.
    EXPECT_DOUBLE_EQ(comb.gain.value, std::pow(0.001, 1.0 / (440.0 * 3.0)));

    rig.Set("Frequency_2", 880.0);
    rig.Render(2);
    EXPECT_NEAR(comb.delay.value, 44100.0 / 880.0, 1e-9);
    // The same 1320 trips now take 1320 / 880 = 1.5 seconds.
    EXPECT_DOUBLE_EQ(comb.gain.value, std::pow(0.001, 1.0 / (440.0 * 3.0))) << "the ring time halves";
    // 3.0 is the value the property already holds; setting it again is enough to have the gain
    // worked out for the new frequency.
    rig.Set("ReverbTime_2", 3.0);
    rig.Render(2);
    EXPECT_NEAR(comb.gain.value, std::pow(0.001, 1.0 / (880.0 * 3.0)), 1e-12);
}

// Document frequencies the memory cannot hold are held within it.
TEST(Combs, FrequenciesFromDocumentsStayInsideTheCombMemory) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double f : {16.0, 15.0, 1.0, 0.0, -50.0, 1e-300, nan, 1e9, std::numeric_limits<double>::infinity()}) {
        Rig<SW5Combs> rig;
        rig.Feed(0, Sine(100, 0.5));
        rig.Set("InputGain", 1.0);
        rig.Set("Frequency_0", f);
        rig.Render(30);
        const MGComb& comb = rig.proc.GetComb(0);
        // A delay that is not a number fails this comparison too, so the bounds also cover the NaN
        // case.
        EXPECT_LE(comb.delay.value, comb.GetLength() - 2) << f;
        EXPECT_GE(comb.delay.value, 2.0) << f;
        EXPECT_TRUE(AllFinite(rig.Out())) << f;
    }
    Rig<SW5Combs> low;
    low.Set("Frequency_0", 16.0);
    low.Render(1);
    EXPECT_DOUBLE_EQ(low.proc.GetComb(0).delay.value, 2756.25);
}

TEST(Combs, ANaNThatComesInDoesNotRingForEver) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Rig<SW5Combs> rig;
    rig.Feed(0, [nan](long n) { return n == 300 ? nan : float(0.3 * std::sin(n * 0.03)); });
    rig.Set("InputGain", 1.0);
    rig.Render(40);
    // Sample 300 falls in the second block of 256. Seeing the NaN in the output proves that it got
    // into the bank; from the fourth block on the output must be finite again.
    EXPECT_FALSE(AllFinite(rig.Out()));
    EXPECT_TRUE(AllFinite(std::vector<float>(rig.Out().begin() + 3 * 256, rig.Out().end())));
    EXPECT_GT(Peak(rig.Out(), 30 * 256), 0.1) << "and the bank goes on ringing afterwards";
}
