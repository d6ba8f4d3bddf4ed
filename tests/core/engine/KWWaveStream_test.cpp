/*
 * Tests KWWaveStream on an in-memory wave backend whose devices finish a buffer when the test says
 * so, which makes the output thread's work repeatable. The stream calls Tape::Proc to fill
 * buffers, and the tape keeps what it saw for the test to check. Step() plays one buffer per open
 * output and returns once the stream has queued the next and released its lock; after that the
 * tape can be read. Stops normally run while the devices go on playing, through
 * StopWhilePlaying(). The last two tests use ALSA.
 */
#include "core/engine/KWWaveStream.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

#include "platform/wave/AlsaWave.h"
#include "platform/wave/MemoryWave.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/engine/StreamTestKit.h"

using plat::MemoryWaveBackend;
using plat::MemoryWaveDevice;
using plat::WaveDirection;
using streamkit::RunWhile;
using streamkit::RunWithin;
using streamkit::WaitUntil;
using Call = MemoryWaveBackend::Call;

namespace {

// What the closure saw and wrote, in fixed storage: it runs on the audio thread.
struct Tape {
    // Calls beyond this number are still counted but leave no record, so a long run stays inside
    // the arrays.
    static constexpr int kMax = 512;
    std::atomic<int> calls{0};
    std::atomic<bool> byCall{false};  // write the call number instead of `value`
    std::int16_t value = 10000;
    std::atomic<int> sleepMs{0};
    std::atomic<bool> countAllocations{false};
    std::array<std::int16_t, kMax> firstInput{};
    std::array<std::int32_t, kMax> stamps{};
    std::array<int, kMax> frames{};

    static void Proc(void* data, KWWaveStream& s, const std::int16_t* const* in, std::int16_t* const* out, int frames,
                     std::int32_t timeMs) {
        auto* t = static_cast<Tape*>(data);
        // Counting applies to the calling thread, so it has to be switched on from inside the
        // closure.
        if (t->countAllocations) AllocCounter::CountThisThread(true);
        int n = t->calls.load();
        // With byCall the first call writes 1, the second 2 and so on, which lets a test recognise
        // a buffer once it has been played.
        std::int16_t v = t->byCall ? static_cast<std::int16_t>(n + 1) : t->value;
        for (int slot = 0; slot < KWWaveStream::kSlots; ++slot) {
            if (!out[slot]) continue;
            // Channels are interleaved: 512 frames on a stereo device are 1024 samples.
            const int count = frames * s.OutputDeviceChannels(slot);
            for (int i = 0; i < count; ++i) out[slot][i] = v;
        }
        if (n < kMax) {
            // -1 records that slot 0 had no input.
            t->firstInput[n] = in[0] ? in[0][0] : -1;
            t->stamps[n] = timeMs;
            t->frames[n] = frames;
        }
        // Uses up part of the buffer's time, to imitate a heavy closure.
        if (t->sleepMs) plat::SleepMs(t->sleepMs);
        // Stored last, so a test thread that reads n + 1 here also sees the finished records at
        // index n.
        t->calls.store(n + 1);
    }
};

class WaveStream : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend numbers devices from 0 in each direction, while the stream's lists have
        // "(None)" at 0. Speakers is therefore id 0 here and device 1 to the stream.
        be.AddDevice(WaveDirection::Output, "Speakers", 2);
        be.AddDevice(WaveDirection::Input, "Line In", 2);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early with the stream still running; it is stopped here
        // while the tape and backend still exist.
        if (stream && stream->Active()) StopWhilePlaying();
    }

    // Sizes are in bytes. The default 2048 makes 512 stereo frames of 16 bits, about 11.6 ms at
    // 44.1 kHz, and four buffers are in play.
    KWWaveStream& Make(int outCount = 4, int outSize = 2048, int inCount = 4, int inSize = 2048) {
        stream = std::make_unique<KWWaveStream>(&be);
        stream->SetOutputBuffers(outCount, outSize);
        stream->SetInputBuffers(inCount, inSize);
        stream->SetOutputDevices(0, 1);
        stream->SetBufferClosure(Tape::Proc, &tape);
        return *stream;
    }

    MemoryWaveDevice* Out(int id = 0) { return be.Device(WaveDirection::Output, id); }
    MemoryWaveDevice* In(int id = 0) { return be.Device(WaveDirection::Input, id); }

    // Plays the oldest buffer of every open output and waits until the
    // stream has written the next one and let go of its lock.
    void Step() {
        std::vector<long> before;
        // Counted before any buffer is completed, because the stream may queue the next one at
        // once and the wait would then miss it.
        for (int id = 0; id < 4; ++id) before.push_back(Out(id) ? Out(id)->QueueCalls() : 0);
        for (int id = 0; id < 4; ++id)
            if (Out(id)) {
                ASSERT_TRUE(Out(id)->CompleteNext());
            }
        ASSERT_TRUE(WaitUntil([&] {
            for (int id = 0; id < 4; ++id)
                if (Out(id) && Out(id)->QueueCalls() <= before[id]) return false;
            return true;
        }));
        // The queue count can rise while the stream is still busy under its lock, as with two
        // buffers, where filling comes after writing. Getting the lock shows that this pass is
        // over.
        stream->Lock();
        stream->Unlock();
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Stops while the devices go on playing what they hold; `locked` takes
    // the stream lock first on the stopping thread, as its owner would. With
    // two buffers a device must not play the one just written before the one
    // before it: it is being filled (`keepLast`).
    void StopWhilePlaying(bool locked = false, bool keepLast = false) {
        RunWhile(
            [&] {
                if (locked) stream->Lock();
                stream->StopStream();
            },
            [&] {
                // The stream may close a device at any moment during a stop, so it is reached
                // through WithDevice() rather than through a pointer from Out().
                for (int id = 0; id < 4; ++id)
                    be.WithDevice(WaveDirection::Output, id, [&](MemoryWaveDevice& d) {
                        if (!keepLast || d.QueuedCount() > 1) d.CompleteNext();
                    });
            });
    }

    bool NothingOpen() {
        for (int id = 0; id < 4; ++id)
            if (Out(id) || In(id)) return false;
        return true;
    }

    MemoryWaveBackend be;
    Tape tape;
    std::unique_ptr<KWWaveStream> stream;
};

