#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <sstream>
#include <thread>

#include "modules/drums/SWDrums.h"
#include "platform/sync/AudioThread.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/common/WaveFiles.h"

namespace {

// A voice at full volume under a master at full volume plays its file x 0.75.
constexpr float kGain = 0.75f;

class Drums : public ::testing::Test {
protected:
    Drums() : rig_(drums_) {
        drums_.volume.SetValue(1.0);
        for (auto& v : drums_.voiceVolume) v.SetValue(1.0);
    }

    // A mono 44100 Hz file holding one value.
    std::string Constant(const char* name, int value, unsigned frames = 44100) {
        return testkit::WriteWave(tmp_.Path(name), 44100, 1, frames, [value](unsigned, int) { return value; });
    }
    const std::vector<float>& Out() const { return rig_.Out(); }

    testkit::TempDir tmp_;
    SWDrums drums_;
    testkit::Rig<SWDrums> rig_;
};

}  // namespace

TEST_F(Drums, PropertiesInTheirStoredOrder) {
    SWDrums d;
    d.file[2].SetValue("kick.wav");
    d.gates[4].SetValue(INT_MIN);
    std::ostringstream text;
    d.WriteProperties(text);
    EXPECT_EQ(text.str(),
              "{ 0, 0, 0, \"\", \"\", \"kick.wav\", \"\", \"\", 0, 0, 0, 0, 0, 0, 0, 0, 0, -2147483648, 0, 0, 0, 0, 0 }");
}

TEST_F(Drums, TheFirstStepSoundsAtItsTickAtEveryTempo) {
    drums_.file[0].SetValue(Constant("c.wav", 16384));
    drums_.gates[0].SetValue(1);
    // Step 0 of the next cycle is tick 192; it lies (192 - position) x samples-per-tick into the block.
    const struct {
        double bpm, position;
        unsigned first;
    } cases[] = {{120, 191.75, 229}, {60, 191.96875, 57}, {480, 191.5, 114}};
    for (const auto& c : cases) {
        drums_.Reset();
        rig_.Forget();
        rig_.Play(c.bpm, c.position);
        rig_.Render(1);
        for (unsigned n = 0; n < c.first; ++n) ASSERT_EQ(Out().at(n), 0.0f) << c.bpm << " " << n;
        for (unsigned n = c.first; n < MGBlockSize; ++n) ASSERT_EQ(Out().at(n), 0.5f * kGain) << c.bpm << " " << n;
    }
}

TEST_F(Drums, AVoicePlaysItsWholeFileAtTheProgramRateAndStops) {
    // Half a second at 22050 Hz, stereo: resampled it is 22050 samples long, not 11025.
    drums_.file[0].SetValue(testkit::WriteWave(tmp_.Path("s.wav"), 22050, 2, 11025, [](unsigned, int) { return 8192; }));
    // More than a second: the first 44100 samples.
    drums_.file[1].SetValue(Constant("long.wav", 4096, 50000));
    drums_.gates[0].SetValue(1);
    drums_.gates[1].SetValue(1 << 8);  // step 8, a beat later
    rig_.Play(120, 0.0);
    rig_.Render(350);
    const float stereo = (0.25f + 0.25f) * 0.76f * kGain;
    EXPECT_FLOAT_EQ(Out().at(0), stereo);
    EXPECT_FLOAT_EQ(Out().at(22049), stereo);
    EXPECT_EQ(Out().at(22050), 0.0f);
    const size_t beat = 22050;  // step 8 = tick 48 = 44100 samples; 48 x 918.75 = 44100
    EXPECT_EQ(Out().at(2 * beat - 1), 0.0f);
    EXPECT_EQ(Out().at(2 * beat), 0.125f * kGain);
    EXPECT_EQ(Out().at(2 * beat + 44099), 0.125f * kGain);
    EXPECT_EQ(Out().at(2 * beat + 44100), 0.0f);
}

TEST_F(Drums, VoicesZeroAndOneChokeEachOther) {
    drums_.file[0].SetValue(Constant("a.wav", 16384));  // 0.5
    drums_.file[1].SetValue(Constant("b.wav", 8192));   // 0.25
    drums_.gates[0].SetValue(1);
    drums_.gates[1].SetValue(1);
    const struct {
        bool choke, mute0;
        float level;
    } cases[] = {{false, false, 0.75f * kGain}, {true, false, 0.5f * kGain}, {true, true, 0.25f * kGain}};
    for (const auto& c : cases) {
        drums_.Reset();
        drums_.gate0And1.SetValue(c.choke);
        drums_.voiceMute[0].SetValue(c.mute0);
        rig_.Forget();
        rig_.Play(120, 0.0);
        rig_.Render(2);
        EXPECT_EQ(Out().at(300), c.level) << c.choke << c.mute0;
    }
}

