/*
 * Tests wave playback and capture through a common device interface: buffers are prepared, queued,
 * handed back through a callback, and the device is closed when none is left in it. With the
 * memory backend the test decides when a buffer completes, when a call fails and when a device
 * vanishes, so each step can be checked exactly. The ALSA tests use the "null" device, which needs
 * no hardware, and wait for callbacks in real time. Recorder counts the events and Buffers
 * supplies the sample memory in both.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sync/Clock.h"
#include "platform/sync/Thread.h"
#include "platform/wave/AlsaWave.h"
#include "platform/wave/MemoryWave.h"
#include "tests/platform/WaitUntil.h"

using namespace plat;
using testkit::WaitUntil;

namespace {

// Counts events per kind. The counters are atomic because callbacks can arrive on another thread
// than the one checking them. The device holds a plain pointer to the recorder, so tests declare
// it before the device and it is destroyed after it.
struct Recorder {
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
    static void Callback(void* instance, WaveEvent e, WaveBuffer* b) noexcept {
        auto* r = static_cast<Recorder*>(instance);
        if (e == WaveEvent::Opened) ++r->opened;
        if (e == WaveEvent::Closed) ++r->closed;
        if (e == WaveEvent::Done) {
            EXPECT_TRUE(b->Done()) << "done is set before the callback";
            ++r->done;
            // A failed buffer is counted twice, in done and in failed, so done is the number of
            // all buffers handed back.
            if (b->flags & kWaveBufferFailed) ++r->failed;
        }
    }
};

// Owns the sample memory and the headers that point into it. Samples are 16 bits wide: 4 stereo
// frames are 8 samples and 16 bytes. A sample vector must not be reallocated or freed while its
// header is in use, or the header's data pointer dangles. The user field holds the index, which
// lets a test tell queued buffers apart.
struct Buffers {
    explicit Buffers(int count, int frames, int channels = 2)
        : samples(count, std::vector<std::int16_t>(static_cast<std::size_t>(frames) * channels)), headers(count) {
        for (int i = 0; i < count; ++i) {
            headers[i].data = samples[i].data();
            headers[i].bytes = static_cast<std::uint32_t>(samples[i].size() * 2);
            headers[i].user = i;
        }
    }
    std::vector<std::vector<std::int16_t>> samples;
    std::vector<WaveBuffer> headers;
};

}  // namespace

TEST(MemoryWave, OutputPlaysWhatTheBufferHoldsWhenItsTurnComesNotWhenQueued) {
    MemoryWaveBackend be;
    be.AddDevice(WaveDirection::Output, "Out", 2);
    Recorder rec;
    std::unique_ptr<WaveDevice> dev;
    ASSERT_EQ(be.Open(WaveDirection::Output, 0, WaveFormat{}, Recorder::Callback, &rec, dev), kWaveOk);
    EXPECT_EQ(rec.opened.load(), 1);
    auto* mem = be.Device(WaveDirection::Output, 0);
    ASSERT_NE(mem, nullptr);

    Buffers bufs(2, 4);
    // A buffer must be prepared before it can be queued.
    EXPECT_EQ(dev->Queue(bufs.headers[0]), kWaveUnprepared);
    for (auto& h : bufs.headers) ASSERT_EQ(dev->Prepare(h), kWaveOk);
    ASSERT_EQ(dev->Pause(), kWaveOk);
    ASSERT_EQ(dev->Queue(bufs.headers[0]), kWaveOk);
    ASSERT_EQ(dev->Queue(bufs.headers[1]), kWaveOk);
    // Queueing a buffer that is already waiting is refused, so it cannot be in the queue twice.
    EXPECT_EQ(dev->Queue(bufs.headers[1]), kWaveStillPlaying);
    // Assigning 8 values to a vector that already holds 8 keeps its memory, so the pointer in the
    // header stays valid.
    bufs.samples[1].assign(8, 7);  // written after queueing: still heard
    EXPECT_FALSE(mem->CompleteNext()) << "paused";
    // While a buffer is queued, neither it nor the device can be let go: Unprepare and Close both
    // refuse, and the device stays usable.
    EXPECT_EQ(dev->Unprepare(bufs.headers[0]), kWaveStillPlaying);
    EXPECT_EQ(dev->Close(), kWaveStillPlaying);
    ASSERT_EQ(dev->Restart(), kWaveOk);
    EXPECT_TRUE(mem->CompleteNext());
    EXPECT_TRUE(mem->CompleteNext());
    EXPECT_FALSE(mem->CompleteNext());
    auto played = mem->Played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1], std::vector<std::int16_t>(8, 7));
    EXPECT_EQ(rec.done.load(), 2);

    // Reset hands every queued buffer back, one callback each.
    dev->Queue(bufs.headers[0]);
    dev->Queue(bufs.headers[1]);
    EXPECT_EQ(mem->QueuedUsers(), (std::vector<std::intptr_t>{0, 1}));
    ASSERT_EQ(dev->Reset(), kWaveOk);
    // Two buffers played earlier and two returned by Reset make 4. With the queue empty, Close now
    // succeeds.
    EXPECT_EQ(rec.done.load(), 4);
    EXPECT_EQ(dev->Close(), kWaveOk);
    EXPECT_EQ(rec.closed.load(), 1);
    // The object outlives Close but answers with an error from then on. Destroying it is what
    // makes the backend forget the device.
    EXPECT_EQ(dev->Queue(bufs.headers[0]), kWaveInvalidHandle);
    dev.reset();
    EXPECT_EQ(be.Device(WaveDirection::Output, 0), nullptr);
}

TEST(MemoryWave, InputFillsInOrderFailuresAreInjectedAndAVanishedDeviceFailsItsBuffers) {
    MemoryWaveBackend be;
    be.AddDevice(WaveDirection::Input, "In", 2);
    Recorder rec;
    std::unique_ptr<WaveDevice> dev;
    WaveFormat wide;
    // More channels than the 2 the device was added with, so the open is refused for its format.
    wide.channels = 4;
    EXPECT_EQ(be.Open(WaveDirection::Input, 0, wide, Recorder::Callback, &rec, dev), kWaveBadFormat);
    EXPECT_EQ(be.Open(WaveDirection::Input, 3, WaveFormat{}, Recorder::Callback, &rec, dev), kWaveBadDevice);
    // An injected failure is used up by one call: the first open reports busy and the same open
    // right after it succeeds.
    be.FailNext(MemoryWaveBackend::Call::Open, WaveDirection::Input, kWaveBusy);
    EXPECT_EQ(be.Open(WaveDirection::Input, 0, WaveFormat{}, Recorder::Callback, &rec, dev), kWaveBusy);
    ASSERT_EQ(be.Open(WaveDirection::Input, 0, WaveFormat{}, Recorder::Callback, &rec, dev), kWaveOk);
    auto* mem = be.Device(WaveDirection::Input, 0);

    Buffers bufs(3, 2);
    for (auto& h : bufs.headers) {
        dev->Prepare(h);
        dev->Queue(h);
    }
    EXPECT_FALSE(mem->FillNext({1, 2, 3, 4})) << "not started";
    be.FailNext(MemoryWaveBackend::Call::Start, WaveDirection::Input, kWaveError);
    EXPECT_EQ(dev->Start(), kWaveError);
    ASSERT_EQ(dev->Start(), kWaveOk);
    // Six samples are offered to a buffer of 2 stereo frames. It takes the first four, and
    // bytesRecorded is 4 samples of 2 bytes, 8.
    EXPECT_TRUE(mem->FillNext({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bufs.samples[0], (std::vector<std::int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(bufs.headers[0].bytesRecorded.load(), 8u);

    mem->Vanish();
    // One buffer was filled and two were still queued. Vanishing hands those two back marked as
    // failed, so done is 3 and failed is 2, and no buffer is left stuck in the device.
    EXPECT_EQ(rec.done.load(), 3);
    EXPECT_EQ(rec.failed.load(), 2);
    EXPECT_EQ(dev->Queue(bufs.headers[0]), kWaveDeviceGone);
    EXPECT_EQ(dev->Close(), kWaveOk) << "a device that went can still be closed";

    auto calls = be.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().call, MemoryWaveBackend::Call::Close);
}

TEST(AlsaWave, ListsWithoutDevicesAndPlaysTheNullDeviceInRealTime) {
    // Whatever this machine has, listing never fails.
    AlsaWaveBackend system;
    auto outs = system.Devices(WaveDirection::Output);
    EXPECT_LE(outs.size(), 8u);
    for (auto& d : outs) EXPECT_GE(d.channels, 2);

    AlsaWaveBackend be({"null"});
    auto list = be.Devices(WaveDirection::Output);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "null");
    EXPECT_TRUE(list[0].supportsStereo44k16);
    EXPECT_EQ(list[0].channels, 8);

    Recorder rec;
    std::unique_ptr<WaveDevice> dev;
    ASSERT_EQ(be.Open(WaveDirection::Output, 0, WaveFormat{}, Recorder::Callback, &rec, dev), kWaveOk);
    // A refused open leaves the device already held in dev as it was; the calls below go on using
    // it.
    EXPECT_EQ(be.Open(WaveDirection::Output, 5, WaveFormat{}, Recorder::Callback, &rec, dev), kWaveBadDevice);
    // 4 buffers of 441 frames: 40 ms of sound.
    Buffers bufs(4, 441);
    for (auto& h : bufs.headers) ASSERT_EQ(dev->Prepare(h), kWaveOk);
    // Taken before the first buffer is queued, so the whole playing time falls inside the
    // measurement.
    auto t0 = std::chrono::steady_clock::now();
    for (auto& h : bufs.headers) ASSERT_EQ(dev->Queue(h), kWaveOk);
    ASSERT_TRUE(WaitUntil([&] { return rec.done.load() == 4; }));
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The bound lies well under the nominal 40 ms to leave room for buffering and timer steps, yet
    // far above the near-zero time of a device that swallows data at once.
    EXPECT_GE(ms, 25.0) << "a device that never pushes back is held to the wall clock";
    for (auto& h : bufs.headers) EXPECT_FALSE(h.flags & kWaveBufferQueued);

    // Reset returns what is queued; close then succeeds and no callback follows.
    for (auto& h : bufs.headers) dev->Queue(h);
    EXPECT_EQ(dev->Reset(), kWaveOk);
    // Four buffers played and four handed back by Reset make 8, whether or not some of the second
    // four had played by then.
    EXPECT_EQ(rec.done.load(), 8);
    EXPECT_EQ(dev->Close(), kWaveOk);
    EXPECT_EQ(rec.closed.load(), 1);

    // Capture from "null" fills buffers at the real rate.
    std::unique_ptr<WaveDevice> in;
    be.Devices(WaveDirection::Input);
    ASSERT_EQ(be.Open(WaveDirection::Input, 0, WaveFormat{}, Recorder::Callback, &rec, in), kWaveOk);
    Buffers ibufs(2, 441);
    for (auto& h : ibufs.headers) {
        in->Prepare(h);
        in->Queue(h);
    }
    ASSERT_EQ(in->Start(), kWaveOk);
    // The recorder is shared with the output device, so its 8 earlier buffers count too: 8 + 2
    // captured ones.
    ASSERT_TRUE(WaitUntil([&] { return rec.done.load() == 10; }));
    // 441 frames of 2 channels at 2 bytes each: 441 * 4 = 1764 bytes, a completely filled buffer.
    EXPECT_EQ(ibufs.headers[0].bytesRecorded.load(), 441u * 4);
    EXPECT_EQ(in->Reset(), kWaveOk);
    EXPECT_EQ(in->Close(), kWaveOk);
}

TEST(AlsaWave, RefusesFormatsItCannotOpen) {
    AlsaWaveBackend be({"null"});
    be.Devices(WaveDirection::Output);
    Recorder rec;
    std::unique_ptr<WaveDevice> dev;
    WaveFormat bad;
    bad.samplesPerSec = 22050;
    EXPECT_EQ(be.Open(WaveDirection::Output, 0, bad, Recorder::Callback, &rec, dev), kWaveBadFormat);
    // Back to the defaults, so that the channel count is the one thing wrong in the second
    // attempt.
    bad = WaveFormat{};
    bad.channels = 0;
    EXPECT_EQ(be.Open(WaveDirection::Output, 0, bad, Recorder::Callback, &rec, dev), kWaveBadFormat);
    EXPECT_FALSE(be.ErrorText(kWaveBadFormat).empty());
    EXPECT_LE(be.ErrorText(kWaveBadFormat).size(), 255u);
}