// Holds for stereo buffers, where frame f begins at sample 2 * f.
std::int16_t left(const std::vector<std::int16_t>& buffer, int frame) { return buffer[static_cast<std::size_t>(frame) * 2]; }

}  // namespace

TEST_F(WaveStream, DeviceListsAndBufferSettings) {
    // The last argument marks a device without 44.1 kHz. It is left out of the stream's list, so
    // Mono becomes device 2 and Surround device 3.
    be.AddDevice(WaveDirection::Output, "No 44.1k", 2, false);
    be.AddDevice(WaveDirection::Output, "Mono", 1);
    be.AddDevice(WaveDirection::Output, "Surround", 6);
    KWWaveStream s(&be);
    EXPECT_EQ(s.OutputDeviceNames(), (std::vector<std::string>{"(None)", "Speakers", "Mono", "Surround"}));
    EXPECT_EQ(s.InputDeviceNames(), (std::vector<std::string>{"(None)", "Line In"}));
    EXPECT_EQ(s.GetOutputDeviceChannelCount(2), 2) << "a device claims at least a stereo pair";
    EXPECT_EQ(s.GetOutputDeviceChannelCount(3), 6);
    EXPECT_EQ(s.OutputBufferDuration(), 93);

    struct Case {
        int count, size, wantCount, wantSize, wantMs;
    };
    // Counts are held to 1 through 16. Size 16387 drops to 16384, while 100 and -7 rise to 128.
    // The duration is rounded to whole milliseconds: 2048 bytes are 512 frames or 11.6 ms, giving
    // 12, and 128 bytes are 0.73 ms, giving 1.
    for (const Case& c : {Case{0, 100, 1, 128, 1}, Case{20, 16387, 16, 16384, 93}, Case{4, 2048, 4, 2048, 12},
                          Case{2, 65536, 2, 65536, 372}, Case{3, -7, 3, 128, 1}}) {
        s.SetOutputBuffers(c.count, c.size);
        EXPECT_EQ(s.OutputBufferCount(), c.wantCount);
        EXPECT_EQ(s.OutputBufferSize(), c.wantSize);
        EXPECT_EQ(s.OutputBufferDuration(), c.wantMs);
    }
    for (int bad : {4, 99, -1, -100}) {
        // Selects a real device first, so that a result of 0 shows the bad number cleared the slot
        // instead of being ignored.
        s.SetInputDevices(0, 1);
        s.SetInputDevices(0, bad);
        EXPECT_EQ(s.InputDevices(0), 0) << bad;
    }
    EXPECT_EQ(s.CpuLoad(), 0.0);
    EXPECT_FALSE(s.TakeDropouts());
}

