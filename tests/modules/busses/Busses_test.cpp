// The mono and stereo busses of every width and the crossfader.
#include <gtest/gtest.h>

#include <limits>

#include "modules/busses/SWCrossfader.h"
#include "modules/busses/SWMonoBuss.h"
#include "modules/busses/SWStereoBuss.h"
#include "modules/common/SWWidths.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"

using testkit::Rig;

namespace {

// One rig per width is fed and unfed step by step, so each check also shows that the buss follows
// changes of connection between blocks. The levels are exact binary fractions, which allows
// comparing for equality.
TEST(MonoBuss, SumsItsConnectedInletsUnscaledAtEveryWidth) {
    for (int n : kSWWidths) {
        SCOPED_TRACE(n);
        Rig<SWMonoBuss> rig(n);
        EXPECT_EQ(rig.proc.GetInletCount(), n);
        EXPECT_EQ(rig.proc.GetOutletCount(), 1);
        EXPECT_EQ(testkit::TableText(rig.proc), "{  }");
        rig.Render();
        EXPECT_EQ(rig.Block()[0], 0.0f);

        // Full scale on the first and last inlet peaks at 2; one in between adds its own.
        rig.Feed(0, 1.0f);
        rig.Feed(n - 1, 1.0f);
        rig.Render();
        EXPECT_EQ(rig.Block()[0], 2.0f);
        // Feeding an inlet again replaces its signal. For n = 2 inlet n / 2 is also inlet n - 1,
        // so the sum is 1 - 0.25 = 0.75; for wider busses it is 2 - 0.25 = 1.75.
        rig.Feed(n / 2, -0.25f);
        rig.Render();
        EXPECT_EQ(rig.Block()[255], n == 2 ? 0.75f : 1.75f) << "with two inlets the middle one is the last";

        rig.Unfeed(0);
        rig.Unfeed(n - 1);
        // With two inlets this repeats the line above on the same inlet, so Unfeed is also called
        // on one that is already free.
        rig.Unfeed(n / 2);
        rig.Render();
        EXPECT_EQ(rig.Block()[0], 0.0f) << "nothing connected is silence";
    }
}

// Pair i uses inlets 2i (left) and 2i + 1 (right). A pair with both sides keeps them apart; a pair
// with one side goes to both outlets.
TEST(StereoBuss, HearsAOneSidedPairOnBothOutletsAtEveryWidth) {
    for (int n : kSWWidths) {
        SCOPED_TRACE(n);
        Rig<SWStereoBuss> rig(n);
        EXPECT_EQ(rig.proc.GetInletCount(), 2 * n);
        EXPECT_EQ(rig.proc.GetOutletCount(), 2);
        EXPECT_EQ(testkit::TableText(rig.proc), "{  }");

        rig.Feed(0, 0.5f);  // pair 0: both sides
        rig.Feed(1, -0.5f);
        rig.Render();
        EXPECT_EQ(rig.Block(0)[0], 0.5f);
        EXPECT_EQ(rig.Block(1)[0], -0.5f);

        const int last = n - 1;
        // The lone right side adds 0.125 to each outlet: 0.5 becomes 0.625 and -0.5 becomes
        // -0.375, while pair 0 stays separate.
        rig.Feed(2 * last + 1, 0.125f);  // last pair: right only
        rig.Render();
        EXPECT_EQ(rig.Block(0)[0], 0.625f);
        EXPECT_EQ(rig.Block(1)[0], -0.375f);

        rig.Unfeed(0);
        rig.Unfeed(1);
        rig.Unfeed(2 * last + 1);
        rig.Feed(2 * last, 0.25f);  // left only, alone
        rig.Render();
        EXPECT_EQ(rig.Block(0)[0], 0.25f);
        EXPECT_EQ(rig.Block(1)[0], 0.25f);

        rig.Unfeed(2 * last);
        rig.Render();
        EXPECT_EQ(rig.Block(0)[0], 0.0f);
        EXPECT_EQ(rig.Block(1)[0], 0.0f);
    }
}

TEST(Busses, ProcessAllocatesNothing) {
    Rig<SWMonoBuss> mono(12);
    Rig<SWStereoBuss> stereo(12);
    for (int i = 0; i < 12; ++i) mono.Feed(i, 0.1f);
    // Steps of three hit inlets 0, 3, 6, 9 and so on, so each fed pair has one side only, left and
    // right in turn, and every third pair stays empty.
    for (int i = 0; i < 24; i += 3) stereo.Feed(i, 0.1f);
    AllocCounter count;
    mono.Render(2);
    stereo.Render(2);
    EXPECT_EQ(count.Allocations(), 0);
}

TEST(Crossfader, HasItsFourProperties) {
    Rig<SWCrossfader> rig;
    const MGPropertyTable& t = rig.proc.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 4);
    const char* names[] = {"MasterGain", "TrimA", "TrimB", "Fade"};
    const double maxima[] = {1.5, 1.5, 1.5, 1.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.GetInfo(i).name, names[i]);
        EXPECT_EQ(t.GetInfo(i).maximum, maxima[i]);
    }
    // The new state is unity gain throughout with the fader fully at A, which the following tests
    // rely on when they leave properties unset.
    EXPECT_EQ(testkit::TableText(rig.proc), "{ 1, 1, 1, 0 }");
}

