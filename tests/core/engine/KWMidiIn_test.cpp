/*
 * Tests KWMidiIn on an in-memory MIDI backend, with one look at the ALSA one. Open() makes the
 * object and opens a device, Send() injects a message with a chosen time stamp into that device,
 * and State() reads back what the clock messages did to the sync state. Open() has to come before
 * the other two, which both use the object it makes. Stamps are given relative to the manual
 * clock's start, so no test waits for real time.
 */
#include "core/engine/KWMidiIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/midi/AlsaMidi.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/sync/Clock.h"

using plat::MemoryMidiBackend;
using plat::PackMidi;

namespace {

struct Sync {
    bool running;
    double tempo;
    int position;
    int clockTime;
};

class MidiIn : public ::testing::Test {
protected:
    void SetUp() override {
        // The order gives the device index: Keys is 0 and Clock Box is 1.
        be.AddDevice("Keys");
        be.AddDevice("Clock Box");
    }
    KWMidiIn& Open(int index = 0) {
        in = std::make_unique<KWMidiIn>(&be);
        in->SetDeviceIndex(index);
        EXPECT_TRUE(in->Open());
        return *in;
    }
    // Stamps are on the shared clock: t = openedAt + ms.
    void Send(std::uint32_t msg, std::uint32_t ms) { be.Device(in->DeviceIndex())->Inject(msg, base + ms); }
    Sync State() {
        Sync s{};
        // Starts at a value the call should not leave, so the check for 0 shows that it was
        // written.
        int reserved = -1;
        s.running = in->GetSyncState(s.tempo, s.position, reserved, s.clockTime);
        EXPECT_EQ(reserved, 0);
        return s;
    }

    // Member order matters: the clock and the backend are built before the KWMidiIn that uses them
    // and destroyed after it.
    plat::ManualClock clock{50000};
    plat::ScopedClock useClock{clock};
    // Must equal the manual clock's start value, or the expected clock times would be off.
    const std::uint32_t base = 50000;
    MemoryMidiBackend be;
    std::unique_ptr<KWMidiIn> in;
};

// The tempo after n measured intervals of `ms`, the rest counted at the default tempo.
double expectedTempo(int n, double ms, double defaultBpm = 120.0) {
    // MIDI sends 24 clocks per quarter note, so a clock lasts 60000 / 24 / bpm = 2500 / bpm ms.
    // The tempo is a mean over 48 intervals: 13 of 25 ms and 35 of 20.83 ms add up to 1054.17 ms,
    // which gives about 113.8 bpm.
    double sum = n * ms + (48 - std::min(n, 48)) * (2500.0 / defaultBpm);
    return 2500.0 / (sum / 48);
}

}  // namespace

TEST_F(MidiIn, WithoutDevicesNothingOpens) {
    MemoryMidiBackend none;
    KWMidiIn m(&none);
    EXPECT_EQ(m.DeviceCount(), 0);
    EXPECT_EQ(m.DeviceIndex(), -1);
    EXPECT_FALSE(m.Open());
    EXPECT_FALSE(m.IsOpen());
    double t;
    int p, r, c;
    EXPECT_FALSE(m.GetSyncState(t, p, r, c));
    m.Toggle();
    EXPECT_FALSE(m.IsOpen());

    // The ALSA sequencer: absent here or not, listing and opening never fail loudly.
    KWMidiIn alsa(nullptr);
    // Written to hold on any machine: the first device is chosen when there is one, and -1 stands
    // for none.
    EXPECT_EQ(alsa.DeviceIndex(), alsa.DeviceCount() == 0 ? -1 : 0);
    if (alsa.DeviceCount() == 0) {
        EXPECT_FALSE(alsa.Open());
    }
    alsa.Close();
}

