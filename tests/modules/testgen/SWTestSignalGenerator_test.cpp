// The test generator as sound: blocks rendered offline and checked against
// the sine and the noise it is meant to give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/signal/MGPropertyUnits.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/PinnedSecond.h"
#include "tests/modules/ModuleRig.h"

namespace {
// The generator's constants as the type defines them.
const float kOmega440 = static_cast<float>(440.0f * 6.283185 / MGSampleRate);
double SmootherB() {
    double k = 2.0 - std::cos(125.663704 / static_cast<float>(MGSampleRate));
    return static_cast<float>(k - std::sqrt(k * k - 1.0));
}

}  // namespace

TEST(TestSignalGenerator, PropertiesInTableOrder) {
    SWTestSignalGenerator g;
    MGPropertyTable& t = g.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.GetInfo(0).name, "Amplitude");
    EXPECT_EQ(t.GetInfo(0).units, &MGGainUnits::Instance());
    EXPECT_EQ(t.GetInfo(1).name, "Frequency");
    EXPECT_EQ(t.GetInfo(1).minimum, 10.0);
    EXPECT_EQ(t.GetInfo(1).maximum, 20000.0);
    EXPECT_EQ(t.GetInfo(2).name, "Waveform");
    EXPECT_EQ(t.GetInfo(2).maximum, 0.0) << "no MIDI controller for the waveform";
    std::ostringstream os;
    g.WriteProperties(os);
    EXPECT_EQ(os.str(), "{ 0, 440, 1 }");
    EXPECT_EQ(g.GetInletCount(), 0);
    EXPECT_EQ(g.GetOutletCount(), 1);
    EXPECT_TRUE(g.amplitude.IsChanged() && g.frequency.IsChanged() && g.waveform.IsChanged())
        << "the first block applies every value";
}

// A new generator is silent; raised to full level, its first samples are the
// rotating sine (sin((n + 1) w) at 440 Hz) under the 20 Hz smoother's rise
// (1 - b^(n + 1)).
TEST(TestSignalGenerator, FirstSamplesAreTheSineUnderTheSmoother) {
    SWTestSignalGenerator silent;
    testkit::Rig quiet(silent);
    const std::vector<float>& s = quiet.Render(2)[0];
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return v == 0.0f; }));

    SWTestSignalGenerator g;
    g.amplitude.SetValue(1.0);
    testkit::Rig rig(g);
    const std::vector<float>& out = rig.Render(4)[0];
    EXPECT_NEAR(out[0], 0.0028455 * std::sin(kOmega440), 1e-8) << "a x sin w";
    EXPECT_NEAR(out[0], 1.7826367e-4, 1e-10);
    const double b = SmootherB();
    for (std::size_t n = 0; n < out.size(); ++n) {
        double want = (1.0 - std::pow(b, double(n + 1))) * std::sin(double(n + 1) * kOmega440);
        ASSERT_NEAR(out[n], want, 2e-6) << "sample " << n;
    }
    // The rise takes about 8 ms (time constant of a 20 Hz one-pole).
    rig.Render(40);
    // The peak of the period (100 samples) that ends at a sample follows the rise.
    std::size_t reach = 100;
    while (reach < out.size() && testkit::Peak(out, reach - 100, reach) < 1.0 - 1.0 / M_E) ++reach;
    EXPECT_NEAR(reach / MGSampleRate * 1000.0, 8.0, 0.5);
    EXPECT_NEAR(testkit::Peak(out, out.size() - 2048, out.size()), 1.0, 1e-3);
}

// Over an hour of blocks the sine's level stays where it began.
TEST(TestSignalGenerator, SineLevelHoldsForAnHour) {
    SWTestSignalGenerator g;
    g.amplitude.SetValue(1.0);
    const long second = static_cast<long>(MGSampleRate / MGBlockSize);  // blocks in about a second
    const long hour = 3600 * second;
    float first = 0.0f, last = 0.0f;
    for (long block = 0; block < hour; ++block) {
        g.Process();
        const float* d = g.OutletSignal(0).Data();
        float* keep = block >= second && block < 2 * second ? &first : block >= hour - second ? &last : nullptr;
        if (keep)
            for (unsigned i = 0; i < MGBlockSize; ++i) *keep = std::max(*keep, std::fabs(d[i]));
    }
    ASSERT_GT(first, 0.99f);
    EXPECT_LT(std::fabs(20.0 * std::log10(last / first)), 0.01) << first << " then " << last;
}