TEST(Crossfader, ANewOneFadesSourceAInFromSilence) {
    Rig<SWCrossfader> rig;
    rig.Feed(0, 1.0f);
    rig.Feed(1, 1.0f);
    rig.Render();
    // The 5 Hz smoother's first step, and the right outlet going on where the left one ended.
    EXPECT_NEAR(rig.Block(0)[0], 0.0007121f, 1e-7);
    // One smoother serves the left block and then the right, so it takes 512 steps per block of
    // 256 samples. With an input of 1 the right outlet's last sample is the gain itself.
    EXPECT_GT(rig.Block(1)[0], rig.Block(0)[255]);
    EXPECT_EQ(rig.Block(1)[255], rig.proc.GainA());
    // Within about a tenth of a second A is at unity.
    rig.Render(16);
    EXPECT_NEAR(rig.Block(0)[255], 1.0f, 5e-3);
}

TEST(Crossfader, FadesFromAToBThroughBothAtFullTrim) {
    struct Case {
        double fade;
        float level;  // A at 1, B at 0.5
    };
    // These levels fit a gain of min(1, 2(1 - fade)) for A and min(1, 2 fade) for B. At 0.25 that
    // is 1 + 0.5 x 0.5 = 1.25, at 0.75 it is 0.5 + 0.5 = 1.
    const Case cases[] = {{0.0, 1.0f}, {0.25, 1.25f}, {0.5, 1.5f}, {0.75, 1.0f}, {1.0, 0.5f}};
    for (const Case& c : cases) {
        Rig<SWCrossfader> rig;
        rig.Feed(0, 1.0f);
        rig.Feed(1, 1.0f);
        rig.Feed(2, 0.5f);
        rig.Feed(3, 0.5f);
        rig.Set("Fade", c.fade);
        rig.Render(200);
        // A single-precision one-pole settles within about 1e-4 of its target.
        EXPECT_NEAR(rig.Block(0)[255], c.level, 1e-4) << "fade " << c.fade;
        EXPECT_EQ(rig.Block(1)[255], rig.Block(0)[255]) << "in steady state both sides carry the same gain";
        if (c.fade == 1.0) {
            EXPECT_EQ(rig.proc.GainA(), 0.0f) << "A has decayed to exactly nothing";
        }
    }
}

TEST(Crossfader, TrimsAndMasterScaleTheirSources) {
    Rig<SWCrossfader> rig;
    rig.Feed(0, 1.0f);
    rig.Feed(2, 1.0f);
    // Mid-fade leaves both sources at full gain, so only trim times master remains: 0.5 x 0.5 =
    // 0.25 and 1.5 x 0.5 = 0.75. Only left inlets are fed, yet the right outlet carries the sum of
    // 1.
    rig.Set("Fade", 0.5);
    rig.Set("TrimA", 0.5);
    rig.Set("TrimB", 1.5);
    rig.Set("MasterGain", 0.5);
    rig.Render(200);
    EXPECT_NEAR(rig.proc.GainA(), 0.25f, 1e-4);
    EXPECT_NEAR(rig.proc.GainB(), 0.75f, 1e-4);
    EXPECT_NEAR(rig.Block(1)[0], 1.0f, 1e-4);
}

TEST(Crossfader, PlaysASourceWithOneSideConnectedOnBothOutlets) {
    Rig<SWCrossfader> rig;
    rig.Feed(2, 0.5f);  // B's left only
    // The zero is exact because B's gain starts at 0 and its target is 0 too, so the smoother
    // never moves.
    rig.Render(50);
    EXPECT_EQ(rig.Block(0)[255], 0.0f) << "B is silent while the fader stands at A";
    rig.Set("Fade", 1.0);
    rig.Render(200);
    EXPECT_NEAR(rig.Block(0)[255], 0.5f, 1e-4);
    EXPECT_EQ(rig.Block(1)[255], rig.Block(0)[255]);
}

TEST(Crossfader, RecoversFromHostileDocumentValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const char* name : {"MasterGain", "TrimA", "TrimB", "Fade"}) {
        for (double v : {nan, inf, -inf, 1e300, -1e300}) {
            // A new rig for each value keeps one case's state out of the next.
            Rig<SWCrossfader> rig;
            rig.Feed(0, 1.0f);
            rig.Feed(3, 1.0f);
            rig.Set("Fade", 0.5);
            rig.Set(name, v);
            // The smoother feeds on its own last value, so a NaN or infinity that got into it
            // would stay for good. These blocks give it the chance before a normal value returns.
            rig.Render(10);
            // Fade goes back to its middle and the gains to 1, so A and B, each fed on one side
            // only, must add up to 2 again.
            rig.Set(name, name[0] == 'F' ? 0.5 : 1.0);
            rig.Render(1000);
            EXPECT_NEAR(rig.Block(0)[255], 2.0f, 1e-3) << name << " = " << v;
        }
    }
}

TEST(Crossfader, ProcessAllocatesNothing) {
    Rig<SWCrossfader> rig;
    for (int i = 0; i < 4; ++i) rig.Feed(i, 0.5f);
    AllocCounter count;
    // Set falls inside the count, so changing a property must not allocate either. The new fade
    // sets the gains moving, which makes the three blocks cover smoothing in progress.
    rig.Set("Fade", 0.3);
    rig.Render(3);
    EXPECT_EQ(count.Allocations(), 0);
}

}  // namespace
