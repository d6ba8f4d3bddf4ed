// The 4x4 and 8x8 routing matrices: routing, the gate fades and their speed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "modules/matrices/SWMatrix.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"

using testkit::Rig;

namespace {

template <class P>
class Matrix : public ::testing::Test {
protected:
    static constexpr int N = P::kSize;
    void Gate(int i, int o, bool on) { rig.proc.Gate(i, o).SetValue(on); }
    Rig<P> rig;
};

using Sizes = ::testing::Types<SW4x4Matrix, SW8x8Matrix>;
TYPED_TEST_SUITE(Matrix, Sizes);

TYPED_TEST(Matrix, ListsFadeTimeThenTheGatesRowByRowOfInlets) {
    constexpr int N = TestFixture::N;
    const MGPropertyTable& t = this->rig.proc.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 1 + N * N);
    EXPECT_EQ(t.GetInfo(0).name, "FadeTime");
    EXPECT_EQ(t.GetInfo(0).maximum, 100000.0);
    EXPECT_EQ(t.GetInfo(1).name, "Gate0_0");
    EXPECT_EQ(t.GetInfo(2).name, "Gate0_1");
    EXPECT_EQ(t.GetInfo(1 + N).name, "Gate1_0");
    EXPECT_EQ(t.GetInfo(N * N).name, "Gate" + std::to_string(N - 1) + "_" + std::to_string(N - 1));
    // Builds the stored text with the gate at index k == open set; -1 matches no index, so all
    // gates are shut. Gate i_o has index i * N + o, which makes 3_0 index 12 in the 4x4 matrix.
    auto text = [](int open) {
        std::string t = "{ 50";
        for (int k = 0; k < N * N; ++k) t += k == open ? ", 1" : ", 0";
        return t + " }";
    };
    EXPECT_EQ(testkit::TableText(this->rig.proc), text(-1));
    // The gate of inlet 3 and outlet 0 stands at the start of row 3.
    this->Gate(3, 0, true);
    EXPECT_EQ(testkit::TableText(this->rig.proc), text(3 * N));
}

TYPED_TEST(Matrix, RoutesEachInletToTheOutletsItsGatesOpen) {
    constexpr int N = TestFixture::N;
    auto& rig = this->rig;
    rig.Set("FadeTime", 0.0);
    // Inlet i carries i + 1, so a level on an outlet tells which inlet it came from and 0 is left
    // to mean silence.
    for (int i = 0; i < N; ++i) rig.Feed(i, float(i + 1));
    rig.Render();
    for (int o = 0; o < N; ++o) ASSERT_EQ(rig.Block(o)[0], 0.0f) << "a new matrix is silent";

    for (int i = 0; i < N; ++i) {
        for (int o = 0; o < N; ++o) {
            this->Gate(i, o, true);
            rig.Render();
            for (int p = 0; p < N; ++p)
                ASSERT_EQ(rig.Block(p)[0], p == o ? float(i + 1) : 0.0f) << "gate " << i << "_" << o << ", outlet " << p;
            this->Gate(i, o, false);
        }
    }
    // Two inlets into one outlet are summed.
    this->Gate(0, N - 1, true);
    this->Gate(N - 1, N - 1, true);
    rig.Render();
    EXPECT_EQ(rig.Block(N - 1)[255], float(1 + N));
}

TYPED_TEST(Matrix, FadesAGateInAndOutAlongItsOnePole) {
    auto& rig = this->rig;
    rig.Feed(0, 1.0f);
    this->Gate(0, 1, true);
    // 50 ms: a corner at 20 Hz.
    const double d = 2.0 - std::cos(20.0 * 2.0 * 3.1415926 / MGSampleRate);
    // The gain follows g = b * g + a, with b about 0.99715 here. The samples below are compared
    // exactly, so the rounding of this formula matters: regrouping the terms or adding digits of
    // pi can fail the test.
    const double b = d - std::sqrt(d * d - 1.0), a = 1.0 - b;
    double g = 0.0;
    int blocks = 0;
    for (; blocks < 200 && rig.proc.CellGain(0, 1) != 1.0; ++blocks) {
        rig.Render();
        for (unsigned k = 0; k < MGBlockSize; ++k) {
            // Near 1 the recursion is cut off to exactly 1 and then no longer run. Starting from
            // 0, the remainder b^n falls under 1e-7 after some 5660 samples, about 22 blocks.
            if (g != 1.0) g = b * g + a > 0.9999999 ? 1.0 : b * g + a;
            ASSERT_EQ(rig.Block(1)[k], static_cast<float>(g)) << "block " << blocks << " sample " << k;
        }
        EXPECT_EQ(rig.Block(0)[0], 0.0f);
    }
    EXPECT_GT(blocks, 10) << "a fade takes a while";
    EXPECT_LT(blocks, 200) << "and ends at exactly 1";
    rig.Render();
    EXPECT_EQ(rig.Block(1)[0], 1.0f);

    this->Gate(0, 1, false);
    rig.Render();
    EXPECT_LT(rig.Block(1)[255], 1.0f);
    EXPECT_GT(rig.Block(1)[255], 0.0f);
    // Decay alone would leave around 1e-63 after 200 blocks, so the exact 0 expected here needs a
    // cut-off at the lower end too.
    rig.Render(200);
    EXPECT_EQ(rig.proc.CellGain(0, 1), 0.0);
    EXPECT_EQ(rig.Block(1)[0], 0.0f);
}

