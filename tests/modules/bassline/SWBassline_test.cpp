/*
 * Renders the bass line in 256-sample blocks under a controlled clock and checks both its sound
 * and its inner state. A test sets properties, starts the clock with Play at a tempo and tick
 * position, renders, then reads the recorded output or the envelope, contour and pitch. Timing
 * rests on 24 ticks to a beat, 6 to a step and 96 to a bar, so at 120 BPM a tick lasts 918.75
 * samples. Play comes before Render, and Reset separates passes that reuse one processor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "modules/bassline/SWBassline.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"

namespace {

// bass_ is declared before rig_ because the rig is built on it and must be destroyed first. The
// volume is raised here since a new bass line makes no sound.
class Bassline : public ::testing::Test {
protected:
    Bassline() : rig_(bass_) { bass_.volume.SetValue(1.0); }
    const std::vector<float>& Out() const { return rig_.Out(); }

    SWBassline bass_;
    testkit::Rig<SWBassline> rig_;
};

}  // namespace

TEST_F(Bassline, PropertiesInTheirStoredOrder) {
    SWBassline b;
    std::ostringstream text;
    b.WriteProperties(text);
    // The text carries no names, so a value is known by its place alone; moving a property would
    // change what stored documents mean. 65535 is all sixteen gates on, and the two lists hold
    // eight notes each.
    EXPECT_EQ(text.str(),
              "{ 0, 0, 0, 0.5, 0, 0.5, 0.5, 0, 0, 0, 0, 65535, 0, 0, 36 36 36 36 36 36 36 36 , "
              "36 36 36 36 36 36 36 36  }");
}

TEST_F(Bassline, ANewOneIsSilent) {
    SWBassline b;
    testkit::Rig rig(b);
    rig.Play(120, 0.0);
    // 400 blocks are 102400 samples, more than the 88200 of a whole bar at 120 BPM, so every step
    // has had its turn.
    rig.Render(400);
    EXPECT_EQ(testkit::Peak(rig.Out()), 0.0f);
}

TEST_F(Bassline, TheFirstStepSoundsAtItsTickAtEveryTempo) {
    bass_.gates.SetValue(1);  // step 0 only: nothing sounds before it
    const struct {
        double bpm, position;
        size_t first;
    } cases[] = {{120, 95.75, 229}, {75, 95.875, 183}};
    for (const auto& c : cases) {
        SWBassline b;
        b.volume.SetValue(1.0);
        b.gates.SetValue(1);
        testkit::Rig rig(b);
        rig.Play(c.bpm, c.position);
        rig.Render(2);
        for (size_t n = 0; n < c.first; ++n) ASSERT_EQ(rig.Out()[n], 0.0f) << c.bpm << " " << n;
        EXPECT_NE(rig.Out()[c.first], 0.0f) << c.bpm;
        EXPECT_EQ(b.GetNoteFrequency(), 440.0 * std::pow(2.0, (36 - 69) / 12.0)) << "key 36";
    }
}

TEST_F(Bassline, AnUntiedNoteLastsThreeTicks) {
    rig_.Play(120, 0.0);
    rig_.Render(10);  // to sample 2560; tick 3 is at 2756.25
    EXPECT_TRUE(bass_.GetEnvelope().IsHeld());
    rig_.Render(1);
    EXPECT_FALSE(bass_.GetEnvelope().IsHeld());
    // The eleventh block ends at 2816, so 60 of the release's 700 samples have run and 640 remain.
    // A release rounded to the start of the block would leave 444.
    EXPECT_EQ(bass_.GetEnvelope().counter, 700 - (2816 - 2756)) << "released at its own sample";
    EXPECT_NEAR(bass_.GetEnvelope().level, 1.0 - 60.0 / 700.0, 1e-12) << "a release starts from 1";
    EXPECT_GT(testkit::Peak(Out()), 0.01f);
}

TEST_F(Bassline, ATiedStepGlidesToTheNextNoteWithoutRestarting) {
    bass_.notes0.SetAt(1, 48);
    bass_.gates.SetValue(0b11);
    for (const bool tied : {true, false}) {
        bass_.ties.SetValue(tied ? 1 : 0);
        // Without a reset the second pass would begin with the envelope and glide left by the
        // first.
        bass_.Reset();
        rig_.Play(120, 0.0);
        rig_.Render(22);  // step 1 (tick 6) is at 5512.5
        const double c3 = 440.0 * std::pow(2.0, (48 - 69) / 12.0);
        EXPECT_EQ(bass_.GetNoteFrequency(), c3);
        EXPECT_TRUE(bass_.GetEnvelope().IsHeld());
        if (tied) {
            // The contour counts the runs rendered since its note began. 22 blocks put it past 20
            // if it was never restarted; a note begun at sample 5512 has had only the rest of the
            // last block.
            EXPECT_GT(bass_.GetCutoffContour().counter, 20) << "the sweep goes on";
            EXPECT_LT(bass_.GetGlidingFrequency(), c3) << "the pitch glides";
            rig_.Render(8);
            EXPECT_NEAR(bass_.GetGlidingFrequency(), c3, c3 * 0.01) << "within a few blocks";
        } else {
            EXPECT_LE(bass_.GetCutoffContour().counter, 2) << "a fresh note";
            EXPECT_NEAR(bass_.GetGlidingFrequency(), c3, c3 * 1e-9) << "no glide into a fresh note";
        }
    }
}

TEST_F(Bassline, RestsAndNoteBytesThatReadNegative) {
    bass_.notes0.SetAt(1, 0);
    bass_.notes0.SetAt(2, static_cast<std::int8_t>(200));  // a document's 200 reads as -56
    bass_.notes0.SetAt(3, -5);
    bass_.ties.SetValue(1);  // step 0 holds into the rest of step 1
    rig_.Play(120, 0.0);
    // Renders until half a tick past the given one; a block is about 0.28 tick, so it stops well
    // before the next. The clock only moves forward, so calls must go in rising order.
    auto heldAfterTick = [&](int tick) {
        while (rig_.context.GetClockPosition() < tick + 0.5) rig_.Render(1);
        return bass_.GetEnvelope().IsHeld();
    };
    EXPECT_TRUE(heldAfterTick(6)) << "a rest neither starts nor releases at its step";
    EXPECT_FALSE(heldAfterTick(9)) << "released at sub-tick 3 of the rest, which is not tied";
    EXPECT_FALSE(heldAfterTick(12));
    EXPECT_FALSE(heldAfterTick(18)) << "bytes below 1 are rests";
    EXPECT_TRUE(heldAfterTick(24));
}

TEST_F(Bassline, MuteReleasesAtTheNextBarStart) {
    bass_.ties.SetValue(0xffff);  // one endless note
    rig_.Play(120, 40.0);
    rig_.Render(30);
    bass_.mute.SetValue(true);
    while (rig_.context.GetClockPosition() < 95.5) rig_.Render(1);
    EXPECT_TRUE(bass_.GetEnvelope().IsHeld());
    rig_.Render(6);
    EXPECT_FALSE(bass_.GetEnvelope().IsHeld());
    while (rig_.context.GetClockPosition() < 200) rig_.Render(1);
    EXPECT_FALSE(bass_.GetEnvelope().IsHeld()) << "no step starts while muted";
}

TEST_F(Bassline, TheSweepAtLowDecayDoesNotCollapseUnderFlushToZero) {
    bass_.decay.SetValue(0.0);
    rig_.Play(120, 0.0);
    rig_.Render(1);  // with flush-to-zero, as the audio thread runs
    EXPECT_NEAR(bass_.GetCutoffContour().multiplier, 0.870826f, 1e-6f);
    // exp(-100) is about 3.7e-44, under the smallest normal float of about 1.2e-38, so it is
    // flushed to zero. The multiplier must keep its value all the same.
    EXPECT_EQ(bass_.GetCutoffContour().ratio, 0.0f) << "exp(-100) is below the floats";
    EXPECT_GT(bass_.GetCutoffContour().value, 0.5f) << "one step into the sweep, not at its end";
}

TEST_F(Bassline, AStoppedClockStillRunsItsTickLoop) {
    bass_.ties.SetValue(0xffff);
    rig_.Play(120, 0.0);
    rig_.Render(3);
    // At a whole tick the stopped block handles that tick twice and renders an empty run.
    const struct {
        double position;
        int runs;
    } cases[] = {{0.0, 2}, {0.5, 1}};
    for (const auto& c : cases) {
        rig_.context.StopClock();
        rig_.context.SetClockPosition(c.position);
        const int before = bass_.GetCutoffContour().counter;
        rig_.Render(1);
        EXPECT_EQ(bass_.GetCutoffContour().counter - before, c.runs) << c.position;
        EXPECT_FALSE(bass_.GetEnvelope().IsHeld()) << "stopping releases the note";
    }
}

TEST_F(Bassline, SoftClipBendsAboveItsKnee) {
    const struct {
        // The points above 0.5 lie on 1 - 4(1 - x)^3: for 0.6, 1 - 4 x 0.064 = 0.744. At 0.5 the
        // curve meets the straight part, and negative input mirrors positive.
        float in, out;
    } cases[] = {{0.4f, 0.4f}, {0.5f, 0.5f}, {0.6f, 0.744f}, {0.75f, 0.9375f}, {1.0f, 1.0f}, {-0.6f, -0.744f},
                 {0.0f, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(SWBassline::SoftClip(c.in, 2.0f), c.out, 1e-6f) << c.in;
}

TEST_F(Bassline, ResetLeavesTheEnvelopeIdle) {
    rig_.Play(120, 0.0);
    rig_.Render(2);
    ASSERT_TRUE(bass_.GetEnvelope().IsHeld());
    bass_.Reset();
    EXPECT_FALSE(bass_.GetEnvelope().IsHeld());
    EXPECT_EQ(bass_.GetEnvelope().level, 0.0);
}

TEST_F(Bassline, AConnectedInletReplacesTheOscillator) {
    // Feeding zeros still counts as connected, so an oscillator that kept playing would be heard.
    rig_.Feed(0, 0.0f);
    rig_.Play(120, 0.0);
    rig_.Render(40);
    EXPECT_LT(testkit::Peak(Out()), 1e-6f) << "only the filter's dither";
}

TEST_F(Bassline, ProcessAllocatesNothing) {
    bass_.ties.SetValue(0x0f0f);
    // At 480 BPM a tick is about 230 samples, so every block holds at least one. The mask ties
    // steps 0 to 3 and 8 to 11 only, so 200 blocks, over two bars, take in both glides and
    // releases. Two blocks run before counting starts.
    rig_.Play(480, 0.0);
    rig_.Render(2);
    AllocCounter count;
    rig_.Render(200);
    EXPECT_EQ(count.Allocations(), 0);
}
