#include <gtest/gtest.h>

#include <cmath>

#include "modules/shaper/SWShaper.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

namespace {

void OnlyWeight(Rig<SWShaper>& rig, int index) {
    for (int i = 0; i < SWShaper::kWeights; ++i) rig.proc.weight[i].SetValue(i == index ? 1.0 : 0.0);
}

}  // namespace

TEST(Shaper, ThirtyValuesAndTheIdentityCurve) {
    SWShaper shaper;
    MGPropertyTable& t = shaper.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 30);
    EXPECT_EQ(t.GetInfo(2).name, "Weight_0");
    EXPECT_EQ(t.GetInfo(29).name, "Weight_27");
    EXPECT_EQ(TableText(shaper),
              "{ 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }");
}

// The polynomials start from 0 and x: P2 = 2x^2, P3 = 4x^3 - x, P4 = 8x^4 - 4x^2.
TEST(Shaper, TheCurveIsTheWeightedSumOfThePolynomials) {
    double w[SWShaper::kWeights] = {};
    for (float x : {-1.0f, -0.7f, -0.25f, 0.0f, 0.3f, 0.9f}) {
        w[1] = 1.0;
        EXPECT_NEAR(SWShaper::Curve(w, x), 2 * x * x, 1e-6);
        w[1] = 0.0, w[2] = 1.0;
        EXPECT_NEAR(SWShaper::Curve(w, x), 4 * x * x * x - x, 1e-6);
        w[2] = 0.5, w[3] = 0.25, w[0] = 0.75;
        EXPECT_NEAR(SWShaper::Curve(w, x), 0.75 * x + 0.5 * (4 * x * x * x - x) + 0.25 * (8 * x * x * x * x - 4 * x * x),
                    1e-6);
        w[0] = w[2] = w[3] = 0.0;
    }
}

TEST(Shaper, ANewShaperIsSilentAndAsGainAloneWithTheIdentity) {
    Rig<SWShaper> rig;
    rig.Feed(0, [](long n) { return n % 2 ? 0.5f : -0.5f; });
    rig.Set("OutputGain", 1.0);
    rig.Render(10);
    EXPECT_EQ(Peak(rig.Out()), 0.0) << "InputGain 0 reads a compensation of 0";

    rig.Set("InputGain", 0.5);
    rig.Forget();
    rig.Render(10);
    const std::vector<float>& out = rig.Out();
    EXPECT_NEAR(out[out.size() - 2], -0.498, 1e-3) << "the negative half reads one point to the left";
    EXPECT_NEAR(out[out.size() - 1], 0.5, 1e-3);
}

// Constant inputs, once the gains have settled, trace the transfer curve scaled by the
// compensation: the output peak over the driven range is about the output gain.
TEST(Shaper, TransferCurve) {
    struct Case {
        int weight;
        double inputGain, outputGain;
        float input;
        double expected;
    };
    const Case cases[] = {
        {1, 1.0, 1.0, 0.5f, 2 * 0.25 / (2 * std::pow(1023.0 / 1024, 2))},  // 2x^2 over its peak
        {1, 1.0, 1.0, -0.5f, 2 * std::pow(-0.5 + 1.0 / 1024, 2) / (2 * std::pow(1023.0 / 1024, 2))},
        {1, 0.5, 0.8, 1.0f, 0.8},  // driven to 0.5: the peak of the driven range
        {1, 0.5, 0.8, 0.5f, 0.8 * 0.25},
        {2, 1.0, 1.0, 0.5f, 0.0},  // 4x^3 - x is 0 at 1/2
        {2, 1.0, 1.0, 0.25f, (4 * std::pow(0.25, 3) - 0.25) / 2.988},
        {2, 1.0, 1.0, 2.0f, 1.0},  // beyond 1: the curve's end value
        {2, 1.0, 1.0, -3.0f, -1.0},
        {0, 1.0, 0.6, -0.75f, 0.6 * (-0.75 + 1.0 / 1024) / (1023.0 / 1024)},
    };
    for (const Case& c : cases) {
        Rig<SWShaper> rig;
        rig.Feed(0, Constant(c.input));
        OnlyWeight(rig, c.weight);
        rig.Set("InputGain", c.inputGain);
        rig.Set("OutputGain", c.outputGain);
        rig.Render(4);
        EXPECT_NEAR(rig.Out().back(), c.expected, 2e-3) << "weight " << c.weight << " input " << c.input;
    }

    // Weights beyond 0 .. 1 are held: a curve of 28 orders would overflow.
    Rig<SWShaper> held, one;
    for (Rig<SWShaper>* r : {&held, &one}) {
        r->Feed(0, Sine(100, 1.0));
        r->Set("InputGain", 1.0);
        r->Set("OutputGain", 1.0);
    }
    held.proc.weight[27].SetValue(1e30);
    one.proc.weight[27].SetValue(1.0);
    held.Render(5);
    one.Render(5);
    EXPECT_EQ(held.Out(), one.Out());

    // Only the second weight: about OutputGain x in^2, never negative.
    Rig<SWShaper> rig;
    rig.Feed(0, Sine(100, 1.0));
    OnlyWeight(rig, 1);
    rig.Set("InputGain", 1.0);
    rig.Set("OutputGain", 0.7);
    rig.Render(20);
    const Signal in = Sine(100, 1.0);
    for (size_t n = 2 * 256; n < rig.Out().size(); ++n) {
        ASSERT_GE(rig.Out()[n], 0.0f);
        ASSERT_NEAR(rig.Out()[n], 0.7 * in(long(n)) * in(long(n)), 3e-3);
    }
}

// A weight change crossfades over exactly one block from the old curve to the new one.
TEST(Shaper, ACurveChangeCrossfadesOverOneBlock) {
    Rig<SWShaper> rig;
    rig.Feed(0, Constant(0.5f));
    const double oldK = 1024.0 / 1023.0;
    rig.Set("InputGain", 1.0);
    rig.Set("OutputGain", 0.5);
    rig.Render(4);
    EXPECT_NEAR(rig.Out().back(), 0.5 * 0.5 * oldK, 1e-5);

    // To 0.5 x + 0.5 (4x^3 - x) = 2x^3, which is 0.25 at 1/2; the output gain moves so
    // that the compensated level stays and only the curve changes.
    const double top = 1023.0 / 1024;
    const double newK = 1.0 / (2 * top * top * top);
    rig.proc.weight[2].SetValue(0.5);
    rig.proc.weight[0].SetValue(0.5);
    rig.Set("OutputGain", 0.5 * oldK / newK);
    rig.Forget();
    rig.Render(2);
    const std::vector<float>& out = rig.Out();
    for (unsigned i = 0; i < 256; ++i) {
        const double f = i / 256.0;
        ASSERT_NEAR(out[i], (f * 0.25 + (1 - f) * 0.5) * 0.5 * oldK, 1e-5) << i;
    }
    EXPECT_NEAR(out.back(), 0.25 * 0.5 * oldK, 1e-5);
}
