#include "core/patch/SWSoundIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/patch/SWIOContraptionPool.h"
#include "tests/SpecialFiles.h"
#include "tests/core/patch/SWIOTestKit.h"

namespace {

class SoundIn : public ::testing::Test {
protected:
    void SetUp() override { in = SWIOContraptionPool::Instance().ClaimSoundIn(); }
    void TearDown() override { SWIOContraptionPool::DestroyInstance(); }

    // Frame f of the test files holds f % 1000 + 1 on the left and its negative on
    // the right, so silence (0) never looks like data.
    static std::int16_t Value(int f) { return static_cast<std::int16_t>(f % 1000 + 1); }
    std::string Stereo(int frames, const char* name = "stereo.wav") {
        std::vector<std::int16_t> s;
        for (int f = 0; f < frames; ++f) {
            s.push_back(Value(f));
            s.push_back(static_cast<std::int16_t>(-Value(f)));
        }
        const std::string p = dir.Path(name);
        iokit::WriteWave(p, 2, 44100, s);
        return p;
    }
    void Open(const std::string& path) {
        in->useADC.SetValue(false);
        in->inputFile.SetValue(path);
        in->Reset();
    }
    // Pulls n blocks in file mode; returns the left outlet's samples as 16-bit values.
    std::vector<int> Pull(int blocks, std::vector<int>* right = nullptr) {
        std::vector<int> out;
        for (int b = 0; b < blocks; ++b) {
            float lp, rp;
            in->PullBlock(nullptr, 0, 2, lp, rp);
            for (unsigned i = 0; i < MGBlockSize; ++i) {
                out.push_back(static_cast<int>(std::lround(in->OutputLeft()[i] * 32768.0f)));
                if (right) right->push_back(static_cast<int>(std::lround(in->OutputRight()[i] * 32768.0f)));
            }
        }
        return out;
    }
    static int DataFrames(const std::vector<int>& left) {
        int n = 0;
        for (int v : left) n += v != 0;
        return n;
    }

    iokit::TempDir dir;
    SWSoundIn* in = nullptr;
};

}  // namespace

TEST_F(SoundIn, DeviceInputAtItsChannelOffsetOrSilenceWithoutADevice) {
    float lp = 1, rp = 1;
    in->OutputLeft().Fill(0.5f);
    in->PullBlock(nullptr, 0, 2, lp, rp);
    EXPECT_EQ(in->OutputLeft()[7], 0.0f);
    EXPECT_EQ(lp, 0.0f);

    // A four-channel device, the port on channels 3 and 4.
    std::vector<std::int16_t> dev(4 * MGBlockSize, 0);
    for (unsigned f = 0; f < MGBlockSize; ++f) {
        dev[4 * f + 2] = 16384;
        dev[4 * f + 3] = -8192;
    }
    dev[4 * 9 + 3] = -32767;
    in->PullBlock(dev.data(), 2, 4, lp, rp);
    EXPECT_EQ(in->OutputLeft()[0], 0.5f);
    EXPECT_EQ(in->OutputRight()[0], -0.25f);
    EXPECT_FLOAT_EQ(lp, 16384.0f / 32767.0f);
    EXPECT_FLOAT_EQ(rp, 1.0f);
}