TEST_F(WaveStream, StartPausesQueuesSilenceThenRestartsAndSetsASilentVolumeFull) {
    // The final 0 is the device's volume, which the start is expected to raise to full.
    be.AddDevice(WaveDirection::Output, "Muted", 2, true, 0);
    auto& s = Make();
    s.SetOutputDevices(1, 2);
    s.SetInputDevices(0, 1);
    // Drops the calls made so far, so the log holds the start sequence alone.
    be.ClearCalls();
    s.SetActive(true);
    EXPECT_TRUE(s.Active());

    auto calls = be.Calls();
    auto last = [&](Call c, WaveDirection d) {
        int at = -1;
        for (int i = 0; i < static_cast<int>(calls.size()); ++i)
            if (calls[i].call == c && calls[i].dir == d) at = i;
        return at;
    };
    auto first = [&](Call c, WaveDirection d) {
        for (int i = 0; i < static_cast<int>(calls.size()); ++i)
            if (calls[i].call == c && calls[i].dir == d) return i;
        return -1;
    };
    const auto O = WaveDirection::Output, I = WaveDirection::Input;
    // first() and last() give -1 for a call that was not made, so a pause must be known to exist
    // before positions are compared.
    ASSERT_GE(first(Call::Pause, O), 0);
    // Comparing the last call of one step with the first of the next shows that a step is finished
    // on both outputs before the next begins. Neither output restarts until both have their
    // silence queued.
    EXPECT_LT(last(Call::Open, O), first(Call::Pause, O));
    EXPECT_LT(last(Call::Pause, O), first(Call::Prepare, O));
    EXPECT_LT(last(Call::Queue, I), first(Call::Start, I));
    EXPECT_LT(last(Call::Start, I), first(Call::Queue, O));
    EXPECT_LT(last(Call::Pause, O), first(Call::Queue, O)) << "silence is queued while paused";
    EXPECT_LT(last(Call::Queue, O), first(Call::Restart, O));
    for (auto& c : calls) EXPECT_EQ(c.result, 0);

    EXPECT_EQ(Out(0)->QueuedCount(), 4);
    EXPECT_FALSE(Out(0)->Paused());
    EXPECT_EQ(Out(1)->Volume(), 0xFFFFFFFFu);
    EXPECT_EQ(In(0)->QueuedCount(), 4);
    EXPECT_TRUE(In(0)->Started());

    StopWhilePlaying();
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(NothingOpen());
}

TEST_F(WaveStream, PlaysBufferByBufferWithAFadeInStampsAndAFadeOutAtTheStop) {
    auto& s = Make();
    // A fixed time makes the expected stamps exact.
    be.Clock().Set(1000);
    s.StartStream();
    Step();
    EXPECT_EQ(tape.calls.load(), 1);
    EXPECT_EQ(tape.frames[0], 512);
    // Played at 1000; the buffer just filled follows the three still queued.
    EXPECT_EQ(tape.stamps[0], 1000 + 3 * 12);
    be.StepClock(12);
    // Together with the first step this plays the four silent buffers and then the first one the
    // closure filled, which is played[4].
    Steps(4);
    EXPECT_EQ(tape.stamps[1], 1012 + 3 * 12);

    auto played = Out()->Played();
    ASSERT_EQ(played.size(), 5u);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(played[b], std::vector<std::int16_t>(1024, 0)) << "silence first";
    // Frame i of the fade-in is scaled by i / 256: 10000 becomes 39 at frame 1, 5000 at 128 and
    // 9960 at 255, and is untouched from 256 on.
    const auto& in = played[4];
    EXPECT_EQ(left(in, 0), 0);
    EXPECT_EQ(left(in, 1), static_cast<std::int16_t>(10000.0f / 256));
    EXPECT_EQ(left(in, 128), 5000);
    EXPECT_EQ(left(in, 255), static_cast<std::int16_t>(10000.0f * 255 / 256));
    EXPECT_EQ(left(in, 256), 10000);
    EXPECT_EQ(played[4][1], 0) << "both channels of a frame";
    Step();
    EXPECT_EQ(left(Out()->Played()[5], 0), 10000) << "only the first buffer fades in";

    StopWhilePlaying();
    // The device is closed by now and Out() gives null, so the played buffers are taken from the
    // backend.
    played = be.Played(0);
    const auto& out = played.back();
    // The fade-out covers the last 256 of 512 frames with a scale of (512 - i) / 256: still full
    // at frame 256, and 39 at frame 511.
    EXPECT_EQ(left(out, 511 - 256), 10000);
    EXPECT_EQ(left(out, 512 - 256), 10000);
    EXPECT_EQ(left(out, 511), static_cast<std::int16_t>(10000.0f / 256)) << "ends at 1/256 of full level";
}

