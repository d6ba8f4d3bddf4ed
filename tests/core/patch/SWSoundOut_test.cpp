#include "core/patch/SWSoundOut.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGPreset.h"
#include "tests/SpecialFiles.h"
#include "tests/core/patch/SWIOTestKit.h"

using iokit::ReadWave;
using iokit::WriteWave;

namespace {

class SoundOut : public ::testing::Test {
protected:
    void SetUp() override {
        out = pool.ClaimSoundOut();
        out->SetContext(&context);
        source.SetContext(&context);
        context.Connect(&source, 0, out, 0);
        context.Connect(&source, 1, out, 1);
    }
    void TearDown() override { SWIOContraptionPool::DestroyInstance(); }

    void Open(const std::string& path) {
        out->outputFile.SetValue(path);
        out->Reset();
    }
    void Command(int action) { out->action.SetValue(action); }
    void Blocks(int n) {
        for (int i = 0; i < n; ++i) context.ProcessBlock();
    }
    // The left port samples of n blocks, as 16-bit values.
    std::vector<int> PortLeft(int blocks) {
        std::vector<int> v;
        for (int b = 0; b < blocks; ++b) {
            context.ProcessBlock();
            const MGSignal* l;
            const MGSignal* r;
            EXPECT_TRUE(out->PortBuffers(l, r));
            for (unsigned i = 0; i < MGBlockSize; ++i) v.push_back(static_cast<int>((*l)[i] * 32768.0f));
        }
        return v;
    }
    std::vector<std::int16_t> Ramp(int frames) {
        std::vector<std::int16_t> s;
        for (int f = 0; f < frames; ++f) {
            s.push_back(static_cast<std::int16_t>(f % 1000 + 1));
            s.push_back(static_cast<std::int16_t>(-(f % 1000 + 1)));
        }
        return s;
    }

    iokit::TempDir dir;
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    MGDynSigContext context;
    iokit::SourcePipe source{nullptr};
    SWSoundOut* out = nullptr;
};

}  // namespace

TEST_F(SoundOut, WithoutAFileItPassesItsInletsAndIgnoresCommands) {
    source.left = 0.5f;
    Open("");
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);
    Command(2);
    std::vector<int> left = PortLeft(2);
    EXPECT_EQ(left[3], 16384);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);

    // A path that cannot be made is no file either.
    Open(dir.Path("no/such/folder/x.wav"));
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);
}

// An output file that is no file (a pipe nobody reads, a device, a socket, a folder) is no
// file to record into or play, in either record mode: refused at once, and left as it was.
TEST_F(SoundOut, AnOutputFileThatIsNoFileIsRefusedAtOnce) {
    testkit::SpecialFiles special(dir);
    source.left = 0.5f;
    for (int mode : {0, 1}) {
        for (const auto& s : special.All()) {
            SCOPED_TRACE(s.what + (mode ? ", overwrite" : ", append"));
            out->fileMode.SetValue(mode);
            EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { Open(s.path); }));
            EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);
            Command(2);
            EXPECT_EQ(PortLeft(1)[3], 16384) << "the inlets pass";
            EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);
        }
    }
    EXPECT_TRUE(special.Untouched());
}

TEST_F(SoundOut, RecordsConvertedSamplesAppendingOrOverwriting) {
    const std::string path = dir.Path("take.wav");
    WriteWave(path, 2, 44100, Ramp(100));
    Open(path);
    ASSERT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
    EXPECT_NEAR(out->GetLength(), 100 * 1000.0 / 44100, 1e-9);

    struct Sample {
        float in;
        int recorded;
    };
    const Sample samples[] = {{1.5f, 32767}, {-1.0f, -32767}, {-0.99999f, -32766}, {0.5f, 16383}, {-3.0f, -32767}};
    Command(2);  // append
    for (const Sample& s : samples) {
        source.left = s.in;
        source.right = -s.in;
        Blocks(1);
    }
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kRecording);
    Command(0);
    Blocks(1);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
    EXPECT_EQ(out->action.GetValue(), 0);

    auto w = ReadWave(path);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.samples.size(), 2u * (100 + 5 * 256));
    EXPECT_EQ(w.dataSize, w.samples.size() * 2);
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
    EXPECT_EQ(w.samples[2 * 99], 100) << "the old frames stay";
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(w.samples[2 * (100 + 256 * b + 7)], samples[b].recorded) << samples[b].in;
        EXPECT_EQ(w.samples[2 * (100 + 256 * b + 7) + 1], samples[b].in == 1.5f ? -32767 : -samples[b].recorded);
    }

    // Overwrite starts the file empty; more than one chunk reaches the file on the way.
    out->fileMode.SetValue(1);
    source.left = 0.25f;
    source.right = -0.25f;
    Command(2);
    Blocks(150);
    Command(0);
    Blocks(1);
    w = ReadWave(path);
    ASSERT_EQ(w.samples.size(), 2u * 150 * 256);
    EXPECT_EQ(w.samples[0], 8191);
    EXPECT_EQ(w.samples.back(), -8191);
}