TEST_F(MidiIn, StartThenClocksFollowTheTempoFromTheThirteenthInterval) {
    auto& m = Open(1);
    EXPECT_EQ(m.DeviceNames()[1], "Clock Box");
    Sync s = State();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.tempo, 120.0);

    // Start puts the position at -1, so that the first clock after it lands on 0.
    Send(PackMidi(0xFA), 1000);
    s = State();
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.position, -1);
    EXPECT_EQ(s.clockTime, static_cast<int>(base + 1000));

    // 25 ms per clock is 100 bpm.
    std::uint32_t t = 1000;
    Send(PackMidi(0xF8), t);  // first clock: nothing to measure yet
    EXPECT_EQ(State().position, 0);
    for (int i = 1; i <= 12; ++i) Send(PackMidi(0xF8), t += 25);
    EXPECT_EQ(State().tempo, 120.0) << "12 intervals leave the tempo as it was";
    Send(PackMidi(0xF8), t += 25);
    s = State();
    EXPECT_DOUBLE_EQ(s.tempo, expectedTempo(13, 25));
    EXPECT_EQ(s.position, 13);
    EXPECT_EQ(s.clockTime, static_cast<int>(base + t));
    // With these there are 73 intervals, more than the 48 averaged, so the default ones have
    // dropped out and 2500 / 25 = 100 remains.
    for (int i = 0; i < 60; ++i) Send(PackMidi(0xF8), t += 25);
    EXPECT_DOUBLE_EQ(State().tempo, 100.0);
}

TEST_F(MidiIn, SongPositionStopClocksWhileStoppedAndContinue) {
    auto& m = Open();
    Send(PackMidi(0xFA), 0);
    // Twenty clocks counted from -1 end at 19.
    for (int i = 0; i < 20; ++i) Send(PackMidi(0xF8), 20 * i);
    EXPECT_EQ(State().position, 19);

    Send(PackMidi(0xFC), 400);
    EXPECT_FALSE(State().running);
    EXPECT_FALSE(m.IsRunning());
    // Song position counts sixteenths of six clocks each, low seven bits first. Here that is 16 *
    // 6 = 96; the next one is 1 + 1 * 128 = 129 sixteenths, or 774 clocks.
    Send(PackMidi(0xF2, 16, 0), 410);
    EXPECT_EQ(State().position, 96) << "sixteen sixteenths: one bar";
    Send(PackMidi(0xF2, 1, 1), 411);
    EXPECT_EQ(State().position, 6 + 768);
    Send(PackMidi(0xF2, 16, 0), 412);

    // Masters go on sending clock while stopped: time moves, the position does not.
    for (int i = 0; i < 5; ++i) Send(PackMidi(0xF8), 420 + 20 * i);
    Sync s = State();
    EXPECT_EQ(s.position, 96);
    EXPECT_EQ(s.clockTime, static_cast<int>(base + 500));

    Send(PackMidi(0xFB), 2000);
    s = State();
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.position, 96) << "continue keeps the position";
    EXPECT_EQ(s.clockTime, static_cast<int>(base + 2000)) << "and holds it from now on";
    const double before = s.tempo;
    // Measuring this gap would pull the mean tempo far down, so only the position moves.
    Send(PackMidi(0xF8), 2700);  // a long gap after continue is not measured
    s = State();
    EXPECT_EQ(s.position, 97);
    EXPECT_EQ(s.tempo, before);
}