TEST_F(WaveStream, StoppingLockedOrWithoutRampEndsWithoutAFade) {
    for (bool locked : {false, true}) {
        auto& s = Make();
        s.SetRampEnds(locked);  // locked: the ramp is asked for but not given
        s.StartStream();
        // Four silent buffers and two filled ones, which gets past the buffer that may fade in, so
        // a last sample below 10000 can come only from the stop.
        Steps(6);
        StopWhilePlaying(locked);
        // StopWhilePlaying() took the lock in the locked round and did not release it, so the stop
        // must have done so.
        EXPECT_FALSE(s.Locked());
        auto played = be.Played(0);
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(left(played.back(), 511), 10000) << (locked ? "locked" : "no ramp");
        EXPECT_TRUE(NothingOpen());
    }
}

TEST_F(WaveStream, AnUnderrunIsCountedAndFilledByRepeatingTheLastBuffer) {
    auto& s = Make();
    tape.byCall = true;
    // Without ramps the first sample of a buffer is the call number itself, unscaled.
    s.SetRampEnds(false);
    s.StartStream();
    Steps(5);
    EXPECT_FALSE(s.TakeDropouts());
    // Five calls so far. The device now holds the buffers numbered 2 to 5.
    const int c = tape.calls.load();
    const long q = Out()->QueueCalls();

    // Every queued buffer plays before the stream gets to run.
    s.Lock();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Out()->CompleteNext());
    s.Unlock();
    // Four buffers were lost and four are queued again: three copies of number 5 and one newly
    // filled number 6.
    ASSERT_TRUE(WaitUntil([&] { return Out()->QueueCalls() == q + 4; }));
    s.Lock();
    s.Unlock();
    EXPECT_TRUE(s.TakeDropouts());
    EXPECT_FALSE(s.TakeDropouts());
    // The closure runs once for the whole gap; the repeats do not call it.
    EXPECT_EQ(tape.calls.load(), c + 1);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Out()->CompleteNext());
    auto played = Out()->Played();
    std::vector<std::int16_t> got;
    for (std::size_t b = played.size() - 4; b < played.size(); ++b) got.push_back(played[b][0]);
    const auto v = static_cast<std::int16_t>(c);
    EXPECT_EQ(got, (std::vector<std::int16_t>{v, v, v, static_cast<std::int16_t>(c + 1)}));
}

TEST_F(WaveStream, OneBufferPerSlotIsAlwaysAnUnderrunTwoBuffersFillAfterWriting) {
    {
        auto& s = Make(1, 2048);
        s.StartStream();
        // With a single buffer nothing is left queued whenever it finishes, so each step reports a
        // dropout.
        for (int i = 0; i < 3; ++i) {
            Step();
            EXPECT_TRUE(s.TakeDropouts());
        }
        // Filled before it was written: the closure's samples are heard.
        ASSERT_TRUE(Out()->CompleteNext());
        auto played = Out()->Played();
        EXPECT_EQ(left(played.back(), 511), 10000);
        Out()->CompleteNext();
        StopWhilePlaying();
    }
    {
        // The tape is shared by both streams, so its count starts again for the second one.
        tape.calls = 0;
        auto& s = Make(2, 2048);
        s.StartStream();
        Steps(4);
        EXPECT_FALSE(s.TakeDropouts());
        Steps(2);
        auto played = Out()->Played();
        EXPECT_EQ(left(played.back(), 300), 10000) << "the buffer filled after it was queued is heard filled";
        s.SetRampEnds(false);
        StopWhilePlaying(false, true);
    }
}