TEST_F(SoundOut, PlaysAFileToItsEndInPlaceOfItsInletsAndLeavesItUntouched) {
    for (int frames : {1000, 20000}) {
        const std::string path = dir.Path("play" + std::to_string(frames) + ".wav");
        WriteWave(path, 2, 44100, Ramp(frames));
        const auto before = ReadWave(path);
        Open(path);
        source.left = 0.75f;
        Command(1);
        const int blocks = (frames + 255) / 256;
        std::vector<int> left = PortLeft(blocks);
        EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle) << frames;
        EXPECT_EQ(out->action.GetValue(), 0);
        for (int f = 0; f < frames; ++f) ASSERT_EQ(left[f], f % 1000 + 1) << frames << " frame " << f;
        for (int f = frames; f < blocks * 256; ++f) ASSERT_EQ(left[f], 0);
        EXPECT_EQ(PortLeft(1)[0], 24576) << "then the inlets again";

        // Stopped half-way, the file is the same to the byte.
        Command(1);
        Blocks(2);
        Command(0);
        Blocks(1);
        EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
        auto after = ReadWave(path);
        EXPECT_EQ(after.samples, before.samples);
        EXPECT_EQ(after.riffSize, before.riffSize);
    }
}

TEST_F(SoundOut, TimedAndSoundInPunchModes) {
    const std::string path = dir.Path("punch.wav");
    Open(path);
    out->punchMode.SetValue(2);
    out->recordDuration.SetValue(2);
    Command(2);
    int blocks = 0;
    do {
        Blocks(1);
        ++blocks;
    } while (out->GetRecorderState() == SWSoundOut::kRecording && blocks < 1000);
    EXPECT_EQ(blocks, 345) << "the first block at which 88200 frames are recorded";
    EXPECT_EQ(ReadWave(path).samples.size(), 2u * 88320);

    // Half a second is half a second, not none: 22050 frames reached at block 87.
    out->fileMode.SetValue(1);
    out->recordDuration.SetValue(0.5);
    Command(2);
    blocks = 0;
    do {
        Blocks(1);
        ++blocks;
    } while (out->GetRecorderState() == SWSoundOut::kRecording && blocks < 1000);
    EXPECT_EQ(blocks, 87);
    EXPECT_EQ(ReadWave(path).samples.size(), 2u * 87 * 256);
    out->fileMode.SetValue(0);

    // With SoundIn: armed until SoundIn plays, stopped when it stops.
    SWSoundIn* in = pool.ClaimSoundIn();
    out->punchMode.SetValue(1);
    out->fileMode.SetValue(1);
    Command(2);
    Blocks(3);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kArmed);
    in->active.SetValue(true);
    Blocks(4);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kRecording);
    in->active.SetValue(false);
    Blocks(1);  // still recorded: the stop comes at its end
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
    auto w = ReadWave(path);
    EXPECT_EQ(w.samples.size(), 2u * 5 * 256);
    EXPECT_EQ(w.dataSize, 4u * 5 * 256) << "the header is fixed";

    // A punch mode from a document that is none of the three is manual.
    out->punchMode.SetValue(7);
    Command(2);
    Blocks(3);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kRecording);
    Command(0);
    Blocks(1);
}