TEST_F(Drums, ARetriggeredVoiceFadesOverTheTickBefore) {
    drums_.file[0].SetValue(Constant("c.wav", 16384));
    drums_.gates[0].SetValue(0b11);  // steps 0 and 1
    rig_.Play(120, 0.0);
    rig_.Render(30);
    const size_t tick5 = 4593;  // 5 x 918.75, truncated
    const size_t step1 = 5512;  // 6 x 918.75
    EXPECT_EQ(Out().at(tick5), 0.375f);
    for (size_t n = tick5 + 1; n < step1; ++n) ASSERT_LT(Out().at(n), Out().at(n - 1)) << n;
    EXPECT_LT(Out().at(step1 - 1), 0.375f * 2 / 918);
    EXPECT_GE(Out().at(step1 - 1), 0.0f);
    EXPECT_EQ(Out().at(step1), 0.375f) << "the retrigger starts at full gain";
}

TEST_F(Drums, AFadeWhoseRetriggerNeverComesEndsTheVoiceAtSilence) {
    drums_.file[0].SetValue(Constant("c.wav", 16384));
    drums_.gates[0].SetValue(3 << 15);  // steps 15 and 16: the retrigger falls on a bar start
    rig_.Play(120, 90.0);               // step 15
    drums_.mute.SetValue(true);         // latches at step 16, so the retrigger never comes
    rig_.Render(40);
    const size_t bar = 5512;  // tick 96: 6 ticks after the start
    EXPECT_EQ(Out().at(0), 0.375f);
    for (float x : Out()) ASSERT_GE(x, 0.0f) << "the gain never goes below zero";
    for (size_t n = bar; n < Out().size(); ++n) ASSERT_EQ(Out().at(n), 0.0f) << n;
    EXPECT_FALSE(drums_.GetVoice(0).IsSounding());
}

TEST_F(Drums, MutesActAtBarStartsAndAStoppedClockHoldsTheVoices) {
    drums_.file[0].SetValue(Constant("c.wav", 16384));
    drums_.gates[0].SetValue(1 << 0 | 1 << 8 | 1 << 16);
    rig_.Play(120, 0.0);
    rig_.Render(20);
    const double held = drums_.GetVoice(0).position;
    rig_.context.StopClock();
    rig_.Forget();
    rig_.Render(10);
    EXPECT_EQ(testkit::Peak(Out()), 0.0f);
    EXPECT_EQ(drums_.GetVoice(0).position, held);
    rig_.context.StartClock();
    rig_.Forget();
    rig_.Render(1);
    EXPECT_EQ(Out().at(0), 0.375f) << "it continues where it stopped";

    // Mute in the middle of the bar: step 8 still plays, the bar start (step 16) does not.
    rig_.context.SetClockPosition(30.0);
    drums_.mute.SetValue(true);
    rig_.Forget();
    rig_.Render(86);  // to tick 48 + 400 samples
    EXPECT_EQ(Out().at(size_t(18 * 918.75) + 100), 0.375f);
    rig_.Render(160);  // past tick 96
    EXPECT_EQ(Out().at(size_t(66 * 918.75) + 100), 0.0f);
}

TEST_F(Drums, StepThirtyOneBeforeTheClocksZero) {
    // An export pre-roll runs the clock below 0: tick -6 is step 31 of the cycle before.
    drums_.file[0].SetValue(Constant("c.wav", 16384));
    drums_.gates[0].SetValue(INT_MIN);
    rig_.Play(120, -6.5);
    rig_.Render(3);
    EXPECT_EQ(Out().at(458), 0.0f);
    EXPECT_EQ(Out().at(459), 0.375f);
    drums_.Reset();
    EXPECT_FALSE(drums_.GetVoice(0).IsSounding());
}

TEST_F(Drums, FilesThatCannotBePlayed) {
    drums_.file[0].SetValue(tmp_.Path("missing.wav"));
    drums_.file[1].SetValue(Constant("text.wav", 0, 0));
    drums_.file[2].SetValue(
        testkit::WriteTruncatedWave(tmp_.Path("cut.wav"), 44100, 1, 40000, 300, [](unsigned, int) { return 16384; }));
    for (int i = 0; i < 3; ++i) drums_.gates[size_t(i)].SetValue(1);
    rig_.Play(120, 0.0);
    rig_.Render(4);
    EXPECT_EQ(Out().at(299), 0.375f) << "a truncated file plays what it holds";
    EXPECT_EQ(Out().at(300), 0.0f);
}

// A file chosen while the machine plays comes in at a later block; the audio thread neither
// loads nor allocates meanwhile.
TEST_F(Drums, AFileChosenWhilePlayingArrivesAtALaterBlockWithoutAllocating) {
    SWDrums d;
    d.volume.SetValue(1.0);
    d.voiceVolume[0].SetValue(1.0);
    d.gates[0].SetValue(-1);
    testkit::Rig rig(d);
    rig.Play(480, 0.0);
    {
        plat::AudioThreadScope audio;
        rig.Render(1);
    }
    d.file[0].SetValue(Constant("c.wav", 16384));
    long allocations = 0;
    bool sounded = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sounded && std::chrono::steady_clock::now() < until) {
        {
            plat::AudioThreadScope audio;
            AllocCounter count;
            rig.Render(1);
            allocations += count.Allocations();
        }
        sounded = testkit::Peak(rig.Out()) > 0.0f;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(sounded);
    EXPECT_LE(allocations, 0);
}
