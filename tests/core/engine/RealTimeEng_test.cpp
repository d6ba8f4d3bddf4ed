/*
 * Runs the real-time engine against in-memory wave and MIDI devices and checks the samples, files,
 * meters, settings and messages that come out. A test builds a patch, starts audio, then moves a
 * simulated clock one device buffer at a time, so the engine's output and file threads do their
 * work between two checks. Four buffers are queued at the start, so a change in the patch is heard
 * only on the fifth buffer played after it. Stopping needs the devices to go on playing meanwhile,
 * because the queued buffers must drain. The last test uses ALSA's null device instead and waits
 * on real time.
 */
#include "core/engine/RealTimeEng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/files/BinaryFile.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/registry/Registry.h"
#include "platform/wave/AlsaWave.h"
#include "platform/wave/MemoryWave.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/engine/EngineTestKit.h"
#include "tests/core/engine/StreamTestKit.h"
#include "tests/core/patch/SWIOTestKit.h"

using plat::MemoryWaveDevice;
using plat::WaveDirection;
using streamkit::RunWhile;
using streamkit::WaitUntil;

namespace {

// The settings tests read and write these keys directly, so they check what the engine stores
// without going through the engine.
const char* const kWaveKey = "\\Software\\Hollowmere\\Sablewire\\0.8\\WaveStream";
const char* const kMidiKey = "\\Software\\Hollowmere\\Sablewire\\0.8\\MidiAndSync";
constexpr int kFrames = 512;  // per device buffer: two blocks
// 512 frames at about 44 kHz last 11.6 ms, rounded up to whole milliseconds for the simulated
// clock.
constexpr int kBufferMs = 12;

// Fixture with two outputs, one input and two MIDI devices. Wave devices are numbered in two ways:
// the engine's list index has 0 for no device, while the backend's id starts at 0, so list index 1
// is Out(0) and list index 2 is Out(1). MIDI indexes start at 0 and use -1 for none.
class Engine : public ::testing::Test {
protected:
    Engine() : settings(dir.Path("config")), posting(queue) {
        wave.AddDevice(WaveDirection::Output, "Speakers", 2);  // list index 1
        wave.AddDevice(WaveDirection::Output, "Quad", 4);      // list index 2
        wave.AddDevice(WaveDirection::Input, "Line In", 2);
        midi.AddDevice("Clock Box");
        midi.AddDevice("Keys");
    }
    // The engine gets the backends but not the patch; it still finds the patch's ports, so the two
    // meet through shared state. The patch is made first and, in TearDown, released last.
    void SetUp() override {
        patch = std::make_unique<enginekit::Patch>();
        engine = std::make_unique<TRealTimeEngine>(&wave, &midi);
        // The size is in bytes: 512 stereo frames of 16-bit samples take 512 x 4 = 2048.
        engine->WaveStream().SetOutputBuffers(4, kFrames * 4);
        engine->WaveStream().SetInputBuffers(4, kFrames * 4);
        engine->SetNotifyWindow(77);
    }
    // A stream still running after a failed assertion is stopped through Stop, which keeps the
    // devices playing; the engine then goes before the patch it works on.
    void TearDown() override {
        if (engine && engine->WaveStream().Active()) Stop();
        engine.reset();
        patch.reset();
    }

    // Null while the device is closed. A restart closes and reopens devices, so fetch the pointer
    // again after one rather than keep it.
    MemoryWaveDevice* Out(int id) { return wave.Device(WaveDirection::Output, id); }
    MemoryWaveDevice* In(int id) { return wave.Device(WaveDirection::Input, id); }

