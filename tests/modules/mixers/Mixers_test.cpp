// The mono, stereo and pan-pot mixers, every width: gains, ramps, the pan law and which
// channels count as connected.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "modules/mixers/SWMonoMixer.h"
#include "modules/mixers/SWPanPotMixer.h"
#include "modules/mixers/SWStereoMixer.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"

using testkit::Rig;

namespace {

// What a test needs to know of a kind: where a channel comes in, and how many outlets there are.
template <class P>
struct Kind;
template <int N>
struct Kind<SWMonoMixer<N>> {
    static constexpr int kWidth = N, kOutlets = 1, kInlets = N;
    static void FeedChannel(Rig<SWMonoMixer<N>>& r, int c, float v) { r.Feed(c, v); }
    static void UnfeedChannel(Rig<SWMonoMixer<N>>& r, int c) { r.Unfeed(c); }
};
template <int N>
struct Kind<SWStereoMixer<N>> {
    static constexpr int kWidth = N, kOutlets = 2, kInlets = 2 * N;
    // Both inlets of the channel get the same level, so left and right come out equal and one
    // expected value serves both outlets.
    static void FeedChannel(Rig<SWStereoMixer<N>>& r, int c, float v) {
        r.Feed(2 * c, v);
        r.Feed(2 * c + 1, v);
    }
    static void UnfeedChannel(Rig<SWStereoMixer<N>>& r, int c) {
        r.Unfeed(2 * c);
        r.Unfeed(2 * c + 1);
    }
};
template <int N>
struct Kind<SWPanPotMixer<N>> {
    static constexpr int kWidth = N, kOutlets = 2, kInlets = N;
    static void FeedChannel(Rig<SWPanPotMixer<N>>& r, int c, float v) { r.Feed(c, v); }
    static void UnfeedChannel(Rig<SWPanPotMixer<N>>& r, int c) { r.Unfeed(c); }
};

template <class P>
class EveryMixer : public ::testing::Test {
protected:
    using K = Kind<P>;
    static constexpr int N = K::kWidth;

    // Channel c at gain (c + 1) / 16, fed 0.25; pans stay in the centre, where both sides are
    // at unity. Everything here is exact in binary.
    static double ChannelGain(int c) { return (c + 1) / 16.0; }
    void SetGains() {
        for (int c = 0; c < N; ++c) rig.Set("Gain_" + std::to_string(c), ChannelGain(c));
    }
    void FeedAll() {
        for (int c = 0; c < N; ++c) K::FeedChannel(rig, c, 0.25f);
    }
    // The outlets' level with every channel fed at master gain m.
    static float Level(double m) {
        // For two channels at m = 1 this is 0.25 * (1/16 + 2/16) = 0.046875. The sum is formed in
        // double and narrowed once at the end.
        double sum = 0.0;
        for (int c = 0; c < N; ++c) sum += 0.25 * ChannelGain(c) * m;
        return static_cast<float>(sum);
    }
    void ExpectLevel(unsigned sample, float level) {
        for (int o = 0; o < K::kOutlets; ++o) EXPECT_FLOAT_EQ(rig.Block(o)[sample], level) << "outlet " << o << " sample " << sample;
    }