TEST_F(MidiIn, ATempoFromTheClockIsNeverZeroInfiniteOrNaN) {
    Open();
    Send(PackMidi(0xFA), 0);
    // A burst of clocks in one millisecond, then time going backwards.
    for (int i = 0; i < 60; ++i) Send(PackMidi(0xF8), 100);
    // Stamps run from 100 down to 41, giving negative intervals after the zero ones. A plain
    // division by their mean could yield infinity or a negative tempo.
    for (int i = 0; i < 60; ++i) Send(PackMidi(0xF8), 100 - i);
    Sync s = State();
    EXPECT_TRUE(std::isfinite(s.tempo));
    EXPECT_GE(s.tempo, 1.0);
    EXPECT_LE(s.tempo, 999.0);
    // A real tempo comes back once 48 real intervals follow the gap.
    std::uint32_t t = 100;
    // The first of these clocks ends the odd gap from 41 to 120; the other 48 fill the window with
    // 20 ms intervals, and 2500 / 20 = 125.
    for (int i = 0; i < 49; ++i) Send(PackMidi(0xF8), t += 20);
    EXPECT_DOUBLE_EQ(State().tempo, 125.0);

    in->SetDefaultTempo(0.0);
    in->SetDefaultTempo(NAN);
    EXPECT_EQ(in->DefaultTempo(), 120.0);
}

TEST_F(MidiIn, ChannelMessagesReachTheHandlerUntilItIsRemoved) {
    auto& m = Open();
    struct Got {
        std::vector<std::array<int, 3>> msgs;
    } got;
    // Captures nothing, so it converts to a plain function pointer; the target arrives through the
    // void pointer.
    auto handler = [](void* r, std::uint8_t st, std::uint8_t d1, std::uint8_t d2) {
        static_cast<Got*>(r)->msgs.push_back({st, d1, d2});
    };
    Send(PackMidi(0x90, 60, 100), 1);  // no handler: nothing happens
    m.SetChannelMessageHandler(handler, &got);
    auto* dev = be.Device(0);
    // Running status, a clock in the middle of a controller, a controller pair, pitch bend.
    dev->InjectBytes({0x90, 60, 100, 62, 0, 0xB3, 7, 0xF8, 101, 39, 5, 0xE0, 0, 64}, base + 2);
    ASSERT_EQ(got.msgs.size(), 5u);
    EXPECT_EQ(got.msgs[0], (std::array<int, 3>{0x90, 60, 100}));
    EXPECT_EQ(got.msgs[1], (std::array<int, 3>{0x90, 62, 0}));
    EXPECT_EQ(got.msgs[2], (std::array<int, 3>{0xB3, 7, 101}));
    EXPECT_EQ(got.msgs[3], (std::array<int, 3>{0xB3, 39, 5})) << "controller pairs stay apart";
    EXPECT_EQ(got.msgs[4], (std::array<int, 3>{0xE0, 0, 64}));
    EXPECT_EQ(State().position, 0) << "the clock went to the sync state";

    // got is a local and dies before the fixture's KWMidiIn, so the handler must not stay set.
    m.SetChannelMessageHandler(nullptr, nullptr);
    Send(PackMidi(0x80, 60, 0), 3);
    EXPECT_EQ(got.msgs.size(), 5u);
}

TEST_F(MidiIn, OpenFailuresLeaveItClosedAndSayWhy) {
    in = std::make_unique<KWMidiIn>(&be);
    be.FailNext(MemoryMidiBackend::Call::Open, plat::kMidiBusy);
    EXPECT_FALSE(in->Open());
    EXPECT_FALSE(in->IsOpen());
    EXPECT_EQ(in->LastResult(), plat::kMidiBusy);
    EXPECT_EQ(in->LastErrorText(), be.ErrorText(plat::kMidiBusy));

    // This time the device has been opened before the failure, so Open() has something to undo.
    be.FailNext(MemoryMidiBackend::Call::Start, plat::kMidiError);
    EXPECT_FALSE(in->Open());
    EXPECT_FALSE(in->IsOpen());
    EXPECT_EQ(be.Device(0), nullptr) << "a device that would not start is closed again";

    EXPECT_TRUE(in->Open());
    in->Toggle();
    EXPECT_FALSE(in->IsOpen());
    EXPECT_EQ(be.Device(0), nullptr);
    // Two devices exist, so 7 is out of range and selects none.
    in->SetDeviceIndex(7);
    EXPECT_EQ(in->DeviceIndex(), -1);
    EXPECT_FALSE(in->Open());
}
