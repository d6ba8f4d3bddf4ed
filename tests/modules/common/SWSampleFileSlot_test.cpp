#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/AudioStart.h"
#include "app/SoundFilePaths.h"
#include "core/signal/MGProperty.h"
#include "modules/common/SWPcmSample.h"
#include "modules/common/SWSampleFileSlot.h"
#include "modules/drums/SWDrumSample.h"
#include "platform/sync/AudioThread.h"
#include "platform/sync/Clock.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/common/WaveFiles.h"
#include "tests/platform/WaitUntil.h"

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

// Holds the worker's loads of names that begin with "held" while it lives; loads on the
// test's own thread (inline ones) pass at once.
class HeldLoads {
public:
    HeldLoads() {
        std::lock_guard<std::mutex> g(m_);
        open_ = false;
        testThread_ = std::this_thread::get_id();
    }
    ~HeldLoads() { Open(); }
    void Open() {
        {
            std::lock_guard<std::mutex> g(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // The worker has started on a held load.
    static bool WorkerHeld() { return waiting_ > 0; }

    static void Pass(const std::string& path) {
        if (path.rfind("held", 0) != 0) return;
        std::unique_lock<std::mutex> g(m_);
        if (std::this_thread::get_id() == testThread_) return;
        ++waiting_;
        cv_.wait(g, [] { return open_; });
        --waiting_;
    }

private:
    static inline std::mutex m_;
    static inline std::condition_variable cv_;
    static inline bool open_ = true;
    static inline std::atomic<int> waiting_{0};
    static inline std::thread::id testThread_;
};

// Every name loaded, by any thread.
std::mutex loadedLock;
std::vector<std::string> loadedNames;

std::unique_ptr<SWSampleData> LoadMarker(const std::string& path) {
    HeldLoads::Pass(path);
    {
        std::lock_guard<std::mutex> g(loadedLock);
        loadedNames.push_back(path);
    }
    if (path == "bad") return nullptr;
    return std::make_unique<Marker>(path);
}

int TimesLoaded(const std::string& path) {
    std::lock_guard<std::mutex> g(loadedLock);
    return int(std::count(loadedNames.begin(), loadedNames.end(), path));
}

const Marker* Current(const SWSampleFileSlot& slot) { return slot.CurrentAs<Marker>(); }

// Blocks on the audio thread until one takes a new sample.
bool UpdateOnAudioThreadUntilTaken(SWSampleFileSlot& slot) {
    return testkit::WaitUntil([&] {
        plat::AudioThreadScope audio;
        return slot.Update();
    }, 10000);
}

bool AliveBecomes(int n) {
    return testkit::WaitUntil([n] { return Marker::alive == n; }, 10000);
}

SWSampleFileLoader& Loader() { return SWSampleFileLoader::Instance(); }

}  // namespace

TEST(SWSampleFileSlot, OffTheAudioThreadTheFileLoadsWithinTheCall) {
    {
        MGCStringProperty file{"first"};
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
        // The worker's own loads of the same names are dropped.
        EXPECT_TRUE(AliveBecomes(1));
    }
    EXPECT_TRUE(AliveBecomes(0));
}

// However the name is written (the editor's file button, a preset recalled, a document or a
// paste read), its load starts on the user-interface thread, and the first block on the audio
// thread after it is done plays the file, allocating nothing.
TEST(SWSampleFileSlot, ANameWrittenBeforeABlockIsInUseInThatBlock) {
    const std::pair<const char*, std::function<void(MGCStringProperty&)>> ways[] = {
        {"set", [](MGCStringProperty& p) { p.SetValue("kick"); }},
        {"assigned", [](MGCStringProperty& p) { p.Assign(MGCStringProperty{"kick"}); }},
        {"read",
         [](MGCStringProperty& p) {
             std::istringstream in("\"kick\"");
             p.Read(in);
         }},
    };
    for (const auto& [how, write] : ways) {
        MGCStringProperty file{""};
        SWSampleFileSlot slot(file, LoadMarker);
        write(file);
        EXPECT_FALSE(file.IsChanged()) << how << ": the slot took the change";
        ASSERT_TRUE(Loader().WaitUntilLoaded(10000)) << how;
        plat::AudioThreadScope audio;
        AllocCounter count;
        EXPECT_TRUE(slot.Update()) << how;
        ASSERT_NE(Current(slot), nullptr) << how;
        EXPECT_EQ(Current(slot)->path, "kick") << how;
        EXPECT_FALSE(slot.IsPending()) << how;
        EXPECT_EQ(count.Allocations(), 0) << how;
    }
}

TEST(SWSampleFileSlot, WhileALoadIsUnderWayTheOldSamplePlaysOnAndTheWorkerFreesIt) {
    HeldLoads held;
    MGCStringProperty file{"one"};
    SWSampleFileSlot slot(file, LoadMarker);
    ASSERT_TRUE(UpdateOnAudioThreadUntilTaken(slot));
    EXPECT_EQ(Current(slot)->path, "one");

    file.SetValue("held two");
    ASSERT_TRUE(testkit::WaitUntil(HeldLoads::WorkerHeld));
    {
        plat::AudioThreadScope audio;
        AllocCounter count;
        EXPECT_FALSE(slot.Update());
        EXPECT_TRUE(slot.IsPending());
        EXPECT_EQ(Current(slot)->path, "one") << "the old sample plays on meanwhile";
        EXPECT_EQ(count.Allocations(), 0);
    }
    held.Open();
    ASSERT_TRUE(UpdateOnAudioThreadUntilTaken(slot));
    EXPECT_EQ(Current(slot)->path, "held two");
    // The sample it replaced goes back to the worker, which frees it.
    EXPECT_TRUE(AliveBecomes(1));
    EXPECT_NE(Marker::freedOn.load(), std::this_thread::get_id());
}

TEST(SWSampleFileSlot, TheNewestNameWins) {
    HeldLoads held;
    MGCStringProperty file{""};
    SWSampleFileSlot slot(file, LoadMarker);
    file.SetValue("held old");
    ASSERT_TRUE(testkit::WaitUntil(HeldLoads::WorkerHeld));
    // Two more names before the worker is free: only the last one is loaded.
    file.SetValue("skipped");
    file.SetValue("newest");
    held.Open();
    ASSERT_TRUE(UpdateOnAudioThreadUntilTaken(slot));
    EXPECT_EQ(Current(slot)->path, "newest");
    ASSERT_TRUE(Loader().WaitUntilLoaded(10000));
    {
        plat::AudioThreadScope audio;
        EXPECT_FALSE(slot.Update()) << "the older load, finished later, never replaces it";
    }
    EXPECT_EQ(Current(slot)->path, "newest");
    EXPECT_FALSE(slot.IsPending());
    EXPECT_EQ(TimesLoaded("skipped"), 0);
}

// An export after real-time play does not wait for the worker: it loads the newest name itself,
// and what the worker was busy with never replaces it.
TEST(SWSampleFileSlot, AnOfflineBlockLoadsTheNewestNameWhileTheWorkerIsBusy) {
    HeldLoads held;
    MGCStringProperty file{"held a"};
    SWSampleFileSlot slot(file, LoadMarker);
    ASSERT_TRUE(testkit::WaitUntil(HeldLoads::WorkerHeld));
    file.SetValue("b");
    EXPECT_TRUE(slot.Update());
    EXPECT_EQ(Current(slot)->path, "b");
    EXPECT_FALSE(slot.IsPending());
    EXPECT_TRUE(Loader().WaitUntilLoaded(0)) << "nothing the patch waits for is under way";
    held.Open();
    ASSERT_TRUE(testkit::WaitUntil([] { return !HeldLoads::WorkerHeld(); }));
    for (int i = 0; i < 20; ++i) {
        plat::AudioThreadScope audio;
        EXPECT_FALSE(slot.Update());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Current(slot)->path, "b");
}

// Play waits for the samples still loading, but no longer than the bound, counted on the
// program's millisecond clock (pinned here); then it plays anyway.
TEST(SWSampleFileLoader, TheWaitBeforePlayIsBounded) {
    plat::ManualClock clock;
    plat::ScopedClock pin(clock);
    std::future<bool> waiting;  // (before the held loads, which are let go first on any way out)
    HeldLoads held;
    MGCStringProperty file{"held slow"};
    SWSampleFileSlot slot(file, LoadMarker);
    ASSERT_TRUE(testkit::WaitUntil(HeldLoads::WorkerHeld));

    waiting = std::async(std::launch::async, [] { return WaitForLoads(); });
    std::uint32_t advanced = 0;
    while (waiting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && advanced < 10 * kLoadWaitMs) {
        clock.Advance(10);
        advanced += 10;
    }
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the wait is bounded";
    EXPECT_GE(advanced, kLoadWaitMs) << "it waited while the load was under way";
    EXPECT_FALSE(waiting.get()) << "the load was not done";

    waiting = std::async(std::launch::async, [] { return WaitForLoads(); });
    held.Open();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(waiting.get()) << "a load that finishes in time ends the wait at once";
}

// A contraption deleted while its sample loads holds nothing up, and its sample is freed.
TEST(SWSampleFileLoader, ADeletedSlotHoldsNoWaitUp) {
    HeldLoads held;
    {
        MGCStringProperty file{"held gone"};
        SWSampleFileSlot slot(file, LoadMarker);
        ASSERT_TRUE(testkit::WaitUntil(HeldLoads::WorkerHeld));
        EXPECT_FALSE(Loader().WaitUntilLoaded(0));
    }
    EXPECT_TRUE(Loader().WaitUntilLoaded(0));
    held.Open();
    EXPECT_TRUE(AliveBecomes(0));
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

            MGCStringProperty file{""};
            SWSampleFileSlot slot(file, l.load);
            bool settled = false;
            EXPECT_TRUE(special.ReturnsWithoutWaiting([&] {
                file.SetValue(s.path.c_str());
                settled = testkit::WaitUntil([&] {
                    plat::AudioThreadScope audio;
                    slot.Update();
                    return !slot.IsPending();
                }, 10000);
            }));
            EXPECT_TRUE(settled);
            EXPECT_EQ(slot.Current(), nullptr);
        }
    }
    EXPECT_TRUE(special.Untouched());
}
