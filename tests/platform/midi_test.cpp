/*
 * Checks how raw MIDI bytes become packed messages and how those reach a caller's callback through
 * an input device. The parser cases turn byte runs into 32-bit words. The memory backend is driven
 * by hand, so time stamps, starting and closing are tested without hardware. The ALSA cases run
 * against whatever sequencer the machine has and must also pass where there is none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/midi/AlsaMidi.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/midi/MidiParser.h"

using namespace plat;

namespace {
// Feeds the bytes singly to a fresh parser, so no running status carries over from one case to the
// next. A message is collected when its last byte arrives; an unfinished one leaves no trace in
// the result.
std::vector<std::uint32_t> parse(const std::vector<std::uint8_t>& bytes) {
    MidiParser p;
    std::vector<std::uint32_t> out;
    for (auto b : bytes) p.Feed(b, [&](std::uint32_t m) { out.push_back(m); });
    return out;
}
}  // namespace

TEST(MidiParser, PacksMessagesAsStatusThenDataBytes) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> in;
        std::vector<std::uint32_t> out;
    };
    // In the first case 62, 110 has no status byte of its own and takes over 0x90 from the message
    // before, so eight bytes give three messages.
    const Case cases[] = {
        {"running status", {0x90, 60, 100, 62, 110, 0x80, 60, 0}, {PackMidi(0x90, 60, 100), PackMidi(0x90, 62, 110), PackMidi(0x80, 60, 0)}},
        {"one data byte", {0xC3, 5, 6, 0xD0, 40}, {PackMidi(0xC3, 5), PackMidi(0xC3, 6), PackMidi(0xD0, 40)}},
        {"controller pair stays two messages", {0xB0, 7, 100, 39, 3}, {PackMidi(0xB0, 7, 100), PackMidi(0xB0, 39, 3)}},
        {"clock inside a message", {0xB0, 7, 0xF8, 100}, {PackMidi(0xF8), PackMidi(0xB0, 7, 100)}},
        {"song position", {0xF2, 16, 0, 0xFA, 0xFB, 0xFC}, {PackMidi(0xF2, 16, 0), PackMidi(0xFA), PackMidi(0xFB), PackMidi(0xFC)}},
        {"system common ends running status", {0x90, 60, 1, 0xF6, 61, 2}, {PackMidi(0x90, 60, 1), PackMidi(0xF6)}},
        {"system exclusive skipped", {0xF0, 1, 2, 3, 0xF7, 0x90, 1, 2}, {PackMidi(0x90, 1, 2)}},
        {"data without status dropped", {5, 6, 0xE0, 0, 64}, {PackMidi(0xE0, 0, 64)}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.in), c.out) << c.what;
}

TEST(MemoryMidi, StampsCountFromTheOpenedTimeAndNothingArrivesAfterClose) {
    MemoryMidiBackend be;
    be.AddDevice("Keys");
    struct Got {
        std::uint32_t openedAt = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> data;
        int closed = 0;
    } got;
    // The lambda captures nothing; its state travels through the instance pointer, so got has to
    // outlive the open device.
    auto cb = [](void* inst, MidiEvent e, std::uint32_t m, std::uint32_t t) noexcept {
        auto* g = static_cast<Got*>(inst);
        if (e == MidiEvent::Opened) g->openedAt = t;
        if (e == MidiEvent::Data) g->data.emplace_back(m, t);
        if (e == MidiEvent::Closed) ++g->closed;
    };
    std::unique_ptr<MidiInDevice> dev;
    // One device is listed, so index 1 is the first one out of range.
    EXPECT_EQ(be.OpenInput(1, cb, &got, dev), kMidiBadDevice);
    ASSERT_EQ(be.OpenInput(0, cb, &got, dev), kMidiOk);
    auto* mem = be.Device(0);
    EXPECT_FALSE(mem->Inject(PackMidi(0xF8), got.openedAt + 5)) << "not started";
    dev->Start();
    mem->Inject(PackMidi(0xF8), got.openedAt + 5);
    // Five bytes make two messages by running status, and both carry the stamp of the call, 9.
    // With the clock byte before them that is three entries.
    mem->InjectBytes({0x90, 60, 100, 61, 90}, got.openedAt + 9);
    ASSERT_EQ(got.data.size(), 3u);
    EXPECT_EQ(got.data[0].second, 5u);
    EXPECT_EQ(got.data[2], std::make_pair(PackMidi(0x90, 61, 90), 9u));
    EXPECT_EQ(dev->Close(), kMidiOk);
    EXPECT_EQ(got.closed, 1);
    EXPECT_FALSE(mem->Inject(PackMidi(0xF8), got.openedAt + 20));
}

TEST(AlsaMidi, ListsInAStableOrderAndOpeningANonDeviceFailsCleanly) {
    AlsaMidiBackend be;
    auto first = be.InputDevices();
    EXPECT_EQ(be.InputDevices(), first) << "same order every time";
    std::unique_ptr<MidiInDevice> dev;
    auto cb = [](void*, MidiEvent, std::uint32_t, std::uint32_t) noexcept {};
    // The list size is one past the last index. On a machine with no sequencer the list is empty
    // and index 0 must be refused just the same.
    EXPECT_EQ(be.OpenInput(static_cast<int>(first.size()), cb, nullptr, dev), kMidiBadDevice);
    EXPECT_EQ(dev, nullptr);
    if (!first.empty()) {
        // A sequencer is there: a port opens and closes without leaving anything behind.
        ASSERT_EQ(be.OpenInput(0, cb, nullptr, dev), kMidiOk);
        EXPECT_EQ(dev->Start(), kMidiOk);
        EXPECT_EQ(dev->Close(), kMidiOk);
    }
}
