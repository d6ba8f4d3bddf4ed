/*
 * Checks where the loop player reads in its file, and what it puts out, against the clock. The
 * playback tests write a wave file with known contents, set the player's properties, place the
 * clock with Play and render blocks, then compare with values worked out from tempo, position and
 * file length. Clock positions are in ticks, 96 to a bar, so at 120 beats a minute one tick is
 * 918.75 samples. A newly set file is taken in by a rendered block, so a block has to run before
 * the start position or the output is read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "modules/loopplayer/SWLoopPlayer.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/common/WaveFiles.h"

namespace {

// A file of rising ramps: frame x holds (x mod 30000) - 15000, so what a read position gives
// is known between the ramps' ends.
int Ramp(unsigned i, int) { return int(i % 30000) - 15000; }
// Samples are read back divided by 32768. For x = 44100 the remainder is 14100, so the result is
// -900 / 32768, about -0.0275.
float RampAt(double x) { return float((std::fmod(x, 30000.0) - 15000.0) / 32768.0); }

class LoopPlayer : public ::testing::Test {
protected:
    LoopPlayer() : rig_(player_) {}

    std::string File(const char* name, int rate, int channels, unsigned frames, int (*f)(unsigned, int) = Ramp) {
        return testkit::WriteWave(tmp_.Path(name), rate, channels, frames, f);
    }
    const std::vector<float>& Out(int o = 0) const { return rig_.Out(o); }

    testkit::TempDir tmp_;
    SWLoopPlayer player_;
    testkit::Rig<SWLoopPlayer> rig_;
};

}  // namespace

TEST_F(LoopPlayer, PropertiesInTheirStoredOrder) {
    std::ostringstream text;
    SWLoopPlayer p;
    p.WriteProperties(text);
    EXPECT_EQ(text.str(), "{ \"\", 1, 1, 0, 0 }");
}

TEST_F(LoopPlayer, TheFileFollowsTheClock) {
    // At 120 beats a minute a bar is 88200 samples: a 44100 Hz file of 88200 frames fills one
    // bar at its own speed.
    const std::string bar = File("bar.wav", 44100, 1, 88200);
    const std::string low = File("low.wav", 22050, 1, 44100);
    // file refers to bar or low above, which outlive the table. The starts follow from the tick:
    // 10.5 ticks are 10.5 * 918.75 = 9646.875 frames. A Phase step is a sixteenth of a bar, so -4
    // gives -22050, which wraps to 88200 - 22050 = 66150.
    const struct {
        const char* what;
        const std::string& file;
        double bpm, position;
        int phase, bars;
        bool stretch;
        double start, increment;
    } cases[] = {
        {"the loop start", bar, 120, 0, 0, 1, true, 0, 1},
        {"half way into the loop", bar, 120, 48, 0, 1, true, 44100, 1},
        {"between ticks", bar, 120, 10.5, 0, 1, true, 9646.875, 1},
        {"Phase 4 reads a beat ahead", bar, 120, 0, 4, 1, true, 22050, 1},
        {"Phase -4 a beat behind", bar, 120, 0, -4, 1, true, 66150, 1},
        {"Phase of a whole loop wraps to its start", bar, 120, 0, 16, 1, true, 0, 1},
        {"a slower tempo stretches the file", bar, 60, 24, 0, 1, true, 22050, 0.5},
        {"two bars", bar, 120, 144, 0, 2, true, 66150, 0.5},
        {"BarCount 0 plays one bar", bar, 120, 48, 0, 0, true, 44100, 1},
        {"BarCount -3 plays one bar", bar, 120, 48, 0, -3, true, 44100, 1},
        {"unstretched, at the file's rate", bar, 120, 48, 0, 1, false, 44100, 1},
        {"unstretched 22050 Hz", low, 120, 24, 0, 1, false, 11025, 0.5},
    };
    for (const auto& c : cases) {
        SWLoopPlayer p;
        p.file.SetValue(c.file);
        p.phase.SetValue(c.phase);
        p.barCount.SetValue(c.bars);
        p.stretch.SetValue(c.stretch);
        testkit::Rig rig(p);
        rig.Play(c.bpm, c.position);
        rig.Render(1);
        EXPECT_DOUBLE_EQ(p.GetStartPosition(), c.start) << c.what;
        EXPECT_DOUBLE_EQ(p.GetIncrement(), c.increment) << c.what;
        for (unsigned n : {0u, 1u, 100u, 255u})
            EXPECT_NEAR(rig.Out(0)[n], RampAt(c.start + n * c.increment), 1e-6) << c.what << " " << n;
        EXPECT_EQ(rig.Out(0), rig.Out(1)) << "a mono file feeds both outlets";
    }
}

TEST_F(LoopPlayer, AShortFileLeavesTheRestOfTheLoopSilent) {
    player_.file.SetValue(File("short.wav", 44100, 1, 1000));
    // Unstretched, the 1000 frames end long before the loop of 88200 samples does; the player must
    // neither repeat them nor hold the last one.
    player_.stretch.SetValue(false);
    rig_.Play(120, 0.0);
    rig_.Render(8);
    EXPECT_NEAR(Out().at(999), RampAt(999), 1e-6);
    for (size_t n = 1000; n < Out().size(); ++n) ASSERT_EQ(Out()[n], 0.0f) << n;
}

TEST_F(LoopPlayer, StereoFilesFeedEachOutletItsOwnSide) {
    player_.file.SetValue(File("s.wav", 44100, 2, 88200, [](unsigned i, int c) { return c ? -int(i % 1000) : int(i % 1000); }));
    rig_.Play(120, 0.0);
    rig_.Render(2);
    EXPECT_FLOAT_EQ(Out(0).at(300), 300 / 32768.0f);
    EXPECT_FLOAT_EQ(Out(1).at(300), -300 / 32768.0f);
}

TEST_F(LoopPlayer, TheReadPositionNeverPassesTheLastFrame) {
    // Just below the end of a long file the float of the read position rounds up to the frame
    // count; the frame after it is the guard, never memory past the samples.
    player_.file.SetValue(File("long.wav", 44100, 2, 600000, [](unsigned i, int c) {
        return i == 599999 ? 1000 : (i == 0 ? 3000 + c : 0);
    }));
    // The position lies 2^-20 of a tick before the loop end, which is about frame 599999.994.
    // Floats near 600000 are 0.0625 apart, so as a float this becomes 600000.
    rig_.Play(120, 96.0 - 1.0 / (1 << 20));
    rig_.Render(1);
    EXPECT_GT(player_.GetStartPosition(), 599999.99);
    const double f = player_.GetStartPosition() - 599999;
    // f is about 0.994. The expected value heads for 3000, the first left frame, so the guard has
    // to repeat the start of the file; a zero there would give a dip instead.
    EXPECT_NEAR(Out(0).at(0), (1000 + 2000 * f) / 32768, 0.5 / 32768) << "from the last frame towards the guard";
    for (unsigned n = 1; n < MGBlockSize; ++n) ASSERT_EQ(Out(0)[n], 0.0f) << n;
}

TEST_F(LoopPlayer, MuteSwitchesAtTheBlockThatHoldsTheNextBarStart) {
    player_.file.SetValue(File("bar.wav", 44100, 1, 88200, [](unsigned, int) { return 8000; }));
    rig_.Play(120, 48.0);
    rig_.Render(4);
    player_.mute.SetValue(true);
    std::vector<bool> sounding;
    while (rig_.context.GetClockPosition() < 100) {
        // Drops the recorded output, so that Peak looks at this block alone.
        rig_.Forget();
        const double at = rig_.context.GetClockPosition();
        rig_.Render(1);
        // A block of 256 samples covers about 0.279 ticks. At 95.8 the bar start is 183.75 samples
        // away and falls inside the block, so that whole block must already be silent.
        const bool holdsBarStart = std::ceil(at) == 96.0 && (96.0 - at) * 918.75 < 256;
        EXPECT_EQ(testkit::Peak(Out()) > 0, at < 96.0 && !holdsBarStart) << at;
    }
    EXPECT_FALSE(player_.IsPlaying());
    player_.mute.SetValue(false);
    while (rig_.context.GetClockPosition() < 192.5) rig_.Render(1);
    rig_.Forget();
    rig_.Render(1);
    EXPECT_GT(testkit::Peak(Out()), 0.0f);
}

TEST_F(LoopPlayer, SilentWhileTheClockIsStoppedOrWithoutAFile) {
    rig_.Play(120, 0.0);
    rig_.Render(2);
    EXPECT_EQ(testkit::Peak(Out()), 0.0f);
    player_.file.SetValue(File("bar.wav", 44100, 1, 88200));
    rig_.context.StopClock();
    rig_.Render(2);
    EXPECT_EQ(testkit::Peak(Out()), 0.0f);
    player_.file.SetValue(File("three.wav", 44100, 3, 88200));
    rig_.context.StartClock();
    rig_.Render(2);
    EXPECT_EQ(testkit::Peak(Out()), 0.0f) << "three channels are refused";
}

TEST_F(LoopPlayer, ProcessAllocatesNothing) {
    player_.file.SetValue(File("bar.wav", 44100, 2, 88200));
    rig_.Play(133, 3.0);
    // The first block takes in the new file, so it runs before the count starts.
    rig_.Render(1);
    AllocCounter count;
    rig_.Render(200);
    EXPECT_EQ(count.Allocations(), 0);
}