    // One device buffer: the clock moves on by a buffer, every open output plays its
    // oldest buffer, and the stream fills and writes the next one. The file thread
    // then catches up, as it does between buffers in real time.
    void Step() {
        // The clock moves before the buffers complete, so the work they set off already sees the
        // new time. An ASSERT that fails here leaves Step only; the calling test goes on.
        wave.StepClock(kBufferMs);
        // Counted before any buffer completes. Taken later, the count could already include the
        // stream's refill, and the wait below would look for a second one that never comes.
        long before[2] = {Out(0) ? Out(0)->QueueCalls() : 0, Out(1) ? Out(1)->QueueCalls() : 0};
        // Input is delivered ahead of the output completions, so it is there when they wake the
        // stream to compute the next blocks.
        if (In(0)) In(0)->FillNext(input);
        for (int id = 0; id < 2; ++id) {
            if (Out(id)) {
                ASSERT_TRUE(Out(id)->CompleteNext());
            }
        }
        // A refill shows as a higher queue count. Devices that are closed are passed over, so with
        // no output open the wait ends at once.
        ASSERT_TRUE(WaitUntil([&] {
            for (int id = 0; id < 2; ++id)
                if (Out(id) && Out(id)->QueueCalls() <= before[id]) return false;
            return true;
        }));
        // The queue count rises while the stream is still in its pass. Taking its lock once waits
        // until that pass has ended, so the test can then read or change the patch between passes.
        engine->WaveStream().Lock();
        engine->WaveStream().Unlock();
        engine->FileThread().WaitIdle();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    void Stop() {
        // StopAudio waits for queued buffers to play, and nothing plays here by itself, so buffers
        // are completed alongside it until it returns.
        RunWhile([&] { engine->StopAudio(); },
                 [&] {
                     // StopAudio closes the devices during this loop, so each is reached through
                     // WithDevice and no pointer from Out is held.
                     for (int id = 0; id < 2; ++id)
                         wave.WithDevice(WaveDirection::Output, id, [](MemoryWaveDevice& d) { d.CompleteNext(); });
                 });
    }
    // The last buffer a device played, one channel.
    std::vector<int> LastPlayed(int id, int channel, int channels = 2) {
        // The backend keeps what was played after the device closes, so this works after Stop too.
        // Samples are interleaved: channel 2 of 4 reads positions 2, 6, 10 and so on. The result
        // is empty if nothing has played.
        auto played = wave.Played(id);
        std::vector<int> v;
        if (played.empty()) return v;
        for (std::size_t i = channel; i < played.back().size(); i += channels) v.push_back(played.back()[i]);
        return v;
    }
    // SoundIn playing `source` (looped after `loopMs` of silence when that is above 0)
    // into SoundOut, which is told to record into `take` while SoundIn sounds.
    std::pair<SWSoundIn*, SWSoundOut*> FileToFile(const std::string& source, const std::string& take, double loopMs) {
        // Both processors belong to their contraptions, so the returned pointers hold only as long
        // as those stay in the document. The file names are set before Reset, which opens the
        // files with the settings made so far.
        SWContraption* in = patch->Make(patch->soundIn);
        SWContraption* out = patch->Make(patch->soundOut);
        patch->doc->Connect(*in, 0, *out, 0);
        patch->doc->Connect(*in, 1, *out, 1);
        auto* si = static_cast<SWSoundIn*>(in->GetProcessor());
        auto* so = static_cast<SWSoundOut*>(out->GetProcessor());
        si->useADC.SetValue(false);
        si->inputFile.SetValue(source);
        si->loop.SetValue(loopMs > 0.0);
        si->loopDelay.SetValue(loopMs);
        si->Reset();
        so->outputFile.SetValue(take);
        so->Reset();
        // With punch mode on, action 2 arms the recorder and SoundIn's start and stop bound the
        // take. In these tests action 1 plays the file back and action 0 stops.
        so->punchMode.SetValue(1);
        so->action.SetValue(2);
        return {si, so};
    }
    // Takes everything posted so far and counts one kind, so messages of other kinds are dropped
    // as well. A second call counts only what was posted since the first.
    int Posted(unsigned message) {
        int n = 0;
        for (auto& m : queue.TakePosted()) {
            EXPECT_EQ(m.window, 77u);
            n += m.message == message;
        }
        return n;
    }

    // The order of these members matters: settings is built from dir and posting from queue, and
    // destruction runs in reverse, so the engine and patch go before the backends and the settings
    // folder.
    iokit::TempDir dir;
    plat::ScopedSettingsFolder settings;
    plat::QueuedPosting queue;
    plat::ScopedPosting posting;
    plat::MemoryWaveBackend wave;
    plat::MemoryMidiBackend midi;
    std::unique_ptr<enginekit::Patch> patch;
    std::unique_ptr<TRealTimeEngine> engine;
    // One stereo input buffer, silent unless a test fills it. Step delivers the same contents
    // every time.
    std::vector<std::int16_t> input = std::vector<std::int16_t>(kFrames * 2, 0);
};

}  // namespace

// Follows one constant signal through start, level changes and stop. The generator puts its level
// on the left channel and the negated level on the right.
TEST_F(Engine, StartsAndStopsWithFadesAndWritesTruncatedSamples) {
    SWContraption* out = patch->Make(patch->soundOut);
    enginekit::Generator& gen = patch->Feed(out, 0.5f);
    EXPECT_TRUE(engine->HasSoundOut());
    EXPECT_FALSE(engine->IsAudioEnabled());
    engine->StartAudio();
    EXPECT_TRUE(engine->IsAudioEnabled());
    ASSERT_NE(Out(0), nullptr);
    EXPECT_EQ(Out(1), nullptr);

    Steps(5);  // four silent buffers queued at the start, then the first computed one
    std::vector<int> left = LastPlayed(0, 0);
    std::vector<int> right = LastPlayed(0, 1);
    ASSERT_EQ(left.size(), std::size_t(kFrames));
    EXPECT_EQ(left[0], 0) << "faded in from silence";
    // The fade rises over the first block of 256 frames, so frame 128 has gain 128/256: 16383 x
    // 0.5 = 8191.5, truncated to 8191.
    EXPECT_EQ(left[128], static_cast<int>(16383 * 0.5f));
    EXPECT_EQ(left[300], 16383) << "0.5 x 32767, truncated";
    EXPECT_EQ(right[300], -16383);
    // The next buffer begins at full level, so the fade happens once and not per buffer.
    Steps(1);
    EXPECT_EQ(LastPlayed(0, 0)[0], 16383);

    // The other values of the conversion.
    for (auto [in, want] : {std::pair{1.5f, 32767}, {-0.99999f, -32766}, {-3.0f, -32767}, {0.0f, 0}}) {
        // 1.5 clips to 32767 and -3.0 to -32767, not -32768. -0.99999 x 32767 is -32766.67, which
        // truncates toward zero to -32766 where rounding would give -32767.
        gen.level = in;
        // Four buffers with the old level are already queued; the fifth one played is the first
        // with the new level.
        Steps(5);
        EXPECT_EQ(LastPlayed(0, 0)[100], want) << in;
    }

    // Four steps replace the queued buffers, which still held the loop's last level of 0, so what
    // drains during Stop is at 0.5.
    gen.level = 0.5f;
    Steps(4);
    Stop();
    EXPECT_FALSE(engine->IsAudioEnabled());
    left = LastPlayed(0, 0);
    // The fade out covers the last 256 frames: gain 1 at frame 256, falling to 1/256 at frame 511,
    // where 16383 / 256 = 63.99 truncates to 63.
    EXPECT_EQ(left[kFrames - 256], 16383) << "the last buffer fades out";
    EXPECT_EQ(left[kFrames - 1], static_cast<int>(16383 * (1.0f / 256)));
    EXPECT_EQ(Out(0), nullptr) << "closed";
}

// Lets the device queue run empty once and checks that the stream recovers and reports it a single
// time.
TEST_F(Engine, ADropoutIsCountedAndRepaired) {
    patch->Feed(patch->Make(patch->soundOut), 0.25f);
    engine->StartAudio();
    Steps(5);
    EXPECT_FALSE(engine->TakeDropoutFlag());
    // Every queued buffer plays while the stream cannot write.
    engine->WaveStream().Lock();
    // The held lock keeps the stream from refilling, so completing four buffers leaves nothing
    // queued. Step cannot be used here: it waits for a refill and takes the same lock.
    for (int i = 0; i < 4; ++i) Out(0)->CompleteNext();
    engine->WaveStream().Unlock();
    ASSERT_TRUE(WaitUntil([&] { return Out(0)->QueuedCount() == 4; })) << "the gap is filled again";
    Steps(1);
    // Taking the flag clears it, so the second call must return false.
    EXPECT_TRUE(engine->TakeDropoutFlag());
    EXPECT_FALSE(engine->TakeDropoutFlag());
    // 0.25 x 32767 = 8191.75, truncated; a gap filled with silence would read 0.
    EXPECT_EQ(LastPlayed(0, 0)[10], 8191) << "the repair repeats the last buffer";
}

TEST_F(Engine, PortsAreRoutedToDevicesAndChannelPairs) {
    // SoundOut, AuxOut1 and AuxOut2 on the stereo device: all on its one pair, summed
    // before the conversion. AuxOut4 is on the quad device's second pair (AuxOut3, not
    // in use, takes its first); AuxOut5 is in use without a device.
    for (int p : {0, 1, 2}) engine->SetOutDevice(p, 1);
    // Port 0 is SoundOut and port n is AuxOut n. A device's pairs go out in port order by
    // assignment, not by use: port 3 gets channels 0 and 1 although the patch has no AuxOut3, and
    // port 4 gets channels 2 and 3.
    engine->SetOutDevice(3, 2);
    engine->SetOutDevice(4, 2);
    // The array starts at AuxOut1, so auxOut[3] is AuxOut4 on port 4. The generators are fed
    // before audio starts, so the start finds these ports in use.
    patch->Feed(patch->Make(patch->soundOut), 0.6f);
    patch->Feed(patch->Make(*patch->auxOut[0]), 0.6f);
    patch->Feed(patch->Make(*patch->auxOut[1]), -0.5f);
    patch->Feed(patch->Make(*patch->auxOut[3]), 0.25f);
    patch->Feed(patch->Make(*patch->auxOut[4]), 0.9f);
    engine->StartAudio();
    ASSERT_NE(Out(1), nullptr);
    EXPECT_EQ(Out(1)->Channels(), 4);
    Steps(6);

    // Clipping after each addition would give a different result: 0.6 + 0.6 would stop at 1.0, and
    // taking off 0.5 would leave 16383 instead of 22936.
    EXPECT_EQ(LastPlayed(0, 0)[77], 22936) << "(0.6 + 0.6 - 0.5) x 32767, truncated";
    EXPECT_EQ(LastPlayed(0, 1)[77], -22936);
    EXPECT_EQ(LastPlayed(1, 0, 4)[77], 0) << "the pair no port uses is silent";
    EXPECT_EQ(LastPlayed(1, 1, 4)[77], 0);
    EXPECT_EQ(LastPlayed(1, 2, 4)[77], 8191);
    EXPECT_EQ(LastPlayed(1, 3, 4)[77], -8191);

    // Two ports whose sum passes full scale are clipped once, after the sum.
    SWContraption* aux2 = patch->doc->GetContraption(0);
    // The contraption is found by its name; the first one is just the starting value. Removing
    // AuxOut2 takes away the -0.5, leaving 0.6 + 0.6 = 1.2.
    for (int i = 0; i < patch->doc->GetContraptionCount(); ++i)
        if (patch->doc->GetContraption(i)->GetName() == "AuxOut2") aux2 = patch->doc->GetContraption(i);
    RunWhile([&] { engine->StopAudio(); },
             [&] {
                 for (int id = 0; id < 2; ++id)
                     wave.WithDevice(WaveDirection::Output, id, [](MemoryWaveDevice& d) { d.CompleteNext(); });
             });
    // The port is removed while the stream is stopped, and the new start picks up the ports that
    // remain.
    patch->doc->DeleteContraption(aux2);
    engine->StartAudio();
    Steps(6);
    EXPECT_EQ(LastPlayed(0, 0)[5], 32767);
    EXPECT_EQ(LastPlayed(0, 1)[5], -32767);

    // The meters of the summed ports all show the pair's level.
    TRealTimeEngine::MeterSnapshot m;
    // Meter values appear when the clock reaches the time their block is heard, so the clock is
    // moved until they do. The limit of 0.9 is above a single port's 0.6 and the earlier sum of
    // 0.7, so only the clipped pair can pass it.
    ASSERT_TRUE(WaitUntil([&] {
        wave.StepClock(kBufferMs);
        m = engine->GetMeterSnapshot();
        return m.peaks[8][0] > 0.9f;
    }));
    // Output meters follow the eight inputs: index 8 is output port 0 and index 9 is output port
    // 1.
    EXPECT_EQ(m.peaks[8][0], m.peaks[9][0]);
}

TEST_F(Engine, InputPortsReadTheirDeviceAndOnlyWhileLive) {
    SWContraption* auxIn = patch->Make(*patch->auxIn[0]);
    SWContraption* out = patch->Make(patch->soundOut);
    // Input port 1 is AuxIn1, and list index 1 is the one input device, reached as In(0).
    engine->SetInDevice(1, 1);
    // Interleaved, left 16384 and right -8192. Input is divided by 32768 but output multiplied by
    // 32767, so 0.5 comes back as 16383 and -0.25 as -8191.
    for (std::size_t i = 0; i < input.size(); i += 2) {
        input[i] = 16384;
        input[i + 1] = -8192;
    }
    patch->doc->Connect(*auxIn, 0, *out, 0);
    patch->doc->Connect(*auxIn, 1, *out, 1);
    engine->StartAudio();
    ASSERT_NE(In(0), nullptr);
    Steps(8);
    EXPECT_EQ(LastPlayed(0, 0)[9], 16383) << "0.5 in, 0.5 x 32767 out";
    EXPECT_EQ(LastPlayed(0, 1)[9], -8191);
    TRealTimeEngine::MeterSnapshot m;
    ASSERT_TRUE(WaitUntil([&] {
        wave.StepClock(kBufferMs);
        m = engine->GetMeterSnapshot();
        return m.peaks[1][0] > 0.0f;
    }));
    // Peaks are magnitudes, so the right channel's -0.25 shows as 0.25.
    EXPECT_FLOAT_EQ(m.peaks[1][0], 0.5f);
    EXPECT_FLOAT_EQ(m.peaks[1][1], 0.25f);

    // SoundIn counts as a used input only while it reads the device.
    SWContraption* soundIn = patch->Make(patch->soundIn);
    auto* si = static_cast<SWSoundIn*>(soundIn->GetProcessor());
    // A restart ends with the same devices open as before, so it is recognised by the growing
    // number of open calls, counted here as a baseline.
    const long opens = [&] {
        long n = 0;
        for (auto& c : wave.Calls()) n += c.call == plat::MemoryWaveBackend::Call::Open;
        return n;
    }();
    // UpdateAudioPorts stops and restarts a running stream when the ports in use have changed.
    // Like StopAudio it needs the queued buffers to play, hence the completions alongside.
    RunWhile([&] { engine->UpdateAudioPorts(); },
             [&] { wave.WithDevice(WaveDirection::Output, 0, [](MemoryWaveDevice& d) { d.CompleteNext(); }); });
    long after = 0;
    for (auto& c : wave.Calls()) after += c.call == plat::MemoryWaveBackend::Call::Open;
    EXPECT_GT(after, opens) << "restarted with SoundIn on the device";
    si->useADC.SetValue(false);
    RunWhile([&] { engine->UpdateAudioPorts(); },
             [&] { wave.WithDevice(WaveDirection::Output, 0, [](MemoryWaveDevice& d) { d.CompleteNext(); }); });
    long again = 0;
    for (auto& c : wave.Calls()) again += c.call == plat::MemoryWaveBackend::Call::Open;
    EXPECT_GT(again, after) << "and again when it plays its file";
    // The restarted stream must still take buffers and refill them.
    Steps(2);
}

TEST_F(Engine, CreatingASoundOutWithAudioOnStartsTheStream) {
    // A device that fails to open: the error with its text, audio left off, nothing open.
    patch->Make(*patch->auxOut[0]);
    // Gives AuxOut1 a device, so that starting has an output to open and the prepared failure is
    // met.
    engine->SetOutDevice(1, 1);
    wave.FailNext(plat::MemoryWaveBackend::Call::Open, WaveDirection::Output, plat::kWaveBusy);
    EXPECT_THROW(engine->StartAudio(), EWaveOutError);
    EXPECT_FALSE(engine->IsAudioEnabled());
    EXPECT_FALSE(engine->WaveStream().Active());
    EXPECT_EQ(Out(0), nullptr);
    patch->doc->DeleteContraption(patch->doc->GetContraption(0));

    // Enabled and active are separate states: audio can be switched on while no stream runs,
    // because no output port needs one.
    engine->StartAudio();
    EXPECT_TRUE(engine->IsAudioEnabled());
    EXPECT_FALSE(engine->WaveStream().Active()) << "no output port in use";
    engine->UpdateAudioPorts();
    EXPECT_FALSE(engine->WaveStream().Active());
    patch->Make(patch->soundOut);
    // SoundOut has the first device by default, so this update finds an output to open. No stream
    // is running yet, so nothing has to drain and the call is made directly.
    engine->UpdateAudioPorts();
    EXPECT_TRUE(engine->WaveStream().Active());
    ASSERT_NE(Out(0), nullptr);
    Steps(2);
}

TEST_F(Engine, ABufferOfPartBlocksPlaysItsWholeBlocksAndSilenceAfter) {
    // 275 frames: one block computed, the 19 frames after it silent, never past the end.
    engine->WaveStream().SetOutputBuffers(4, 1100);
    // The sizes are in bytes: 1100 / 4 = 275 frames, which holds one block of 256 and 19 frames
    // more.
    patch->Feed(patch->Make(patch->soundOut), 0.5f);
    engine->StartAudio();
    // Step's clock is set for 512 frames, so the round is written out here with 7 ms for 275
    // frames (6.2 ms). Four rounds play the silent start, the fifth the faded block and the sixth
    // the first at full level, which is the one checked.
    for (int i = 0; i < 6; ++i) {
        wave.StepClock(7);
        const long before = Out(0)->QueueCalls();
        ASSERT_TRUE(Out(0)->CompleteNext());
        ASSERT_TRUE(WaitUntil([&] { return Out(0)->QueueCalls() > before; }));
        engine->WaveStream().Lock();
        engine->WaveStream().Unlock();
    }
    std::vector<int> left = LastPlayed(0, 0);
    ASSERT_EQ(left.size(), 275u);
    // Frame 255 is the last of the computed block; frames 256 to 274 are the remainder.
    EXPECT_EQ(left[255], 16383);
    EXPECT_EQ(left[256], 0);
    EXPECT_EQ(left[274], 0);
}

TEST_F(Engine, MetersDecayAndTheHistoryIsShownWhenItIsHeard) {
    SWContraption* out = patch->Make(patch->soundOut);
    enginekit::Generator& gen = patch->Feed(out, 0.5f);
    patch->doc->StartClock();
    engine->StartAudio();
    Steps(12);  // 24 blocks: three history entries at least
    // The simulated clock's time. Entries computed ahead of it must stay hidden, since their
    // buffers have not been heard yet.
    const std::int32_t now = static_cast<std::int32_t>(plat::NowMs());
    TRealTimeEngine::MeterSnapshot m = engine->GetMeterSnapshot();
    EXPECT_LE(m.time, now) << "never ahead of what is heard";
    EXPECT_GT(m.time, 0);
    // Output peaks are taken from the converted samples: 0.5 becomes 16383, and 16383 / 32768 is
    // slightly below 0.5.
    EXPECT_FLOAT_EQ(m.peaks[8][0], 16383.0f / 32768.0f);
    EXPECT_FLOAT_EQ(m.peaks[8][1], 16383.0f / 32768.0f);
    EXPECT_EQ(m.peaks[0][0], 0.0f);
    EXPECT_GT(m.position, 0);
    // The snapshot stays until the clock reaches the next entry.
    EXPECT_EQ(engine->GetMeterSnapshot().time, m.time);

    // Silence from here on, so the meters fall by decay alone.
    gen.level = 0.0f;
    Steps(8);
    // Let the whole history be heard.
    wave.StepClock(10000);
    m = engine->GetMeterSnapshot();
    // Eight decay factors of 0.5952381 bring 0.5 down to about 0.0079; the small addend allows for
    // float rounding.
    EXPECT_LT(m.peaks[8][0], 0.5f * std::pow(0.5952381f, 8.0f) + 1e-6f);
    EXPECT_GT(patch->doc->GetClockPosition(), 0.0);
}

TEST_F(Engine, SoundInPlaysAFileAndSoundOutRecordsOne) {
    const std::string source = dir.Path("source.wav");
    std::vector<std::int16_t> samples;
    // Values start at 2 because 1 would be lost: 1 / 32768 x 32767 truncates to 0, while 2 gives
    // 1. No frame of the source therefore reads as silence, and the count of leading zeros below
    // is exact.
    for (int f = 0; f < 3000; ++f) {
        samples.push_back(static_cast<std::int16_t>(f + 2));
        samples.push_back(static_cast<std::int16_t>(-(f + 2)));
    }
    iokit::WriteWave(source, 2, 44100, samples);
    const std::string take = dir.Path("take.wav");
    auto [si, so] = FileToFile(source, take, 0.0);
    ASSERT_TRUE(si->fileIsGood.GetValue());
    engine->StartAudio();
    EXPECT_EQ(In(0), nullptr) << "SoundIn reads its file, not the device";
    // The stream runs with SoundIn still inactive, so a recorder that started too early would
    // leave zeros at the front of the take.
    Steps(4);
    si->active.SetValue(true);
    // 16 buffers are 32 blocks, well past the 12 blocks that 3000 frames need.
    Steps(16);
    EXPECT_FALSE(si->IsPlaying());
    EXPECT_EQ(so->GetRecorderState(), SWSoundOut::kIdle) << "stopped with SoundIn";
    Stop();

    // Read back independently: the 3000 frames, each x 2^-15 then x 32767, truncated.
    auto w = iokit::ReadWave(take);
    ASSERT_TRUE(w.ok);
    std::vector<int> left;
    for (std::size_t i = 0; i < w.samples.size(); i += 2) left.push_back(w.samples[i]);
    std::size_t first = 0;
    while (first < left.size() && left[first] == 0) ++first;
    EXPECT_EQ(first, 0u) << "the recording starts with SoundIn";
    // 3000 / 256 is 11.7, so SoundIn ends inside its twelfth block and the take is 12 x 256 = 3072
    // frames long.
    EXPECT_EQ(left.size(), 12u * 256) << "to the end of the block in which SoundIn stopped";
    ASSERT_GE(left.size(), 3000u);
    for (int f = 0; f < 3000; ++f) {
        // The same float steps as the engine's conversion, so that truncation falls alike: a
        // source value of 3000 gives 2999.9 and so 2999.
        const int want = static_cast<int>(static_cast<float>(f + 2) / 32768.0f * 32767.0f);
        ASSERT_EQ(left[first + f], want) << f;
    }
    EXPECT_EQ(w.dataSize, w.samples.size() * 2);
}

// SoundIn's file told to play while audio was off (its editor's play button) sounds from the
// first block once audio starts: its buffers are filled before the stream runs.
TEST_F(Engine, ASoundInFileToldToPlayWithAudioOffSoundsInTheFirstBlock) {
    const std::string source = dir.Path("source.wav");
    std::vector<std::int16_t> samples;
    // The mono source must reach both output channels. Starting at 1000 keeps frame 1 audible
    // under the fade: 1001 x 1/256 is about 3.9. Frame 0 has gain 0, so the check begins at frame
    // 1.
    for (int f = 0; f < 3000; ++f) samples.push_back(static_cast<std::int16_t>(1000 + f));
    iokit::WriteWave(source, 1, 44100, samples);
    auto [si, so] = FileToFile(source, dir.Path("take.wav"), 0.0);
    // Cancels the recording FileToFile armed, as this test is about playback alone.
    so->action.SetValue(0);
    // Set while the engine is still off, so the file's first buffers must be ready by the time
    // StartAudio runs the stream.
    si->active.SetValue(true);
    engine->StartAudio();
    Steps(5);  // four silent buffers queued at the start, then the first one the patch played
    const auto played = wave.Played(0);
    ASSERT_EQ(played.size(), 5u);
    const std::vector<std::int16_t>& first = played[4];
    ASSERT_EQ(first.size(), 2u * kFrames);
    // The first block comes in under the start's fade; the second as the file holds it.
    for (int f = 1; f < 256; ++f) ASSERT_NE(first[2 * f], 0) << f;
    // Frame f of the buffer must hold frame f of the file, so a block dropped or repeated at the
    // start would show here.
    for (int f = 256; f < kFrames; ++f) {
        const int want = static_cast<int>(static_cast<float>(1000 + f) / 32768.0f * 32767.0f);
        ASSERT_EQ(first[2 * f], want) << f;
        ASSERT_EQ(first[2 * f + 1], want) << f;
    }
}

TEST_F(Engine, RecordsAndPlaysBackWithNoFileCallOnTheAudioThread) {
    // SoundIn loops a file with a gap; SoundOut records it for as long as it sounds.
    const int frames = 30000;
    const int gap = 4410;  // 100 ms
    const std::string source = dir.Path("source.wav");
    std::vector<std::int16_t> samples;
    // The channels repeat after 20000 and 15000 frames with opposite signs, so swapped or shifted
    // data cannot match. The smallest values, 7 and -3, are still not zero after the conversion.
    for (int f = 0; f < frames; ++f) {
        samples.push_back(static_cast<std::int16_t>(f % 20000 + 7));
        samples.push_back(static_cast<std::int16_t>(-(f % 15000) - 3));
    }
    iokit::WriteWave(source, 2, 44100, samples);
    const std::string take = dir.Path("take.wav");
    auto [si, so] = FileToFile(source, take, 100.0);
    EXPECT_FALSE(so->IsOnFileThread());
    engine->StartAudio();
    // With audio on, file work moves from the calling thread to the engine's file thread.
    EXPECT_TRUE(si->IsOnFileThread());
    EXPECT_TRUE(so->IsOnFileThread());
    EXPECT_EQ(SWFileThread::Current(), &engine->FileThread());
    // Counted after the start, so file calls made while starting are not charged to the run.
    const plat::FileCallCounts before = plat::GetFileCallCounts();

    si->active.SetValue(true);
    // 200 buffers are 102400 frames. One pass of file and gap is 34410, so the recording crosses
    // the loop point twice and ends in the third gap.
    Steps(200);
    si->active.SetValue(false);
    Steps(2);
    EXPECT_EQ(so->GetRecorderState(), SWSoundOut::kIdle) << "stopped with SoundIn";
    EXPECT_GT(plat::GetFileCallCounts().elsewhere, before.elsewhere + 10) << "the file thread read and wrote";

    // Read back independently: SoundIn's samples from its first one, x 2^-15 then x 32767, truncated.
    const auto recorded = iokit::ReadWave(take);
    ASSERT_TRUE(recorded.ok);
    const std::size_t n = recorded.samples.size() / 2;
    // One buffer of slack, since the exact block in which SoundIn starts and stops is not fixed
    // here.
    EXPECT_GE(n, 199u * kFrames) << "about 200 buffers";
    EXPECT_EQ(n % 256, 0u) << "whole blocks";
    EXPECT_EQ(recorded.dataSize, recorded.samples.size() * 2);
    // The RIFF size field leaves out the 8 bytes of its own tag and length.
    EXPECT_EQ(recorded.riffSize, recorded.fileSize - 8);
    // Recomputes the loop: positions 0 to 29999 are the file and 30000 to 34409 the gap. Frame
    // 34410 is position 0 again, whose 7 comes out as 6.
    auto expected = [&](std::size_t f, int channel) {
        const std::size_t at = f % (frames + gap);
        if (at >= static_cast<std::size_t>(frames)) return 0;
        return static_cast<int>(static_cast<float>(samples[2 * at + channel]) / 32768.0f * 32767.0f);
    };
    for (std::size_t f = 0; f < n; ++f) {
        ASSERT_EQ(recorded.samples[2 * f], expected(f, 0)) << f;
        ASSERT_EQ(recorded.samples[2 * f + 1], expected(f, 1)) << f;
    }

    // Played back to the device, to its end, leaving the file as it was.
    const std::size_t playedBefore = wave.Played(0).size();
    so->action.SetValue(1);
    Steps(1);
    int played = 1;
    // The limit of 300 ends the loop if playback never finishes; the checks after it then fail
    // instead of the test hanging.
    while (so->GetRecorderState() == SWSoundOut::kPlaying && played < 300) {
        Steps(1);
        ++played;
    }
    EXPECT_EQ(so->GetRecorderState(), SWSoundOut::kIdle);
    EXPECT_GE(played, 200);
    Steps(6);  // the buffers queued at the device are heard too
    std::vector<int> heard;
    const auto buffers = wave.Played(0);
    for (std::size_t b = playedBefore; b < buffers.size(); ++b)
        for (std::size_t i = 0; i < buffers[b].size(); i += 2) heard.push_back(buffers[b][i]);
    std::size_t start = 0;
    while (start < heard.size() && heard[start] == 0) ++start;
    // The first recorded sample is 6 and plays as 5, so skipping leading zeros finds the true
    // start. From there the whole take must have been heard.
    ASSERT_GE(heard.size(), start + n);
    for (std::size_t f = 0; f < n; ++f) {
        // Playback converts a second time, so it is compared with the recorded value and not the
        // source: 7 was recorded as 6 and plays as 5.
        const int want = static_cast<int>(static_cast<float>(recorded.samples[2 * f]) / 32768.0f * 32767.0f);
        ASSERT_EQ(heard[start + f], want) << f;
    }
    Stop();
    EXPECT_EQ(iokit::ReadWave(take).samples, recorded.samples);
    // A file block that came too late would be counted as a dropout, even where the samples
    // happened to match.
    EXPECT_EQ(si->GetDropouts() + so->GetDropouts(), 0);
    EXPECT_EQ(plat::GetFileCallCounts().onAudioThread, before.onAudioThread) << "no file call on the audio thread";
    // Once the stream is off the processors handle their files on the calling thread, and no file
    // thread is current.
    EXPECT_FALSE(so->IsOnFileThread()) << "inline again once audio is off";
    EXPECT_EQ(SWFileThread::Current(), nullptr);
}

TEST_F(Engine, ReopeningTheFileWhileAudioRunsFinishesTheRecordingInTheOldOne) {
    SWContraption* out = patch->Make(patch->soundOut);
    patch->Feed(out, 0.25f);
    auto* so = static_cast<SWSoundOut*>(out->GetProcessor());
    const std::string first = dir.Path("first.wav");
    const std::string second = dir.Path("second.wav");
    so->outputFile.SetValue(first);
    so->Reset();
    engine->StartAudio();
    so->action.SetValue(2);
    // 40 buffers are 80 blocks; the check below asks for 70, leaving room for the start and end.
    Steps(40);
    {
        // As the editor replaces the file: under the signal-context lock.
        std::lock_guard<MGDynSigContext> hold(patch->doc->GetContext());
        so->outputFile.SetValue(second);
        so->Reset();
    }
    EXPECT_EQ(so->GetRecorderState(), SWSoundOut::kIdle);
    // Reset left the recorder idle, so recording into the second file needs a new command.
    so->action.SetValue(2);
    Steps(10);
    so->action.SetValue(0);
    Steps(2);
    Stop();
    for (const auto& [path, blocks] : {std::pair{first, 70u}, std::pair{second, 18u}}) {
        SCOPED_TRACE(path);
        const auto w = iokit::ReadWave(path);
        ASSERT_TRUE(w.ok);
        EXPECT_GE(w.samples.size(), 2u * 256 * blocks);
        // A stereo block is 2 x 256 = 512 samples, so a remainder would mean a block cut short.
        EXPECT_EQ(w.samples.size() % 512, 0u) << "whole blocks";
        EXPECT_EQ(w.dataSize, w.samples.size() * 2) << "the header is fixed";
        EXPECT_EQ(w.riffSize, w.fileSize - 8);
        // Checked from the first sample: the fade at the start of audio must not appear in the
        // file.
        for (std::size_t i = 0; i < w.samples.size(); i += 2) ASSERT_EQ(w.samples[i], 8191) << i;
    }
}

TEST_F(Engine, FollowsAnExternalMidiClock) {
    SWContraption* out = patch->Make(patch->soundOut);
    patch->Feed(out, 0.1f);
    // The document's own tempo differs from the master's 120, so reaching 120 can only come from
    // following the clock.
    patch->doc->SetTempo(90);
    patch->dialogs.savePath = dir.Path("song.swh");
    // Saving clears the modified mark, which lets the test show that following leaves it clear.
    ASSERT_TRUE(patch->doc->SaveAs());
    ASSERT_FALSE(patch->doc->IsModified());
    EXPECT_FALSE(engine->IsChaseSyncEnabled());
    // The first argument is the controllers' device and the second the sync device. With -1,
    // controllers cannot be enabled while sync still can.
    engine->SetMidiDevices(-1, 0);
    EXPECT_FALSE(engine->CanEnableMidiControllers());
    ASSERT_TRUE(engine->CanChaseSync());
    ASSERT_TRUE(engine->EnableChaseSync());
    engine->StartAudio();
    Steps(5);
    EXPECT_FALSE(patch->doc->IsClockRunning());

    plat::MemoryMidiDevice* box = midi.Device(0);
    ASSERT_NE(box, nullptr);
    // 120 beats per minute: a clock every 20.8333 ms. The clock runs ahead of the
    // buffers' heard times, as a master does.
    double clockAt = plat::NowMs();
    // MIDI start is 0xFA, clock 0xF8 and stop 0xFC.
    box->Inject(plat::PackMidi(0xFA), static_cast<std::uint32_t>(clockAt));
    int clocks = 0;
    // Sends the clocks due up to t. The time is kept as a double and cut to whole milliseconds
    // only when sent, so the fractions of 20.8333 do not add up to a drift.
    auto clockUntil = [&](double t) {
        while (clockAt + 1000.0 / 48 <= t) {
            clockAt += 1000.0 / 48;
            box->Inject(plat::PackMidi(0xF8), static_cast<std::uint32_t>(clockAt));
            ++clocks;
        }
    };
    for (int i = 0; i < 150; ++i) {
        // Four queued buffers are about 48 ms, so a lead of 60 ms means the clocks for the block
        // being computed have already arrived.
        clockUntil(plat::NowMs() + 60);
        Step();
    }
    EXPECT_TRUE(patch->doc->IsClockRunning());
    EXPECT_EQ(Posted(TRealTimeEngine::kClockStartedMessage), 1);
    EXPECT_NEAR(patch->doc->GetTempo(), 120.0, 120.0 * 0.05);
    // Where the clock stands against the clocks received: close, allowing for the
    // small lag of the 44011 rate.
    const double expected = clocks - 1;
    EXPECT_NEAR(patch->doc->GetClockPosition(), expected, 8.0);
    EXPECT_FALSE(patch->doc->IsModified()) << "following is no edit";

    box->Inject(plat::PackMidi(0xFC), static_cast<std::uint32_t>(clockAt));
    Steps(2);
    EXPECT_FALSE(patch->doc->IsClockRunning());
    EXPECT_EQ(Posted(TRealTimeEngine::kClockStoppedMessage), 1);
    Steps(2);
    // The stop message was taken by the previous call, so any count here would be a second
    // posting.
    EXPECT_EQ(Posted(TRealTimeEngine::kClockStoppedMessage), 0) << "once";

    engine->DisableChaseSync();
    EXPECT_FALSE(engine->IsChaseSyncEnabled());
    EXPECT_EQ(midi.Device(0), nullptr) << "closed";
}

TEST_F(Engine, ControllersAndSyncShareOneDevice) {
    // With both roles on one device, a single open input serves controllers and sync, and it
    // closes when the last of the two is switched off.
    engine->SetMidiDevices(1, 1);
    ASSERT_TRUE(engine->EnableMidiControllers());
    ASSERT_TRUE(engine->EnableChaseSync()) << "the same input brings the clock";
    EXPECT_TRUE(engine->ControllersInput().IsOpen());
    EXPECT_FALSE(engine->SyncInput().IsOpen());
    engine->DisableMidiControllers();
    EXPECT_TRUE(engine->ControllersInput().IsOpen()) << "still chasing its clock";
    engine->DisableChaseSync();
    EXPECT_FALSE(engine->ControllersInput().IsOpen());

    // Changing the devices keeps what was on.
    ASSERT_TRUE(engine->EnableMidiControllers());
    // The open input has to move from device 1 to device 0 with the controllers still enabled.
    engine->SetMidiDevices(0, 1);
    EXPECT_TRUE(engine->AreMidiControllersEnabled());
    EXPECT_EQ(engine->ControllersInput().DeviceIndex(), 0);
    EXPECT_NE(midi.Device(0), nullptr);
    EXPECT_EQ(midi.Device(1), nullptr);

    // A device that cannot be opened leaves the controllers off.
    engine->DisableMidiControllers();
    // Unlike StartAudio, which throws, enabling the controllers reports a failed open by returning
    // false.
    midi.FailNext(plat::MemoryMidiBackend::Call::Open, plat::kMidiBusy);
    EXPECT_FALSE(engine->EnableMidiControllers());
    EXPECT_FALSE(engine->AreMidiControllersEnabled());
}

TEST_F(Engine, TheOutputThreadAllocatesNothing) {
    std::string file = dir.Path("rec.wav");
    SWContraption* out = patch->Make(patch->soundOut);
    enginekit::Generator& gen = patch->Feed(out, 0.3f);
    patch->Feed(patch->Make(*patch->auxOut[0]), 0.3f);
    // Puts AuxOut1 on SoundOut's device, so the summing of two ports is part of what is measured.
    engine->SetOutDevice(1, 1);
    engine->SetMidiDevices(-1, 0);
    ASSERT_TRUE(engine->EnableChaseSync());
    patch->doc->StartClock();
    engine->StartAudio();
    Steps(5);
    // The baseline is taken after the start and five buffers, so allocations made while setting up
    // do not count.
    const long before = AllocCounter::Total();
    gen.countAllocations = true;
    Steps(20);
    // The MIDI start arrives during the measured run, so following the clock is covered as well.
    midi.Device(0)->Inject(plat::PackMidi(0xFA), plat::NowMs());
    Steps(20);
    engine->GetMeterSnapshot();
    EXPECT_EQ(AllocCounter::Total(), before);
    Stop();
}

TEST_F(Engine, SettingsAreReadWithTheirRangesAndWrittenWhole) {
    // An engine writes its settings when destroyed, so the fixture's one goes before the test
    // stores values of its own.
    engine.reset();
    auto& st = plat::Settings();
    const auto user = plat::RegRoot::CurrentUser;
    // No key: port 0 of each direction on the first device.
    {
        TRealTimeEngine e(&wave, &midi);
        EXPECT_EQ(e.OutDevice(0), 1);
        EXPECT_EQ(e.InDevice(0), 1);
        EXPECT_EQ(e.OutDevice(1), 0);
    }
    // Destruction wrote every value.
    for (const char* name : {"InDevice0", "InDevice7", "OutDevice0", "OutDevice7", "InputBufferSize", "InputBufferCount",
                             "OutputBufferSize", "OutputBufferCount", "Overdrive"})
        EXPECT_TRUE(st.ValueExists(user, kWaveKey, name)) << name;
    EXPECT_TRUE(st.ValueExists(user, kMidiKey, "ControllersDevice"));
    EXPECT_TRUE(st.ValueExists(user, kMidiKey, "SyncInDevice"));

    // A mix of values in and out of range. The fixture has two outputs, so list index 2 is valid
    // and 3 is past the end.
    st.WriteInteger(user, kWaveKey, "OutDevice0", -3);
    st.WriteInteger(user, kWaveKey, "OutDevice1", 2);
    st.WriteInteger(user, kWaveKey, "OutDevice2", 3);
    st.WriteInteger(user, kWaveKey, "InDevice3", 1);
    st.WriteInteger(user, kWaveKey, "OutputBufferSize", 5000);
    st.WriteInteger(user, kWaveKey, "OutputBufferCount", 9);
    st.WriteInteger(user, kWaveKey, "InputBufferSize", 100);
    st.WriteInteger(user, kWaveKey, "InputBufferCount", 1);
    st.WriteBool(user, kWaveKey, "Overdrive", false);
    st.WriteInteger(user, kMidiKey, "ControllersDevice", -7);
    st.WriteInteger(user, kMidiKey, "SyncInDevice", 5);
    {
        TRealTimeEngine e(&wave, &midi);
        EXPECT_EQ(e.OutDevice(0), 0) << "negative";
        EXPECT_EQ(e.OutDevice(1), 2);
        EXPECT_EQ(e.OutDevice(2), 0) << "past the list";
        EXPECT_EQ(e.InDevice(3), 1);
        EXPECT_EQ(e.WaveStream().OutputBufferSize(), 4096) << "a size the settings offer";
        EXPECT_EQ(e.WaveStream().OutputBufferCount(), 4);
        // The stored 100 is not used: the input size ends up no smaller than the output size,
        // which has itself become 4096.
        EXPECT_EQ(e.WaveStream().InputBufferSize(), 4096) << "raised to the output size";
        EXPECT_EQ(e.WaveStream().InputBufferCount(), 4);
        EXPECT_FALSE(e.WaveStream().Overdrive());
        EXPECT_EQ(e.ControllersInput().DeviceIndex(), -1);
        EXPECT_EQ(e.SyncInput().DeviceIndex(), 0) << "not kept: past the list";
        // Changed on a live engine and stored when the scope ends.
        e.SetOutDevice(5, 2);
    }
    EXPECT_EQ(st.ReadInteger(user, kWaveKey, "OutDevice5", -1), 2);
    // The corrected values are written back, not the ones found. The fallback passed to each read
    // differs from the expected value, so a missing entry cannot pass.
    EXPECT_EQ(st.ReadInteger(user, kWaveKey, "OutputBufferSize", -1), 4096);
    EXPECT_EQ(st.ReadInteger(user, kMidiKey, "ControllersDevice", 0), -1);
}

// A first start on a computer without sound devices chooses nothing, so it
// stores no choice: a device that comes later plays SoundOut at once.
TEST(EngineSettings, AStartWithoutDevicesStoresNoDeviceChoice) {
    // Built without the fixture, whose backend has devices from the start.
    iokit::TempDir dir;
    plat::ScopedSettingsFolder settings(dir.Path("config"));
    auto& st = plat::Settings();
    const auto user = plat::RegRoot::CurrentUser;
    plat::MemoryMidiBackend midi;
    {
        // The scope ends the engine, and so writes its settings, before a backend with devices
        // takes over.
        plat::MemoryWaveBackend none;
        TRealTimeEngine e(&none, &midi);
        EXPECT_EQ(e.OutDevice(0), 0);
    }
    EXPECT_TRUE(st.ValueExists(user, kWaveKey, "OutputBufferSize")) << "the rest is stored";
    EXPECT_FALSE(st.ValueExists(user, kWaveKey, "OutDevice0"));
    EXPECT_FALSE(st.ValueExists(user, kWaveKey, "InDevice0"));
    plat::MemoryWaveBackend card;
    card.AddDevice(plat::WaveDirection::Output, "Card", 2);
    card.AddDevice(plat::WaveDirection::Input, "Card", 2);
    {
        TRealTimeEngine e(&card, &midi);
        EXPECT_EQ(e.OutDevice(0), 1);
        EXPECT_EQ(e.InDevice(0), 1);
        e.SetOutDevice(0, 0);  // a choice made with a device there is kept
    }
    // The stored 0 must be taken as a choice of no device and not replaced by the first device, as
    // a missing entry is.
    TRealTimeEngine e(&card, &midi);
    EXPECT_EQ(e.OutDevice(0), 0);
}

// Runs the engine through ALSA itself. Time is real here, so the checks wait for a result instead
// of stepping a clock.
TEST(EngineAlsa, PlaysOnTheNullDeviceAndStopsCleanly) {
    iokit::TempDir dir;
    plat::ScopedSettingsFolder settings(dir.Path("config"));
    plat::AlsaWaveBackend wave({"null"});
    plat::MemoryMidiBackend midi;
    enginekit::Patch patch;
    TRealTimeEngine engine(&wave, &midi);
    // The first name in the list stands for no device, so fewer than two names means nothing can
    // be opened.
    if (engine.WaveStream().OutputDeviceNames().size() < 2) GTEST_SKIP() << "no ALSA null device here";
    engine.WaveStream().SetOutputBuffers(4, 2048);
    enginekit::Generator& gen = patch.Feed(patch.Make(patch.soundOut), 0.5f);
    streamkit::RunWithin([&] { engine.StartAudio(); });
    // 40 blocks are 20 buffers, far more than the four queued at the start, so the device must be
    // taking buffers and asking for more.
    EXPECT_TRUE(WaitUntil([&] { return gen.blocks.load() >= 40; }));
    EXPECT_TRUE(WaitUntil([&] { return engine.GetMeterSnapshot().peaks[8][0] > 0.0f; })) << "heard, so shown";
    streamkit::RunWithin([&] { engine.StopAudio(); });
    EXPECT_FALSE(engine.WaveStream().Active());
}