TEST_F(WaveStream, LoadMeasureAndOverloadWithoutOverdrive) {
    auto& s = Make();
    s.SetOverdrive(false);
    EXPECT_EQ(s.CpuLoad(), 0.0);
    tape.sleepMs = 5;  // of an 11.6 ms buffer
    s.StartStream();
    Steps(6);
    // The sleep takes 5 of 11.61 ms, a load of about 0.43. It may last longer than asked, so only
    // a lower bound is checked, with 5 percent to spare.
    EXPECT_GE(s.CpuLoad(), 5.0 / 11.61 * 0.95);

    // More than twice the length of a buffer, so the closure cannot keep up.
    tape.sleepMs = 25;
    Steps(6);
    EXPECT_GT(s.CpuLoad(), 1.0);
    EXPECT_TRUE(s.TakeDropouts()) << "an overload counts as a dropout";
    // The output thread changes its own priority at some later moment, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return s.OutputThreadPriority() == plat::ThreadPriority::Normal; }));
    tape.sleepMs = 0;
    StopWhilePlaying();
    const double load = s.CpuLoad();
    s.StartStream();
    EXPECT_EQ(s.CpuLoad(), load) << "a restart keeps the old times";
}

TEST_F(WaveStream, InputBuffersAreHandedBackAndServeWholeOutputBuffers) {
    // 3072 bytes of input is one and a half output buffers. Raised to 4096, one input buffer
    // serves exactly two output buffers.
    auto& s = Make(4, 2048, 4, 3072);
    s.SetInputDevices(0, 1);
    s.StartStream();
    EXPECT_EQ(s.InputBufferSize(), 4096) << "raised to a whole multiple of the output size";
    EXPECT_EQ(In()->QueuedUsers(), (std::vector<std::intptr_t>{0, 1, 2, 3}));

    // 1024 stereo frames, the full 4096 bytes: the first 512 frames hold 111 and the rest 222, so
    // the value tells which half the closure was given.
    std::vector<std::int16_t> samples(1024 * 2, 111);
    std::fill(samples.begin() + 1024, samples.end(), 222);
    ASSERT_TRUE(In()->FillNext(samples));
    // The filled buffer 0 has gone back to the end of the queue, which shows that the input thread
    // is done with it.
    ASSERT_TRUE(WaitUntil([&] { return In()->QueuedUsers() == std::vector<std::intptr_t>{1, 2, 3, 0}; }));
    Steps(2);
    EXPECT_EQ(tape.firstInput[0], 111);
    EXPECT_EQ(tape.firstInput[1], 222) << "the second output buffer gets the second half";

    std::vector<std::int16_t> next(1024 * 2, 333);
    ASSERT_TRUE(In()->FillNext(next));
    ASSERT_TRUE(WaitUntil([&] { return In()->QueuedUsers() == std::vector<std::intptr_t>{2, 3, 0, 1}; }));
    Steps(1);
    EXPECT_EQ(tape.firstInput[2], 333) << "always the newest filled buffer";
    StopWhilePlaying();
    EXPECT_TRUE(NothingOpen());
}

TEST_F(WaveStream, SmallBuffersAndOddChannelCountsStayInsideTheirBuffers) {
    be.AddDevice(WaveDirection::Output, "Quad", 4);
    be.AddDevice(WaveDirection::Input, "Quad In", 4);
    // 128 bytes are counted as stereo and give 32 frames, whatever the channel count, so three
    // channels need 96 samples. The 256 bytes of input are 64 frames, enough for two output
    // buffers.
    auto& s = Make(4, 128, 4, 256);
    // Device 2 is the four-channel one in both lists, id 1 to the backend. The stream uses three
    // of its output channels and one input channel.
    s.SetOutputDevices(0, 2);
    s.SetOutputDeviceChannels(0, 3);
    s.SetInputDevices(0, 2);
    s.SetInputDeviceChannels(0, 1);
    s.StartStream();
    std::vector<std::int16_t> mono(64, 5);
    std::fill(mono.begin() + 32, mono.end(), 6);
    ASSERT_TRUE(In(1)->FillNext(mono));
    ASSERT_TRUE(WaitUntil([&] { return In(1)->QueuedUsers().back() == 0; }));
    auto* out = Out(1);
    for (int i = 0; i < 6; ++i) {
        long q = out->QueueCalls();
        ASSERT_TRUE(out->CompleteNext());
        ASSERT_TRUE(WaitUntil([&] { return out->QueueCalls() > q; }));
        s.Lock();
        s.Unlock();
    }
    EXPECT_EQ(tape.firstInput[0], 5);
    EXPECT_EQ(tape.firstInput[1], 6);
    auto played = out->Played();
    // The first four buffers are silence, so index 4 is the first filled one.
    ASSERT_EQ(played[4].size(), 32u * 3);
    // A 32-frame buffer fades over all its frames.
    EXPECT_EQ(played[4][0], 0);
    // Frame 16 of 32 is at half level. The next check takes the third channel of frame 31, the
    // last of the 96 samples, at 31 / 32 or 9687.
    EXPECT_EQ(played[4][3 * 16], 5000);
    EXPECT_EQ(played[4][3 * 31 + 2], static_cast<std::int16_t>(10000.0f * 31 / 32));
    StopWhilePlaying();
}