    Rig<P> rig;
};

using AllMixers = ::testing::Types<SWM2Mixer, SWM3Mixer, SWM4Mixer, SWM6Mixer, SWM8Mixer, SWM12Mixer, SWS2Mixer,
                                   SWS3Mixer, SWS4Mixer, SWS6Mixer, SWS8Mixer, SWS12Mixer, SWP2Mixer, SWP3Mixer,
                                   SWP4Mixer, SWP6Mixer, SWP8Mixer, SWP12Mixer>;
TYPED_TEST_SUITE(EveryMixer, AllMixers);

TYPED_TEST(EveryMixer, HasItsWidthInPortsAndProperties) {
    using K = typename TestFixture::K;
    constexpr int N = TestFixture::N;
    auto& p = this->rig.proc;
    EXPECT_EQ(p.GetInletCount(), K::kInlets);
    EXPECT_EQ(p.GetOutletCount(), K::kOutlets);
    const MGPropertyTable& t = p.GetPropertyTable();
    std::vector<std::string> names{"MasterGain"};
    std::string text = "{ 0";
    // Two outlets fit the stereo kind as well; one inlet per channel instead of two is what
    // singles out the pan-pot kind, which has a Pan next to each Gain.
    const bool panPot = K::kOutlets == 2 && K::kInlets == N;
    for (int c = 0; c < N; ++c) {
        names.push_back("Gain_" + std::to_string(c));
        text += ", 0";
        if (panPot) {
            names.push_back("Pan_" + std::to_string(c));
            text += ", 0.5";
        }
    }
    ASSERT_EQ(t.GetCount(), int(names.size()));
    for (int i = 0; i < t.GetCount(); ++i) {
        EXPECT_EQ(t.GetInfo(i).name, names[size_t(i)]);
        EXPECT_EQ(t.GetInfo(i).minimum, 0.0);
        EXPECT_EQ(t.GetInfo(i).maximum, 1.0);
    }
    EXPECT_EQ(testkit::TableText(this->rig.proc), text + " }");
}

TYPED_TEST(EveryMixer, StartsSilentJumpsToTheFirstGainsAndRampsLaterOnesOverOneBlock) {
    this->FeedAll();
    // This block runs with the default gains of 0 and so fixes the ramps at 0. Without it the
    // gains set below would be jumped to, as in the test after this one.
    this->rig.Render();
    for (unsigned k : {0u, 255u}) this->ExpectLevel(k, 0.0f);

    // The first setting of each product after the ramps were set to 0 ramps; after a ramp
    // the output holds.
    this->SetGains();
    this->rig.Set("MasterGain", 0.5);
    this->rig.Render();
    this->ExpectLevel(255, TestFixture::Level(0.5));
    this->rig.Render();
    this->ExpectLevel(0, TestFixture::Level(0.5));
    this->ExpectLevel(255, TestFixture::Level(0.5));

    this->rig.Set("MasterGain", 1.0);
    this->rig.Render();
    // The ramp takes its first step before the first sample, hence k + 1: sample 0 stands at 0.5 +
    // 0.5 / 256, sample 127 at 0.75 and sample 255 at the target itself.
    for (unsigned k : {0u, 127u, 255u})
        this->ExpectLevel(k, TestFixture::Level(0.5 + 0.5 * (k + 1) / 256.0));
    this->rig.Render();
    this->ExpectLevel(0, TestFixture::Level(1.0));
}

TYPED_TEST(EveryMixer, ChannelsConnectedBeforeTheFirstBlockJumpToTheirProduct) {
    this->FeedAll();
    this->SetGains();
    this->rig.Set("MasterGain", 0.5);
    this->rig.Render();
    // Sample 0 tells a jump from a ramp: a ramp from 0 would have reached just 1/256 of the level
    // here.
    this->ExpectLevel(0, TestFixture::Level(0.5));
}

TYPED_TEST(EveryMixer, WithoutConnectedChannelsEveryOutletIsSilent) {
    using K = typename TestFixture::K;
    this->FeedAll();
    this->SetGains();
    this->rig.Set("MasterGain", 1.0);
    this->rig.Render(2);
    // The outlets hold sound before the channels go, so the zeros below show that the block is
    // cleared rather than left with its last content.
    ASSERT_NE(this->rig.Block(0)[0], 0.0f);
    for (int c = 0; c < TestFixture::N; ++c) K::UnfeedChannel(this->rig, c);
    this->rig.Render();
    for (int o = 0; o < K::kOutlets; ++o)
        for (unsigned k = 0; k < MGBlockSize; ++k) ASSERT_EQ(this->rig.Block(o)[k], 0.0f);
}

TYPED_TEST(EveryMixer, RecoversFromHostileDocumentValues) {
    // Whatever a document held, good values afterwards give the right level again.
    const double hostile[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e308, -1e308, -1.0};
    this->FeedAll();
    const MGPropertyTable& t = this->rig.proc.GetPropertyTable();
    for (int i = 0; i < t.GetCount(); ++i) {
        for (double v : hostile) {
            this->rig.Set(t.GetInfo(i).name, v);
            // A ramp that keeps adding to its own value would never leave NaN once there, so
            // blocks are rendered to let the bad value reach whatever the mixer keeps between
            // blocks.
            this->rig.Render(2);
            this->SetGains();
            // The mono and stereo kinds have no Pan, so IndexOf is negative for them. Where there
            // is one it has to go back to the centre, since Level assumes unity on both sides.
            if (t.IndexOf("Pan_0") >= 0)
                for (int c = 0; c < TestFixture::N; ++c) this->rig.Set("Pan_" + std::to_string(c), 0.5);
            this->rig.Set("MasterGain", 1.0);
            this->rig.Render(2);
            for (int o = 0; o < TestFixture::K::kOutlets; ++o)
                ASSERT_NEAR(this->rig.Block(o)[255], TestFixture::Level(1.0), 1e-6)
                    << t.GetInfo(i).name << " = " << v << ", outlet " << o;
        }
    }
}

TYPED_TEST(EveryMixer, ProcessAllocatesNothing) {
    this->FeedAll();
    this->rig.Render();
    AllocCounter count;
    // The count is already running, so setting properties by name falls under it as well as the
    // ramped blocks that follow.
    this->SetGains();
    this->rig.Set("MasterGain", 1.0);
    this->rig.Render(3);
    EXPECT_EQ(count.Allocations(), 0);
}

// The mono and pan-pot kinds skip an unconnected channel altogether.
template <class P>
class SkippingMixer : public EveryMixer<P> {};
using SkippingMixers = ::testing::Types<SWM2Mixer, SWM3Mixer, SWM4Mixer, SWM6Mixer, SWM8Mixer, SWM12Mixer, SWP2Mixer,
                                        SWP3Mixer, SWP4Mixer, SWP6Mixer, SWP8Mixer, SWP12Mixer>;
TYPED_TEST_SUITE(SkippingMixer, SkippingMixers);

TYPED_TEST(SkippingMixer, AChannelConnectedLateJumpsToTheGainSetMeanwhile) {
    using K = typename TestFixture::K;
    constexpr int last = TestFixture::N - 1;
    K::FeedChannel(this->rig, 0, 0.25f);
    this->rig.Set("MasterGain", 1.0);
    this->rig.Render(2);
    // Set while the channel is skipped, so its ramp has not followed. Gain_0 is still 0, which
    // keeps channel 0 out of the result although it is connected.
    this->rig.Set("Gain_" + std::to_string(last), 0.5);
    this->rig.Render(2);
    K::FeedChannel(this->rig, last, 0.5f);
    this->rig.Render();
    // 0.5 * 0.5 = 0.25 from the first sample on; a ramp out of silence would begin at 0.25 / 256.
    for (int o = 0; o < K::kOutlets; ++o) EXPECT_EQ(this->rig.Block(o)[0], 0.25f) << o;
}

TYPED_TEST(SkippingMixer, AMasterChangeMadeWhileAChannelWasUnconnectedReachesItOnReconnection) {
    using K = typename TestFixture::K;
    constexpr int last = TestFixture::N - 1;
    K::FeedChannel(this->rig, 0, 0.25f);
    K::FeedChannel(this->rig, last, 0.5f);
    this->rig.Set("Gain_0", 1.0);
    this->rig.Set("Gain_" + std::to_string(last), 1.0);
    this->rig.Set("MasterGain", 1.0);
    this->rig.Render(2);
    K::UnfeedChannel(this->rig, last);
    // The skipped channel does not take up this change when it happens; its product has to be
    // formed anew when it comes back.
    this->rig.Set("MasterGain", 0.5);
    this->rig.Render(2);
    K::FeedChannel(this->rig, last, 0.5f);
    this->rig.Render(2);
    // Channel 0 gives 0.25 * 0.5 and the last one 0.5 * 0.5. A channel still at the old master
    // would add 0.5 in place of 0.25.
    for (int o = 0; o < K::kOutlets; ++o) EXPECT_EQ(this->rig.Block(o)[255], 0.125f + 0.25f) << o;
}

template <class P>
class StereoMixer : public EveryMixer<P> {};
using StereoMixers = ::testing::Types<SWS2Mixer, SWS3Mixer, SWS4Mixer, SWS6Mixer, SWS8Mixer, SWS12Mixer>;
TYPED_TEST_SUITE(StereoMixer, StereoMixers);

TYPED_TEST(StereoMixer, AChannelWithOneSideConnectedIsHeardOnBothOutlets) {
    constexpr int last = TestFixture::N - 1;
    auto& rig = this->rig;
    rig.Set("MasterGain", 1.0);
    rig.Set("Gain_" + std::to_string(last), 0.5);
    rig.Feed(2 * last, 0.25f);  // left only
    rig.Render();
    EXPECT_EQ(rig.Block(0)[255], 0.125f);
    EXPECT_EQ(rig.Block(1)[255], 0.125f);
    // Gain and master stay as they are from here on, so no ramp is running and sample 0 already
    // shows the new routing.
    rig.Unfeed(2 * last);
    rig.Feed(2 * last + 1, -0.5f);  // right only
    rig.Render();
    EXPECT_EQ(rig.Block(0)[0], -0.25f);
    EXPECT_EQ(rig.Block(1)[0], -0.25f);
    rig.Feed(2 * last, 0.25f);  // both: each side its own
    rig.Render();
    EXPECT_EQ(rig.Block(0)[0], 0.125f);
    EXPECT_EQ(rig.Block(1)[0], -0.25f);
}

TYPED_TEST(StereoMixer, SetsItsRampsEvenWhileNothingIsConnected) {
    // The first block sets every ramp to 0 although no channel is connected, so raising the
    // gains later ramps over the first connected block instead of jumping.
    auto& rig = this->rig;
    rig.Render();
    rig.Set("MasterGain", 1.0);
    rig.Set("Gain_0", 1.0);
    rig.Feed(0, 1.0f);
    rig.Feed(1, 1.0f);
    rig.Render();
    // The ramp climbs by 1/256 a sample: 128 steps by sample 127 make 0.5. The mono and pan-pot
    // kinds would begin at 1 here, since they skip unconnected channels.
    EXPECT_EQ(rig.Block(0)[0], 1.0f / 256);
    EXPECT_EQ(rig.Block(1)[127], 0.5f);
    EXPECT_EQ(rig.Block(0)[255], 1.0f);
}

TEST(PanPotMixer, FollowsTheEqualPowerPanLaw) {
    struct Case {
        double pan;
        float left, right;
    };
    // Left and right mirror each other around 0.5. Between the centre and one side the nearer
    // outlet rises above unity, to 1.2071 at 0.25, so a full-scale input can leave there above 1.
    const Case cases[] = {{0.5, 1.0f, 1.0f}, {0.25, 1.2071f, 0.5f}, {0.75, 0.5f, 1.2071f}, {0.0, 1.0f, 0.0f},
                          {1.0, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        // A fresh mixer for each pan, so its first block jumps to the factors and sample 0 can be
        // compared without a ramp.
        Rig<SWP3Mixer> rig;
        rig.Set("MasterGain", 1.0);
        rig.Set("Gain_1", 1.0);
        rig.Set("Pan_1", c.pan);
        MGSignal& in = rig.Feed(1);
        // The input climbs from -0.5 to just under 0.5, so both signs are covered; sample 100 is
        // -0.109375. in is read again after the render to form the expected values.
        for (unsigned k = 0; k < MGBlockSize; ++k) in[k] = float(k) / 256 - 0.5f;
        rig.Render();
        for (unsigned k : {0u, 100u, 255u}) {
            EXPECT_NEAR(rig.Block(0)[k], c.left * in[k], 1e-4) << "pan " << c.pan << " sample " << k;
            EXPECT_NEAR(rig.Block(1)[k], c.right * in[k], 1e-4) << "pan " << c.pan << " sample " << k;
        }
        if (c.pan == 0.5) {
            EXPECT_EQ(rig.Block(0)[7], in[7]) << "the centre passes the input unchanged";
        }
        if (c.pan == 0.0) {
            EXPECT_LT(std::abs(rig.Block(1)[0]), 1e-7f) << "hard left leaves the right side silent";
        }
    }
}

TEST(PanPotMixer, RampsBothSidesToANewPanOverOneBlock) {
    Rig<SWP2Mixer> rig;
    rig.Feed(0, 1.0f);
    rig.Set("MasterGain", 1.0);
    rig.Set("Gain_0", 1.0);
    rig.Render();
    rig.Set("Pan_0", 0.0);
    rig.Render();
    // From unity on both sides to 1 and about 0.
    EXPECT_EQ(rig.Block(0)[0], 1.0f);
    // The left side goes from 1 to 1 and stays level, while the right one loses 1/256 a sample and
    // is halfway after 128 of them.
    EXPECT_NEAR(rig.Block(1)[127], 0.5f, 1e-6);
    EXPECT_NEAR(rig.Block(1)[255], 0.0f, 1e-7);
}

TEST(MonoMixer, AFeedbackLoopReadsTheOutletsPreviousBlock) {
    // The outlet feeds inlet 1 back; inlet 0 adds 0.25 a block.
    Rig<SWM2Mixer> rig;
    rig.Feed(0, 0.25f);
    // The outlet is read by the same processor that writes it. Process has to use the old block
    // before overwriting it; each pass then adds 0.25 to the last sum.
    ASSERT_TRUE(rig.context.Connect(&rig.proc, 0, &rig.proc, 1));
    rig.Set("MasterGain", 1.0);
    rig.Set("Gain_0", 1.0);
    rig.Set("Gain_1", 1.0);
    // The processor alone: the graph would put its limiter on the loop.
    for (float expected : {0.25f, 0.5f, 0.75f}) {
        rig.proc.Process();
        EXPECT_EQ(rig.Block(0)[0], expected);
        EXPECT_EQ(rig.Block(0)[255], expected);
    }
}

}  // namespace