TYPED_TEST(Matrix, SwitchesAtOnceForFadeTimesTooShortToFadeOrNotANumber) {
    // Below two samples the one-pole's corner would fold back past half the sample rate.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Two samples last about 0.04535 ms, so 0.045 sits just below the limit and 0.05 further down
    // just above it. NaN is false in every ordered comparison, so a plain less-than check would
    // miss it.
    for (double ms : {0.0, 1000.0 / 44100, 0.045, -1.0, nan, -inf}) {
        Rig<TypeParam> rig;
        rig.Set("FadeTime", ms);
        rig.Feed(0, 0.5f);
        rig.proc.Gate(0, 0).SetValue(true);
        rig.Render();
        EXPECT_EQ(rig.Block(0)[0], 0.5f) << ms;
        rig.proc.Gate(0, 0).SetValue(false);
        rig.Render();
        EXPECT_EQ(rig.Block(0)[0], 0.0f) << ms;
    }
    // An endless one fades as the longest does, 100 seconds.
    std::vector<float> faded[2];
    for (int k = 0; k < 2; ++k) {
        Rig<TypeParam> rig;
        rig.Set("FadeTime", k ? inf : 100000.0);
        rig.Feed(0, 0.5f);
        rig.proc.Gate(0, 0).SetValue(true);
        rig.Render();
        faded[k].assign(rig.Block(0).Data(), rig.Block(0).Data() + MGBlockSize);
    }
    EXPECT_EQ(faded[1], faded[0]);
    EXPECT_LT(faded[1][255], 0.01f);
    // Just above two samples it fades, fast.
    Rig<TypeParam> rig;
    rig.Set("FadeTime", 0.05);
    rig.Feed(0, 0.5f);
    rig.proc.Gate(0, 0).SetValue(true);
    rig.Render();
    // 0.05 ms puts the corner at 20 kHz, where a is about 0.826: the first sample is near 0.413
    // and the fade is complete within some ten samples.
    EXPECT_GT(rig.Block(0)[0], 0.0f);
    EXPECT_LT(rig.Block(0)[0], 0.5f);
    EXPECT_EQ(rig.Block(0)[255], 0.5f);
}

TYPED_TEST(Matrix, AFeedbackLoopReadsTheOutletsPreviousBlock) {
    auto& rig = this->rig;
    rig.Set("FadeTime", 0.0);
    rig.Feed(0, 0.25f);
    ASSERT_TRUE(rig.context.Connect(&rig.proc, 0, &rig.proc, 1));
    this->Gate(0, 0, true);
    this->Gate(1, 0, true);
    this->Gate(1, 1, true);  // outlet 1 carries outlet 0's previous block
    // The processor alone: the graph would put its limiter on the loop.
    for (float expected : {0.25f, 0.5f, 0.75f}) {
        // Inlet 1 brings the last block of outlet 0, so each pass adds 0.25. Outlet 1 must lag by
        // one pass: writing outlet 0 before inlet 1 has been read would put the new sum there.
        rig.proc.Process();
        EXPECT_EQ(rig.Block(0)[0], expected);
        EXPECT_EQ(rig.Block(1)[255], expected - 0.25f);
    }
}

TYPED_TEST(Matrix, ProcessAllocatesNothing) {
    constexpr int N = TestFixture::N;
    for (int i = 0; i < N; ++i) this->rig.Feed(i, 0.5f);
    // 3 shares no factor with 4 or 8, so each inlet gets an outlet of its own. The default 50 ms
    // fades are still running during the counted blocks.
    for (int i = 0; i < N; ++i) this->Gate(i, (i * 3) % N, true);
    AllocCounter count;
    this->rig.Render(3);
    EXPECT_EQ(count.Allocations(), 0);
}

}  // namespace