TEST_F(WaveStream, TheOutputThreadAllocatesNothing) {
    auto& s = Make();
    s.SetInputDevices(0, 1);
    s.StartStream();
    tape.countAllocations = true;
    // No buffer has finished yet, so the closure has not run and nothing on the output thread is
    // being counted.
    const long before = AllocCounter::Total();
    Steps(8);
    // This vector is allocated on the test thread, which is not counted.
    In()->FillNext(std::vector<std::int16_t>(2048, 1));
    Steps(4);
    s.Lock();  // and an underrun
    for (int i = 0; i < 4; ++i) Out()->CompleteNext();
    s.Unlock();
    // The queue is full again once the stream has made up for the underrun.
    ASSERT_TRUE(WaitUntil([&] { return Out()->QueuedCount() == 4; }));
    Steps(2);
    EXPECT_TRUE(s.TakeDropouts());
    EXPECT_EQ(AllocCounter::Total(), before);
    StopWhilePlaying();
    EXPECT_EQ(AllocCounter::Total(), before) << "nor while it stops";
}

TEST_F(WaveStream, NoStopHangs) {
    // Only an input: the output thread ends at once, yet the stop ends the input thread.
    {
        auto& s = Make();
        // Device 0 is "(None)", which leaves the stream without an output.
        s.SetOutputDevices(0, 0);
        s.SetInputDevices(0, 1);
        s.StartStream();
        ASSERT_TRUE(In()->FillNext({}));
        RunWithin([&] { s.StopStream(); });
        EXPECT_EQ(tape.calls.load(), 0) << "no output slot, no closure call";
        EXPECT_TRUE(NothingOpen());
    }
    // A device that never plays again.
    {
        auto& s = Make();
        s.StartStream();
        Steps(2);
        // Nothing completes buffers during this stop, unlike in StopWhilePlaying(), so the stream
        // has to stop waiting by itself.
        RunWithin([&] { s.StopStream(); });
        EXPECT_TRUE(NothingOpen());
    }
    // A device that disappears: its buffers come back failed, later writes fail.
    {
        auto& s = Make();
        s.SetInputDevices(0, 1);
        s.StartStream();
        Steps(2);
        Out()->Vanish();
        In()->Vanish();
        // The loss is noticed on the stream's own threads, so the result code turns up a little
        // later.
        ASSERT_TRUE(WaitUntil([&] { return s.LastResult() == plat::kWaveDeviceGone; }));
        RunWithin([&] { s.StopStream(); });
        EXPECT_FALSE(s.Active());
        EXPECT_TRUE(NothingOpen());
    }
}