TEST_F(SoundIn, OpeningChecksTheFileAndAMonoFilePlaysOnBothOutlets) {
    const std::string mono = dir.Path("mono.wav");
    iokit::WriteWave(mono, 1, 22050, std::vector<std::int16_t>(2205, 3000));
    Open(mono);
    EXPECT_TRUE(in->fileIsGood.GetValue());
    EXPECT_FALSE(in->IsPlaying());
    EXPECT_DOUBLE_EQ(in->duration.GetValue(), 100.0) << "the file's own rate";
    EXPECT_FALSE(in->inputFile.IsChanged());

    in->active.SetValue(true);
    float lp, rp;
    in->PullBlock(nullptr, 0, 2, lp, rp);
    EXPECT_EQ(in->OutputLeft()[10], 3000.0f / 32768.0f);
    EXPECT_EQ(in->OutputRight()[10], 3000.0f / 32768.0f);
    EXPECT_EQ(lp, rp);

    // Files that cannot be played: missing, not a wave file, three channels.
    const std::string text = dir.Path("text.wav");
    std::ofstream(text) << "not a wave file";
    const std::string three = dir.Path("three.wav");
    iokit::WriteWave(three, 3, 44100, std::vector<std::int16_t>(300, 5));
    for (const std::string& bad : {dir.Path("missing.wav"), text, three}) {
        Open(bad);
        EXPECT_FALSE(in->fileIsGood.GetValue()) << bad;
        in->active.SetValue(true);
        EXPECT_EQ(DataFrames(Pull(2)), 0) << bad;
    }
}

// An input file that is no file (a pipe nobody writes to, a device, a socket, a folder) is
// refused at once as a missing one is, and the outlets stay silent.
TEST_F(SoundIn, AnInputFileThatIsNoFileIsRefusedAtOnce) {
    testkit::SpecialFiles special(dir);
    for (const auto& s : special.All()) {
        SCOPED_TRACE(s.what);
        Open(Stereo(1000));
        ASSERT_TRUE(in->fileIsGood.GetValue());
        EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { Open(s.path); }));
        EXPECT_FALSE(in->fileIsGood.GetValue());
        in->active.SetValue(true);
        EXPECT_EQ(DataFrames(Pull(2)), 0);
    }
    EXPECT_TRUE(special.Untouched());
}

TEST_F(SoundIn, AFilePlaysToItsLastFrameThenStops) {
    struct Case {
        int frames;
        bool rewind;
    };
    // 30000 frames reach past the two prefilled buffers; 1000 fit in the first.
    for (const Case c : {Case{30000, false}, Case{30000, true}, Case{1000, false}, Case{22050, false}}) {
        Open(Stereo(c.frames));
        in->autoRewind.SetValue(c.rewind);
        in->active.SetValue(true);
        std::vector<int> right;
        const int blocks = c.frames / 256 + 3;
        std::vector<int> left = Pull(blocks, &right);
        ASSERT_EQ(DataFrames(left), c.frames) << c.frames;
        for (int f = 0; f < c.frames; f += 997) {
            EXPECT_EQ(left[f], Value(f));
            EXPECT_EQ(right[f], -Value(f));
        }
        EXPECT_FALSE(in->IsPlaying());
        EXPECT_DOUBLE_EQ(in->location.GetValue(), c.rewind ? 0.0 : in->duration.GetValue());
    }

    // Active stays on while the last frames still play.
    Open(Stereo(30000));
    in->active.SetValue(true);
    Pull(30000 / 256);
    EXPECT_TRUE(in->IsPlaying());
    Pull(1);
    EXPECT_FALSE(in->IsPlaying());

    // Played again without rewinding it stays at its end; with rewinding it starts over.
    in->active.SetValue(true);
    EXPECT_EQ(DataFrames(Pull(2)), 0);
    in->autoRewind.SetValue(true);
    in->active.SetValue(true);
    EXPECT_EQ(Pull(1)[0], Value(0));
}

