#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/SoundFilePaths.h"
#include "core/signal/MGProperty.h"
#include "modules/common/SWPcmSample.h"
#include "modules/common/SWSampleFileSlot.h"
#include "modules/drums/SWDrumSample.h"
#include "platform/seams/posting.h"
#include "platform/sync/AudioThread.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/common/WaveFiles.h"

namespace {

// A sample that tells which thread freed it.
struct Marker : SWSampleData {
    explicit Marker(std::string p) : path(std::move(p)) { ++alive; }
    ~Marker() override {
        freedOn = std::this_thread::get_id();
        --alive;
    }
    std::string path;
    static inline std::atomic<int> alive{0};
    static inline std::atomic<std::thread::id> freedOn;
};

std::unique_ptr<SWSampleData> LoadMarker(const std::string& path) {
    if (path == "bad") return nullptr;
    return std::make_unique<Marker>(path);
}

const Marker* Current(const SWSampleFileSlot& slot) { return slot.CurrentAs<Marker>(); }

// Plays the audio thread and the user-interface thread in turn until the slot has its sample.
bool UpdateOnAudioThreadUntilLoaded(SWSampleFileSlot& slot, plat::QueuedPosting& ui) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        ui.RunPending();
        {
            plat::AudioThreadScope audio;
            if (slot.Update()) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The same, until the request asked for is served, whatever it gave.
bool UpdateOnAudioThreadUntilSettled(SWSampleFileSlot& slot, plat::QueuedPosting& ui) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (slot.IsPending() && std::chrono::steady_clock::now() < until) {
        ui.RunPending();
        {
            plat::AudioThreadScope audio;
            slot.Update();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !slot.IsPending();
}

}  // namespace

TEST(SWSampleFileSlot, OffTheAudioThreadTheFileLoadsWithinTheCall) {
    MGCStringProperty file{"first"};
    {
        SWSampleFileSlot slot(file, LoadMarker);
        EXPECT_EQ(slot.Current(), nullptr);
        EXPECT_TRUE(slot.Update()) << "a new property is changed, so the first block loads";
        ASSERT_NE(Current(slot), nullptr);
        EXPECT_EQ(Current(slot)->path, "first");
        EXPECT_FALSE(slot.Update());
        EXPECT_FALSE(slot.IsPending());

        file.SetValue("bad");
        EXPECT_TRUE(slot.Update()) << "a failed load changes the sample to none";
        EXPECT_EQ(slot.Current(), nullptr);
        file.SetValue("second");
        EXPECT_TRUE(slot.Update());
        EXPECT_EQ(Current(slot)->path, "second");
        EXPECT_EQ(Marker::alive, 1);
    }
    EXPECT_EQ(Marker::alive, 0);
}

TEST(SWSampleFileSlot, OnTheAudioThreadALaterBlockPicksTheSampleUp) {
    plat::QueuedPosting ui;
    plat::ScopedPosting useUi(ui);
    MGCStringProperty file{"one"};
    SWSampleFileSlot slot(file, LoadMarker);
    ASSERT_TRUE(UpdateOnAudioThreadUntilLoaded(slot, ui));
    EXPECT_EQ(Current(slot)->path, "one");

    file.SetValue("two");
    {
        plat::AudioThreadScope audio;
        AllocCounter count;
        EXPECT_FALSE(slot.Update()) << "the audio thread only asks";
        EXPECT_TRUE(slot.IsPending());
        EXPECT_EQ(Current(slot)->path, "one") << "the old sample plays on meanwhile";
        EXPECT_EQ(count.Allocations(), 0);
    }
    ASSERT_TRUE(UpdateOnAudioThreadUntilLoaded(slot, ui));
    EXPECT_EQ(Current(slot)->path, "two");
    // The sample it replaced goes back to the worker, which frees it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Marker::alive > 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Marker::alive, 1);
    EXPECT_NE(Marker::freedOn.load(), std::this_thread::get_id());
}

TEST(SWSampleFileSlot, AnExportAfterRealTimePlayLoadsWhatTheAudioThreadAskedFor) {
    plat::QueuedPosting ui;  // never drained: the worker cannot get the name
    plat::ScopedPosting useUi(ui);
    MGCStringProperty file{"asked"};
    SWSampleFileSlot slot(file, LoadMarker);
    {
        plat::AudioThreadScope audio;
        EXPECT_FALSE(slot.Update());
    }
    EXPECT_TRUE(slot.Update()) << "the first offline block has it";
    EXPECT_EQ(Current(slot)->path, "asked");
    EXPECT_FALSE(slot.IsPending());
}

TEST(SWSampleFileSlot, TheLatestRequestWins) {
    plat::QueuedPosting ui;
    plat::ScopedPosting useUi(ui);
    MGCStringProperty file{"a"};
    SWSampleFileSlot slot(file, LoadMarker);
    {
        plat::AudioThreadScope audio;
        slot.Update();
    }
    // Before the first request is served, the name changes and an offline block loads inline.
    file.SetValue("b");
    EXPECT_TRUE(slot.Update());
    EXPECT_EQ(Current(slot)->path, "b");
    // The older request, finished later, never replaces it.
    for (int i = 0; i < 50; ++i) {
        ui.RunPending();
        plat::AudioThreadScope audio;
        EXPECT_FALSE(slot.Update());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Current(slot)->path, "b");
    EXPECT_FALSE(slot.IsPending());
}

TEST(SWPcmSample, LoadsWhatTheFileReallyHolds) {
    testkit::TempDir tmp;
    auto ramp = [](unsigned i, int c) { return c == 0 ? int(i) * 3 : -int(i); };
    {
        const auto p = SWPcmSample::Load(testkit::WriteWave(tmp.Path("m.wav"), 22050, 1, 100, ramp));
        const auto* s = static_cast<const SWPcmSample*>(p.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frames, 100u);
        EXPECT_FALSE(s->IsStereo());
        EXPECT_DOUBLE_EQ(s->rateRatio, 0.5);
        ASSERT_EQ(s->samples.size(), 101u);
        EXPECT_EQ(s->samples[99], 297);
        EXPECT_EQ(s->samples[100], 0) << "the guard repeats the first frame";
    }
    {
        const auto p = SWPcmSample::Load(testkit::WriteWave(tmp.Path("s.wav"), 44100, 2, 10, [](unsigned i, int c) {
            return c == 0 ? int(i) + 5 : -int(i) - 7;
        }));
        const auto* s = static_cast<const SWPcmSample*>(p.get());
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->IsStereo());
        ASSERT_EQ(s->samples.size(), 22u);
        EXPECT_EQ(s->samples[18], 14);
        EXPECT_EQ(s->samples[19], -16);
        EXPECT_EQ(s->samples[20], 5);
        EXPECT_EQ(s->samples[21], -7);
    }
    {
        const auto p = SWPcmSample::Load(
            testkit::WriteTruncatedWave(tmp.Path("cut.wav"), 44100, 2, 1000, 37, ramp));
        const auto* s = static_cast<const SWPcmSample*>(p.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frames, 37u) << "frames actually in the file";
        EXPECT_EQ(s->samples.size(), 76u);
    }
    EXPECT_EQ(SWPcmSample::Load(testkit::WriteWave(tmp.Path("3.wav"), 44100, 3, 10, ramp)), nullptr);
    EXPECT_EQ(SWPcmSample::Load(testkit::WriteWave(tmp.Path("0.wav"), 44100, 1, 0, ramp)), nullptr);
    EXPECT_EQ(SWPcmSample::Load(tmp.Path("missing.wav")), nullptr);
    EXPECT_EQ(SWPcmSample::Load(""), nullptr);
}

TEST(SWSampleFileSlot, AStoredNameIsFoundUnderTheSoundFileFolders) {
    testkit::TempDir tmp;
    std::filesystem::create_directory(tmp.Path("kit"));
    testkit::WriteWave(tmp.Path("kit/loop.wav"), 44100, 1, 123, [](unsigned, int) { return 1; });
    const std::vector<std::string> before = SoundFilePaths().Folders();
    SoundFilePaths().SetFolders({tmp.str() + "/"});
    MGCStringProperty file{"kit/loop.wav"};
    SWSampleFileSlot slot(file, SWPcmSample::Load);
    slot.Update();
    SoundFilePaths().SetFolders(before);
    ASSERT_NE(slot.CurrentAs<SWPcmSample>(), nullptr);
    EXPECT_EQ(slot.CurrentAs<SWPcmSample>()->frames, 123u);
}

// What is no file named as a sample file (a pipe that nobody writes to, a device, a socket, a
// folder) loads as no sample, at once: inline, as an export loads, and on the loader's worker,
// for the audio thread, whose modules stay silent meanwhile and whose worker is never held.
TEST(SWSampleFileSlot, WhatIsNoFileLoadsAsNoSampleWithoutWaiting) {
    testkit::TempDir tmp;
    testkit::SpecialFiles special(tmp);
    plat::QueuedPosting ui;
    plat::ScopedPosting useUi(ui);
    const struct {
        const char* name;
        SWSampleLoadFunction load;
    } loads[] = {{"the loop player's and the bubble blower's", SWPcmSample::Load}, {"the drums'", SWDrumSample::Load}};
    for (const auto& l : loads) {
        for (const auto& s : special.All()) {
            SCOPED_TRACE(std::string(l.name) + ", " + s.what);
            bool none = false;
            EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { none = l.load(s.path) == nullptr; }));
            EXPECT_TRUE(none);

            MGCStringProperty file{s.path.c_str()};
            SWSampleFileSlot slot(file, l.load);
            bool settled = false;
            EXPECT_TRUE(special.ReturnsWithoutWaiting([&] {
                {
                    plat::AudioThreadScope audio;
                    slot.Update();
                }
                settled = UpdateOnAudioThreadUntilSettled(slot, ui);
            }));
            EXPECT_TRUE(settled);
            EXPECT_EQ(slot.Current(), nullptr);
        }
    }
    EXPECT_TRUE(special.Untouched());
}