TEST_F(WaveStream, AFailedStartUnwindsAndRaisesTheCodeWithItsText) {
    struct Case {
        Call call;
        WaveDirection dir;
        bool input;
    };
    // The cases follow the order of the start sequence, so each one fails a step further on and
    // leaves more to undo. The flag tells which of the two exception types is expected.
    const Case cases[] = {
        {Call::Open, WaveDirection::Output, false},    {Call::Open, WaveDirection::Input, true},
        {Call::Pause, WaveDirection::Output, false},   {Call::Prepare, WaveDirection::Input, true},
        {Call::Prepare, WaveDirection::Output, false}, {Call::Queue, WaveDirection::Input, true},
        {Call::Start, WaveDirection::Input, true},     {Call::Queue, WaveDirection::Output, false},
        {Call::Restart, WaveDirection::Output, false},
    };
    auto& s = Make();
    s.SetInputDevices(0, 1);
    for (const Case& c : cases) {
        // Fails one matching call. The same stream is used for all cases, so anything left over
        // from one failed start would upset the next.
        be.FailNext(c.call, c.dir, plat::kWaveNoMemory);
        bool raised = false;
        RunWithin([&] {
            try {
                s.StartStream();
            } catch (const EWaveInError& e) {
                raised = c.input && e.Code() == plat::kWaveNoMemory && e.what() == be.ErrorText(plat::kWaveNoMemory);
            } catch (const EWaveOutError& e) {
                raised = !c.input && e.Code() == plat::kWaveNoMemory;
            }
        });
        EXPECT_TRUE(raised) << static_cast<int>(c.call);
        EXPECT_FALSE(s.Active());
        EXPECT_TRUE(NothingOpen()) << static_cast<int>(c.call);
    }
    // A failed start must not reach the closure, not even when the final restart is what fails.
    EXPECT_EQ(tape.calls.load(), 0);
    s.StartStream();
    Steps(2);
    EXPECT_EQ(tape.calls.load(), 2) << "and the next start plays";
}

TEST_F(WaveStream, SettersRestartAnActiveStreamOnlyOnAChange) {
    auto& s = Make();
    s.SetRampEnds(false);
    s.StartStream();
    // With one output and no input, each start opens one device, so the number of opens shows how
    // often the stream restarted.
    auto opens = [&] {
        int n = 0;
        for (auto& c : be.Calls()) n += c.call == Call::Open;
        return n;
    };
    const int before = opens();
    auto keepPlaying = [&] { be.WithDevice(WaveDirection::Output, 0, [](MemoryWaveDevice& d) { d.CompleteNext(); }); };
    // A restart includes a stop, so the device is kept playing meanwhile. These three calls repeat
    // the values already set and must open nothing.
    RunWhile([&] {
        s.SetOutputBuffers(4, 2048);
        s.SetOutputDevices(0, 1);
        s.SetActive(true);
    }, keepPlaying);
    EXPECT_EQ(opens(), before);
    RunWhile([&] { s.SetOutputBuffers(3, 2048); }, keepPlaying);
    EXPECT_EQ(opens(), before + 1);
    EXPECT_TRUE(s.Active());
    // The device may just have finished a buffer, so the count is awaited rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return Out()->QueuedCount() == 3; }));
}

// ALSA's null device discards what is played and delivers silence. It appears once per direction
// after "(None)", which makes the two names.
TEST(WaveStreamAlsa, RunsOnTheNullDeviceAndStopsCleanly) {
    plat::AlsaWaveBackend be({"null"});
    KWWaveStream s(&be);
    ASSERT_EQ(s.OutputDeviceNames().size(), 2u);
    ASSERT_EQ(s.InputDeviceNames().size(), 2u);
    // Declared after the stream and so destroyed before it; the stream must have stopped calling
    // the closure by the end of the scope.
    Tape tape;
    s.SetBufferClosure(Tape::Proc, &tape);
    s.SetOutputBuffers(4, 2048);
    s.SetInputBuffers(4, 2048);
    s.SetOutputDevices(0, 1);
    s.SetInputDevices(0, 1);
    RunWithin([&] { s.StartStream(); });
    // Ten calls mean that the record at index 5, checked below, has been written.
    ASSERT_TRUE(WaitUntil([&] { return tape.calls.load() >= 10; }));
    RunWithin([&] { s.StopStream(); });
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(tape.firstInput[5], 0) << "null capture is silence";
}

TEST(WaveStreamAlsa, AMachineWithoutDevicesStillRuns) {
    KWWaveStream s;  // whatever this machine offers
    EXPECT_EQ(s.OutputDeviceNames().front(), "(None)");
    s.SetOutputDevices(0, 1);  // becomes 0 when there is no device
    // Stops right after the start, so with a device present the stop may come before a single
    // buffer has played.
    RunWithin([&] {
        s.StartStream();
        s.StopStream();
    });
    EXPECT_FALSE(s.Active());
}