// Noise: the linear congruential sequence in [-1, 1), the same for two
// generators made in the same second; any waveform but 1 is noise.
TEST(TestSignalGenerator, NoiseIsTheSeededSequence) {
    testkit::PinnedSecond pin(0x12345);
    SWTestSignalGenerator a, b;
    for (auto* g : {&a, &b}) {
        g->amplitude.SetValue(1.0);
        g->waveform.SetValue(g == &a ? 0 : 2);
    }
    testkit::Rig ra(a), rb(b);
    const std::vector<float>& na = ra.Render(50)[0];
    EXPECT_EQ(na, rb.Render(50)[0]);
    // The raw sequence, scaled by the smoother's gain that the sine would get.
    std::uint32_t seed = (0x12345u & 0x7fffu) << 16;
    const double bb = SmootherB();
    for (std::size_t n = 0; n < 1000; ++n) {
        double raw = ((seed >> 16) & 0x7fffu) / 32768.0 * 2.0 - 1.0;
        seed = seed * 1103515245u + 12345u;
        ASSERT_NEAR(na[n], raw * (1.0 - std::pow(bb, double(n + 1))), 2e-6) << n;
    }
    auto [lo, hi] = std::minmax_element(na.begin() + 5000, na.end());
    EXPECT_GE(*lo, -1.0f);
    EXPECT_LT(*hi, 1.0f);
    EXPECT_LT(*lo, -0.9f);
    EXPECT_GT(*hi, 0.9f);
}

// Back from noise, the sine goes on from where it stopped, at the frequency
// set meanwhile.
TEST(TestSignalGenerator, SineResumesWhereItStopped) {
    // The angle a rotation by the rounded sin w and cos w really turns.
    auto turn = [](float w) {
        return std::atan2(static_cast<float>(std::sin(double(w))), static_cast<float>(std::cos(double(w))));
    };
    SWTestSignalGenerator g;
    g.amplitude.SetValue(1.0);
    testkit::Rig rig(g);
    const int sineBlocks = 400;  // the smoother has settled by then
    rig.Render(sineBlocks);
    g.waveform.SetValue(0);
    rig.Render(3);
    g.frequency.SetValue(1000.0);
    rig.Render(1);
    g.waveform.SetValue(1);
    rig.Forget();
    const std::vector<float>& after = rig.Render(1)[0];
    const double phase = sineBlocks * double(MGBlockSize) * turn(kOmega440);
    const double w = turn(static_cast<float>(1000.0f * 6.283185 / MGSampleRate));
    for (int k = 0; k < 16; ++k) ASSERT_NEAR(after[k], std::sin(phase + (k + 1) * w), 1e-3) << k;
}

TEST(TestSignalGenerator, ProcessAllocatesNothing) {
    SWTestSignalGenerator g;
    g.amplitude.SetValue(0.5);
    g.Process();
    AllocCounter count;
    for (int i = 0; i < 100; ++i) {
        if (i == 30) g.waveform.SetValue(0);
        if (i == 60) {
            g.waveform.SetValue(1);
            g.frequency.SetValue(1234.0);
            g.amplitude.SetValue(0.9);
        }
        g.Process();
    }
    EXPECT_EQ(count.Allocations(), 0);
}

// The type is registered first, under its category, with its editor.
TEST(TestSignalGenerator, MakerIsRegisteredFirst) {
    RegisterModuleMakers();
    RegisterModuleMakers();
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    ASSERT_GE(f.GetMakerCount(), 1);
    SWContraptionMaker* m = f.GetMaker(0);
    EXPECT_EQ(m->GetTypeName(), "TestGen");
    EXPECT_EQ(m->GetCategory(), "Signal Generators");
    EXPECT_EQ(m->GetHelpContext(), 1002);
    EXPECT_FALSE(m->IsOneInstance());
    EXPECT_TRUE(m->HasForm());
    EXPECT_EQ(f.FindMaker("TestGen"), m);
}