TEST_F(SoundOut, AStoredActionNeverStartsARecordingAgain) {
    const std::string path = dir.Path("keep.wav");
    WriteWave(path, 2, 44100, Ramp(500));
    Open(path);
    out->fileMode.SetValue(1);
    Command(2);
    Blocks(1);
    ASSERT_EQ(out->GetRecorderState(), SWSoundOut::kRecording);

    // Saved and preset-stored while recording: the command is not part of it.
    std::ostringstream text;
    out->GetPropertyTable().Write(text);
    EXPECT_EQ(text.str(), "{ \"" + path + "\", 0, 1, 0, 300 }");
    MGPreset preset(out->GetPropertyTable());
    preset.Store();
    Command(0);
    Blocks(1);
    const auto recorded = ReadWave(path).samples;
    ASSERT_EQ(recorded.size(), 2u * 256);

    preset.Recall();
    Blocks(3);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);

    // A document written elsewhere with a command in it: read, then Reset as after any read.
    std::istringstream doc("{ \"" + path + "\", 2, 1, 0, 300 }");
    out->GetPropertyTable().Read(doc);
    out->Reset();
    Blocks(3);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
    EXPECT_EQ(ReadWave(path).samples, recorded) << "the overwrite did not happen";
}

TEST_F(SoundOut, LeavingARecordingAnyWayKeepsWhatWasRecorded) {
    const std::string path = dir.Path("rec.wav");
    source.left = 0.5f;
    // Record, then play at once: the buffered frames reach the file first.
    Open(path);
    Command(2);
    Blocks(3);
    Command(1);
    std::vector<int> left = PortLeft(3);
    EXPECT_EQ(left[0], 16383);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle) << "played the 768 frames to their end";

    // Record, then the file is replaced, then the port is released.
    Command(2);
    Blocks(2);
    out->Reset();
    EXPECT_EQ(ReadWave(path).samples.size(), 2u * (768 + 512));
    Command(2);
    Blocks(1);
    pool.ReleaseSoundOut();
    auto w = ReadWave(path);
    EXPECT_EQ(w.samples.size(), 2u * (768 + 768));
    EXPECT_EQ(w.dataSize, 2u * 2 * (768 + 768));
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);
}

namespace {

// Bytes this process has read through system calls so far.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

}  // namespace

TEST_F(SoundOut, StoppingARecordingFixesTheHeaderWithoutReadingTheFile) {
    const std::string path = dir.Path("long.wav");
    Open(path);
    source.left = 0.5f;
    Command(2);
    Blocks(200);  // three chunks written, and more buffered
    if (BytesRead() < 0) GTEST_SKIP() << "no /proc/self/io here";
    const long long before = BytesRead();
    Command(0);
    Blocks(1);
    const long long read = BytesRead() - before;
    EXPECT_LT(read, 4096) << "only what /proc itself took";
    auto w = ReadWave(path);
    EXPECT_EQ(w.samples.size(), 2u * 200 * 256);
    EXPECT_EQ(w.dataSize, w.samples.size() * 2);
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
}

TEST_F(SoundOut, OnAFileThreadARecordingRingThatRunsFullCountsADropout) {
    SWFileThread thread;
    const std::string path = dir.Path("full.wav");
    Open(path);
    thread.Attach(*out);
    iokit::FileThreadBlocker blocker(thread);
    blocker.Hold();
    Command(2);
    // The ring takes four chunks (256 blocks); what comes after is lost.
    for (int b = 0; b < 300; ++b) {
        source.left = static_cast<float>(b + 1) / 32768.0f;
        Blocks(1);
    }
    EXPECT_EQ(out->GetDropouts(), 300 - 256);
    EXPECT_EQ(thread.TakeDropouts(), 300 - 256);
    blocker.Release();
    thread.WaitIdle();
    source.left = 0.75f;
    Blocks(2);
    Command(0);
    Blocks(1);
    thread.WaitIdle();
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);

    // The blocks that fitted, then the ones after the file thread caught up.
    auto w = ReadWave(path);
    ASSERT_EQ(w.samples.size(), 2u * 256 * (256 + 2));
    for (int b = 0; b < 256; ++b) ASSERT_EQ(w.samples[2 * 256 * b + 2 * 17], b) << b;  // (b + 1) x 32767 / 32768
    EXPECT_EQ(w.samples[2 * 256 * 256], 24575);
    EXPECT_EQ(w.dataSize, w.samples.size() * 2);
}
