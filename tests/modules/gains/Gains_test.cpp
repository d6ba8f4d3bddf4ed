// The four gains and the inverter.
#include <gtest/gtest.h>

#include <limits>

#include "modules/gains/SWGain.h"
#include "modules/gains/SWInvert.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"

using testkit::Rig;

namespace {

template <class P>
class Gain : public ::testing::Test {
protected:
    static constexpr int C = P::kChannels;
    // Channel c fed (c + 1) / 8, every channel but the last (which stays unconnected).
    void FeedAllButLast() {
        // With a single channel this loop feeds nothing, and the only inlet stays unconnected.
        for (int c = 0; c + 1 < C; ++c) rig.Feed(c, (c + 1) / 8.0f);
    }
    Rig<P> rig;
};

using Widths = ::testing::Types<SWMGain, SWSGain, SWQGain, SWOGain>;
TYPED_TEST_SUITE(Gain, Widths);

TYPED_TEST(Gain, HasOneGainForItsChannels) {
    // The base class depends on the type parameter, so its members need TestFixture:: or this-> to
    // be found.
    constexpr int C = TestFixture::C;
    EXPECT_EQ(this->rig.proc.GetInletCount(), C);
    EXPECT_EQ(this->rig.proc.GetOutletCount(), C);
    const MGPropertyTable& t = this->rig.proc.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.GetInfo(0).name, "Gain");
    EXPECT_EQ(testkit::TableText(this->rig.proc), "{ 0 }");
}

TYPED_TEST(Gain, StartsSilentAndRampsEveryChannelAlikeOverOneBlock) {
    constexpr int C = TestFixture::C;
    auto& rig = this->rig;
    this->FeedAllButLast();
    // Connects the channel that the helper leaves out, so that the ramp is checked on all of them.
    rig.Feed(C - 1, 1.0f);
    rig.Render();
    for (int c = 0; c < C; ++c) ASSERT_EQ(rig.Block(c)[0], 0.0f);
    rig.Set("Gain", 1.0);
    rig.Render();
    for (int c = 0; c < C; ++c) {
        const float in = c + 1 < C ? (c + 1) / 8.0f : 1.0f;
        // Sample k has gain (k + 1) / 256: the first is already above zero and sample 255 reaches
        // the full gain. For channel 0, sample 127 is 0.125 x 128 / 256 = 0.0625. Eighths and
        // 256ths are exact in a float, so equality holds.
        for (unsigned k = 0; k < MGBlockSize; ++k) ASSERT_EQ(rig.Block(c)[k], in * float(k + 1) / 256) << c << " " << k;
    }
    rig.Render();
    EXPECT_EQ(rig.Block(C - 1)[0], 1.0f);
}

TYPED_TEST(Gain, AppliesTheFirstGainAtOnceAndLeavesAnUnconnectedChannelSilent) {
    constexpr int C = TestFixture::C;
    auto& rig = this->rig;
    this->FeedAllButLast();
    // Set before the first block, the gain has nothing to ramp from: sample 0 is already (c + 1) /
    // 8 x 0.5.
    rig.Set("Gain", 0.5);
    rig.Render();
    for (int c = 0; c + 1 < C; ++c) EXPECT_EQ(rig.Block(c)[0], (c + 1) / 16.0f);
    for (unsigned k = 0; k < MGBlockSize; ++k) ASSERT_EQ(rig.Block(C - 1)[k], 0.0f);
}

TYPED_TEST(Gain, RecoversFromHostileDocumentValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double v : {nan, inf, -inf, 1e308, -1e308}) {
        // A new rig for each value keeps one bad gain from affecting the next case.
        Rig<TypeParam> rig;
        rig.Feed(0, 0.5f);
        rig.Set("Gain", v);
        rig.Render(2);
        rig.Set("Gain", 0.5);
        // The first block may still ramp from the bad gain; the second must start settled at 0.5 x
        // 0.5 = 0.25.
        rig.Render(2);
        EXPECT_NEAR(rig.Block(0)[0], 0.25f, 1e-7) << v;
    }
}

TYPED_TEST(Gain, ProcessAllocatesNothing) {
    this->FeedAllButLast();
    // Counting starts after the inlets are fed, so only setting the gain and rendering are
    // measured.
    AllocCounter count;
    this->rig.Set("Gain", 0.7);
    this->rig.Render(3);
    EXPECT_EQ(count.Allocations(), 0);
}

TEST(Invert, FlipsTheInputsPolarity) {
    Rig<SWInvert> rig;
    EXPECT_EQ(testkit::TableText(rig.proc), "{  }");
    MGSignal& in = rig.Feed(0);
    // Runs of 32 samples alternate, starting at -1.
    for (unsigned k = 0; k < MGBlockSize; ++k) in[k] = (k / 32) % 2 ? 1.0f : -1.0f;  // full-scale square
    AllocCounter count;
    rig.Render();
    EXPECT_EQ(count.Allocations(), 0);
    for (unsigned k = 0; k < MGBlockSize; ++k) ASSERT_EQ(rig.Block()[k], -in[k]) << k;
}

}  // namespace