TEST_F(SoundIn, ALoopedFileGetsItsDelayOfSilenceAndStartsAgain) {
    // A long file and one far shorter than a buffer, each looped twice and more.
    for (int frames : {50000, 700}) {
        Open(Stereo(frames));
        in->loop.SetValue(true);
        in->loopDelay.SetValue(1000.0);
        in->active.SetValue(true);
        const int period = frames + 44100;
        std::vector<int> right;
        std::vector<int> left = Pull((3 * period) / 256 + 1, &right);
        for (int f = 0; f < 3 * period - 256; ++f) {
            const int at = f % period;
            const int want = at < frames ? Value(at) : 0;
            ASSERT_EQ(left[f], want) << frames << " frame " << f;
            ASSERT_EQ(right[f], -want) << frames << " frame " << f;
        }
        EXPECT_TRUE(in->IsPlaying());
    }
    // A delay that is not a number, negative or huge stays countable.
    Open(Stereo(300));
    in->loop.SetValue(true);
    in->active.SetValue(true);
    for (double d : {-5.0, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        in->loopDelay.SetValue(d);
        Pull(200);
    }
}

TEST_F(SoundIn, SettingLocationMovesPlaybackAtTheNextRefillWithinTheFile) {
    Open(Stereo(200000));
    in->active.SetValue(true);
    Pull(10);
    // Seek to 2000 ms = frame 88200; the two buffers already read play first.
    in->location.SetValue(2000.0);
    std::vector<int> left = Pull(2 * 22050 / 256 + 2);
    const int jump = 2 * 22050 - 10 * 256;
    EXPECT_EQ(left[jump - 1], Value(2 * 22050 - 1));
    EXPECT_EQ(left[jump], Value(88200));
    EXPECT_GT(in->location.GetValue(), 2000.0);
    EXPECT_FALSE(in->location.IsChanged()) << "its own update does not seek";

    // A position from a document outside the file is held within it.
    struct Case {
        double ms;
        int first;
    };
    for (const Case c : {Case{-500.0, Value(0)}, Case{1e12, 0}, Case{std::numeric_limits<double>::quiet_NaN(), Value(0)}}) {
        in->location.SetValue(c.ms);
        in->autoRewind.SetValue(false);
        in->active.SetValue(false);
        Pull(1);
        in->active.SetValue(true);
        EXPECT_EQ(Pull(1)[0], c.first) << c.ms;
    }
}

TEST_F(SoundIn, OnAFileThreadABufferNotReadInTimePlaysSilenceAndTheFileGoesOnWhereItWas) {
    SWFileThread thread;
    Open(Stereo(100000));
    thread.Attach(*in);
    ASSERT_TRUE(in->IsOnFileThread());
    in->active.SetValue(true);
    // The file sounds once the file thread has read its first buffers.
    std::vector<int> left = Pull(1);
    thread.WaitIdle();
    EXPECT_TRUE(in->IsPlaying());
    std::vector<int> more = Pull(2);
    left.insert(left.end(), more.begin(), more.end());
    EXPECT_TRUE(in->IsSounding());

    // Held up, the file thread fills nothing: two buffers play, then silence.
    iokit::FileThreadBlocker blocker(thread);
    blocker.Hold();
    more = Pull(200);
    left.insert(left.end(), more.begin(), more.end());
    EXPECT_GT(in->GetDropouts(), 0);
    EXPECT_EQ(left.back(), 0);
    const long dropouts = in->GetDropouts();

    blocker.Release();
    thread.WaitIdle();
    more = Pull(100);
    left.insert(left.end(), more.begin(), more.end());
    EXPECT_EQ(in->GetDropouts(), dropouts);

    // Every frame in order, none lost, whatever silence came between.
    std::vector<int> data;
    for (int v : left)
        if (v != 0) data.push_back(v);
    ASSERT_GE(data.size(), 44100u + 20000u);
    for (std::size_t f = 0; f < data.size(); ++f) ASSERT_EQ(data[f], Value(static_cast<int>(f))) << f;

    // Detached, it reads inline again: the next buffer is there when it is needed.
    thread.Detach(*in);
    EXPECT_FALSE(in->IsOnFileThread());
    more = Pull(100);
    ASSERT_LE(data.size() + more.size(), 100000u);
    for (std::size_t i = 0; i < more.size(); ++i)
        ASSERT_EQ(more[i], Value(static_cast<int>(data.size() + i))) << i;
    EXPECT_EQ(in->GetDropouts(), dropouts);
}
