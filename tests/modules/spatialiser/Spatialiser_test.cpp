#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "modules/spatialiser/SWSSpat.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

namespace {

// A path of three equal points: the source stands there, whatever the rate.
std::string StandingAt(double x, double y) {
    std::ostringstream os;
    os << x << ',' << y << ", " << x << ',' << y << ", " << x << ',' << y;
    return os.str();
}

void SetPath(Rig<SWSSpat>& rig, const std::string& text) { rig.proc.pathSegments.SetValue(text); }

}  // namespace

TEST(Spatialiser, TableAndDefaults) {
    SWSSpat spat;
    MGPropertyTable& t = spat.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 11);
    EXPECT_EQ(t.GetInfo(0).name, "PathSegments");
    EXPECT_EQ(t.GetInfo(4).name, "PathScale");
    EXPECT_EQ(t.GetInfo(10).name, "ReverbAmount");
    EXPECT_EQ(TableText(spat), "{ \"0,0.5, -0.5,-0.2, 0.5,-0.2\", 0, 0, 0, 1, 0.5, 1, 1, 1, 1, 1 }");
    EXPECT_EQ(spat.GetOutletCount(), 3);
}

// Once the distance has settled, a constant input shows each outlet's gain, and an impulse
// the Doppler delay.
TEST(Spatialiser, GainsAndDelaysAtPointsOfThePlane) {
    struct Case {
        double x, y, separation, scale;
        double left, right, delaySamples, ambience;
    };
    const Case cases[] = {
        {0, -1, 1, 1, 1.000000, 1.000000, 0.0, 0.137931},  // on the listener's line, in the middle
        {0.5, -1, 1, 1, 0.500000, 1.207107, 0.0, 0.137931},  // on the line: panned by x alone
        {0, 0.5, 1, 1, 0.100000, 0.100000, 7736.8421, 0.500000},
        {1, 0, 1, 1, 0.100772, 0.174543, 6199.0180, 0.307692},
        {-0.6, 0.3, 1, 1, 0.130697, 0.100287, 7067.9680, 0.409836},
        {0.8, 0.2, 4, 2, 0.019623, 0.047375, 12759.9269, 0.371747},
        {0, 1.5, 1, 1, 0.038462, 0.038462, 12894.7368, 1.000000},  // depth 2.5: the full ambience
    };
    for (const Case& c : cases) {
        const long impulseAt = 130000 + 37;
        Rig<SWSSpat> rig;
        rig.Feed(0, [&](long n) { return n < 340 * 256 ? 1.0f : n == impulseAt ? 1.0f : 0.0f; });
        SetPath(rig, StandingAt(c.x, c.y));
        rig.Set("SpeakerSeparation", c.separation);
        rig.Set("SpaceScale", c.scale);
        rig.Render(340);  // 1.97 s: settled, and the line is full of the constant
        const size_t last = rig.Out(0).size() - 1;
        EXPECT_NEAR(rig.Out(0)[last], c.left, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(rig.Out(1)[last], c.right, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(rig.Out(2)[last], c.ambience, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(rig.proc.GetDistance(), c.delaySamples / 44100.0 * 342.0 / 40.0, 1e-4);

        rig.Forget();
        rig.Render(246);  // to 3.4 s: the end of the constant, then the impulse and its delayed copy
        const std::vector<float>& left = rig.Out(0);
        double sum = 0, moment = 0;
        for (size_t n = 0; n < left.size(); ++n) {
            const long frame = long(n) + 340 * 256;
            if (frame < 120000) continue;
            sum += left[n];
            moment += left[n] * double(frame);
        }
        ASSERT_GT(sum, 0.0);
        EXPECT_NEAR(sum, c.left, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(moment / sum - impulseAt, c.delaySamples, 0.02) << c.x << "," << c.y;
    }
}

TEST(Spatialiser, WithoutDopplerTheSpeakersCarryTheInputUndelayed) {
    Rig<SWSSpat> rig;
    rig.Feed(0, Sine(300, 0.5));
    SetPath(rig, StandingAt(1, 0));
    rig.Set("DopplerAmount", 0.0);
    rig.Render(200);
    const Signal in = Sine(300, 0.5);
    for (size_t n = 150 * 256; n < rig.Out(0).size(); ++n) {
        ASSERT_NEAR(rig.Out(0)[n], 0.100772 * in(long(n)), 1e-4);
        ASSERT_NEAR(rig.Out(1)[n], 0.174543 * in(long(n)), 1e-4);
    }
}

TEST(Spatialiser, TheSourceGoesRoundThePathAtTheRate) {
    Rig<SWSSpat> rig;
    rig.Render(1);
    // Position 0 of the default path is its second point.
    const MGTrigSplinePath::Point start = rig.proc.GetPath().Evaluate(0.0);
    EXPECT_NEAR(start.x, -0.5, 1e-6);
    EXPECT_NEAR(start.y, -0.2, 1e-6);

    const float step = float(0.5 / (44100.0 / 256));
    rig.Render(344);  // 345 blocks: 2.0 s, one lap and a little
    EXPECT_NEAR(rig.proc.GetPosition(), 345 * step - 1.0f, 1e-4);

    rig.Set("TrajectoryRate", 0.0);
    rig.Render(1);
    const float at = rig.proc.GetPosition(), distance = rig.proc.GetDistance();
    rig.Render(100);
    EXPECT_EQ(rig.proc.GetPosition(), at) << "standing still";
    EXPECT_EQ(rig.proc.GetDistance(), distance) << "and the distance stops following";

    rig.Set("TrajectoryRate", -3.0);  // backwards, for a long while: the position stays within one lap
    rig.Render(20000);
    EXPECT_GE(rig.proc.GetPosition(), 0.0f);
    EXPECT_LE(rig.proc.GetPosition(), 1.0f);
}

// A delay far beyond the line reads the wrapped memory, at the cost of a short one.
TEST(Spatialiser, DelaysBeyondTheLineWrap) {
    Rig<SWSSpat> rig;
    rig.Feed(0, Sine(200, 0.5));
    SetPath(rig, StandingAt(0, 1));
    rig.Set("SpaceScale", 20.0);
    rig.Set("DopplerAmount", 2.0);
    rig.Set("AmplitudeAmount", 0.0);
    rig.Render(400);
    EXPECT_GT(rig.proc.GetDistance() * 80.0 / 342.0, 5.0) << "seconds of delay";
    EXPECT_TRUE(AllFinite(rig.Out(0)));
    EXPECT_GT(Peak(rig.Out(0), 300 * 256), 0.4);
}

// A document's path that is no ring of points keeps the path there was, and says so.
TEST(Spatialiser, AGarbledPathTextIsRefusedWithAMessage) {
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting(posting);
    plat::ScriptedMessages messages;
    plat::ScopedMessages useMessages(messages);

    for (const char* garbled : {"", "0,0.5, -0.5", "0,0.5, -0.5,-0.2, zero,1", "1,2, 3,4", "0;0.5; 1;1; 2;2"}) {
        Rig<SWSSpat> rig;
        const std::string good = "0.1,0.2, 0.3,0.4, -0.5,0.6";
        SetPath(rig, good);
        rig.Render(1);
        const float before = rig.proc.GetPath().XSamples()[100];

        std::istringstream doc("{ \"" + std::string(garbled) + "\", 0, 0, 0, 1, 0.5, 1, 1, 1, 1, 1 }");
        rig.proc.ReadProperties(doc);
        EXPECT_FALSE(doc.fail());
        EXPECT_EQ(rig.proc.pathSegments.GetValue(), good) << garbled;
        posting.RunPending();
        ASSERT_EQ(messages.shown().size(), 1u) << garbled;
        EXPECT_EQ(messages.shown()[0].text, SWSSpat::RefusedPathMessage(garbled));
        messages.clear();

        // Set some other way (a preset): the processor keeps its path all the same.
        SetPath(rig, garbled);
        rig.Render(2);
        EXPECT_EQ(rig.proc.GetPath().XSamples()[100], before) << garbled;
        EXPECT_TRUE(AllFinite(rig.Out(0)));
    }

    Rig<SWSSpat> rig;
    std::istringstream doc("{ \"0,1, 1,0, 0,-1, -1,0\", 0, 0, 0, 1, 0.5, 1, 1, 1, 1, 1 }");
    rig.proc.ReadProperties(doc);
    EXPECT_EQ(rig.proc.pathSegments.GetValue(), "0,1, 1,0, 0,-1, -1,0");
    posting.RunPending();
    EXPECT_TRUE(messages.shown().empty());
}
