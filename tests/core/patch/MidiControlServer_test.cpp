/*
 * Raw MIDI bytes go in through DispatchMidiMessage and the tests check which registered clients
 * are called, with what value and in what order. A client picks a type, channel and number with
 * SetSource; the server turns each accepted message into the same kind of key and hands a 14-bit
 * value to the clients under it. If a learn window is set, the first accepted message also posts
 * its key there and uses the window up. The server is one shared instance, so each test has to
 * leave it without clients or a window.
 */
#include "core/patch/SWMidiControlServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/core/AllocCounter.h"

namespace {

class RecordingClient : public SWMidiControlClient {
public:
    explicit RecordingClient(std::vector<int>* shared = nullptr) : shared_(shared) {}
    // Unregistering here, while values still exists, keeps a dispatch from calling ReceiveValue on
    // an object whose members are already gone.
    ~RecordingClient() override { Unregister(); }
    void ReceiveValue(int value) override {
        values.push_back(value);
        if (shared_) shared_->push_back(id);
    }
    std::vector<int> values;
    int id = 0;

private:
    // Not owned, may be null; when set, clients sharing the list append their id to it, which
    // shows the order of calls across clients.
    std::vector<int>* shared_;
};

constexpr int B0 = SWMidiControlClient::TypeControl7;
constexpr int F0 = SWMidiControlClient::TypeControl14;

class MidiControlServerTest : public ::testing::Test {
protected:
    void SetUp() override { server.ClearQuickMapWindow(); }
    void TearDown() override { server.ClearQuickMapWindow(); }

    static void Send(int status, int d1, int d2 = 0) {
        DispatchMidiMessage(static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(d1),
                            static_cast<std::uint8_t>(d2));
    }

    SWMidiControlServer& server = SWMidiControlServer::Instance();
    plat::QueuedPosting posting;
    // Declared after posting because it refers to it: members are destroyed in reverse order, so
    // the redirection ends before the queue goes.
    plat::ScopedPosting scoped{posting};
};

TEST_F(MidiControlServerTest, ControllerPairsReachSevenAndFourteenBitClients) {
    const int ch = 3;
    RecordingClient seven, seven39, fourteen;
    ASSERT_TRUE(seven.SetSource(B0, ch, 7));
    ASSERT_TRUE(seven39.SetSource(B0, ch, 39));
    ASSERT_TRUE(fourteen.SetSource(F0, ch, 7));

    Send(0xB0 + ch, 39, 5);  // the LSB first: the pair becomes (0 << 7) | 5 or what the MSB held
    Send(0xB0 + ch, 7, 100);
    EXPECT_EQ(seven.values, std::vector<int>({100 << 7}));
    // Controller 39 is the LSB of pair 7 and also a 7-bit controller of its own, so 5 arrives here
    // as 5 << 7 = 640.
    EXPECT_EQ(seven39.values, std::vector<int>({5 << 7}));
    // The 14-bit client is called once for each half. Only the second value is checked, since the
    // first depends on the MSB an earlier test may have left in the shared server.
    ASSERT_EQ(fourteen.values.size(), 2u);
    EXPECT_EQ(fourteen.values[1], (100 << 7) | 5);

    // An LSB combines with the last MSB seen.
    Send(0xB0 + ch, 39, 9);
    EXPECT_EQ(fourteen.values.back(), (100 << 7) | 9);
    EXPECT_EQ(seven39.values.back(), 9 << 7);
    EXPECT_EQ(seven.values.size(), 1u);
}

TEST_F(MidiControlServerTest, MessageKindsGiveTheirKeysAndValues) {
    struct Case {
        const char* what;
        int type, channel, number;
        int status, d1, d2;
        int value;
    };
    // Pitch bend is d1 | (d2 << 7), so 0 and 64 give 8192. Values of seven bits are shifted up by
    // seven to share the same 0..16383 scale: program 19 gives 2432.
    const Case cases[] = {
        {"pitch bend centre", 0xE0, 2, 0, 0xE2, 0, 64, 8192},
        {"pitch bend top", 0xE0, 2, 0, 0xE2, 127, 127, 16383},
        {"program change", 0xC0, 5, 0, 0xC5, 19, 0, 19 << 7},
        {"channel pressure", 0xD0, 15, 0, 0xDF, 127, 0, 127 << 7},
        {"controller 64..97 is 7-bit only", B0, 0, 97, 0xB0, 97, 1, 1 << 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingClient client;
        ASSERT_TRUE(client.SetSource(c.type, c.channel, c.number));
        // Set again for each row, because the notice posted by the row before has cleared it.
        server.SetQuickMapWindow(42);
        Send(c.status, c.d1, c.d2);
        EXPECT_EQ(client.values, std::vector<int>({c.value}));
        const auto posted = posting.TakePosted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].window, 42u);
        EXPECT_EQ(posted[0].message, plat::WM_USER);
        EXPECT_EQ(posted[0].wParam, SWMidiControlServer::MakeKey(c.type, c.channel, c.number));
        EXPECT_EQ(posted[0].lParam, 0);
    }
}

TEST_F(MidiControlServerTest, IgnoredMessagesReachNobodyAndAnswerNoLearnRequest) {
    RecordingClient any7, any14;
    // These are the clients a careless mask would hit: 97 is the highest controller accepted, and
    // data byte 0x80 cut to seven bits would look like controller 0, the MSB of pair 0.
    ASSERT_TRUE(any7.SetSource(B0, 0, 97));
    ASSERT_TRUE(any14.SetSource(F0, 0, 0));
    server.SetQuickMapWindow(7);
    const int ignored[][3] = {
        {0xB0, 98, 10},    // controllers above 97
        {0xB0, 127, 10},
        {0x90, 60, 100},   // note on
        {0xA0, 60, 100},   // polyphonic pressure
        {0xF8, 0, 0},      // system
        {0xB0, 0x80, 1},   // broken data bytes
        {0xB0, 0, 0x80},
        {0xE0, 0, 0x90},
        {0xC0, 0x85, 0},
    };
    for (const auto& m : ignored) Send(m[0], m[1], m[2]);
    EXPECT_TRUE(any7.values.empty());
    EXPECT_TRUE(any14.values.empty());
    EXPECT_TRUE(posting.TakePosted().empty());
    // Ignored messages leave the request pending, so the next usable message can still answer it.
    EXPECT_EQ(server.GetQuickMapWindow(), 7u);
}

TEST_F(MidiControlServerTest, LearnNoticeIsPostedOnceWithTheFourteenBitKeyForPairedControllers) {
    server.SetQuickMapWindow(99);
    // 39 is 32 + 7, so the key names the pair by its MSB number, 7, whichever half arrived. The
    // message for 70 that follows posts nothing, as the window is already used up.
    Send(0xB4, 39, 1);  // LSB of pair 7 on channel 4
    Send(0xB4, 70, 1);
    auto posted = posting.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, SWMidiControlServer::MakeKey(F0, 4, 7));
    EXPECT_EQ(server.GetQuickMapWindow(), 0u);

    server.SetQuickMapWindow(99);
    Send(0xB4, 70, 1);
    posted = posting.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, SWMidiControlServer::MakeKey(B0, 4, 70));
}

TEST_F(MidiControlServerTest, DisabledClientsAreSkippedAndOrderIsRegistrationOrder) {
    std::vector<int> order;
    RecordingClient a(&order), b(&order), c(&order);
    a.id = 1;
    b.id = 2;
    c.id = 3;
    // Registered as c, a, b, so the ids would come out as 3, 1, 2; with b disabled 3, 1 is left.
    for (RecordingClient* cl : {&c, &a, &b}) ASSERT_TRUE(cl->SetSource(B0, 9, 80));
    b.SetEnabled(false);
    Send(0xB9, 80, 3);
    EXPECT_EQ(order, std::vector<int>({3, 1}));
    EXPECT_TRUE(b.values.empty());
}

TEST_F(MidiControlServerTest, SetSourceMovesTheRegistrationAndKeepsImpossibleSourcesUnregistered) {
    RecordingClient client;
    ASSERT_TRUE(client.SetSource(B0, 1, 10));
    ASSERT_TRUE(client.SetSource(B0, 1, 11));
    Send(0xB1, 10, 5);
    EXPECT_TRUE(client.values.empty());
    Send(0xB1, 11, 5);
    EXPECT_EQ(client.values.size(), 1u);

    // Sources no message can reach are kept as given, and receive nothing:
    // not the message their key would alias (channel 16 is channel 0 again),
    // nor the source they replaced.
    const int bad[][3] = {{0x90, 0, 0}, {B0, 16, 11}, {B0, -1, 1}, {B0, 0, 98}, {F0, 0, 32},
                          {0xC0, 0, 1}, {0xE0, 0, 5}, {0xB5, 0, 1}, {-1, 0, 0}, {B0, 17, 11}};
    for (const auto& s : bad) {
        SCOPED_TRACE(::testing::Message() << s[0] << " " << s[1] << " " << s[2]);
        // Each row starts from a working registration, so the refused SetSource also has to take
        // that one down.
        ASSERT_TRUE(client.SetSource(B0, 1, 11));
        EXPECT_FALSE(client.SetSource(s[0], s[1], s[2]));
        int type, channel, number;
        client.GetSource(type, channel, number);
        EXPECT_EQ(type, s[0]);
        EXPECT_EQ(channel, s[1]);
        EXPECT_EQ(number, s[2]);
        client.values.clear();
        Send(0xB1, 11, 5);
        Send(0xB0, 11, 5);
        EXPECT_TRUE(client.values.empty());
    }

    // Type 0 unregisters and keeps channel and number.
    ASSERT_TRUE(client.SetSource(B0, 1, 11));
    Send(0xB1, 11, 5);
    // Type 0 is accepted and returns true, unlike the refused sources above, although both end up
    // unregistered.
    ASSERT_TRUE(client.SetSource(0, 1, 11));
    Send(0xB1, 11, 5);
    EXPECT_EQ(client.values.size(), 1u);
    EXPECT_EQ(client.GetChannel(), 1);
    EXPECT_EQ(client.GetNumber(), 11);
}

TEST_F(MidiControlServerTest, RemoveClientTakesOnlyTheFirstRegistrationOfThatClient) {
    RecordingClient client;
    const int key = SWMidiControlServer::MakeKey(B0, 6, 20);
    // The same client under the same key makes two entries, so one message calls it twice. Each
    // entry needs a RemoveClient of its own: the count goes 2, then 3, then stays at 3.
    server.AddClient(client, key);
    server.AddClient(client, key);
    Send(0xB6, 20, 1);
    EXPECT_EQ(client.values.size(), 2u);
    server.RemoveClient(client, key);
    Send(0xB6, 20, 1);
    EXPECT_EQ(client.values.size(), 3u);
    server.RemoveClient(client, key);
    Send(0xB6, 20, 1);
    EXPECT_EQ(client.values.size(), 3u);
}

TEST_F(MidiControlServerTest, DispatchDoesNotAllocate) {
    RecordingClient seven, fourteen;
    // Room is reserved up front so that the recording itself does not allocate. The first message
    // counted also posts the learn notice, so posting is covered by the zero too.
    seven.values.reserve(16);
    fourteen.values.reserve(16);
    ASSERT_TRUE(seven.SetSource(B0, 0, 1));
    ASSERT_TRUE(fourteen.SetSource(F0, 0, 1));
    server.SetQuickMapWindow(5);
    AllocCounter count;
    Send(0xB0, 1, 64);
    Send(0xB0, 33, 64);
    Send(0xE0, 0, 64);
    EXPECT_EQ(count.Allocations(), 0);
    EXPECT_EQ(posting.TakePosted().size(), 1u);
}

// Clients come and go on this thread while another thread keeps dispatching:
// once a client is destroyed nothing reaches it.
TEST_F(MidiControlServerTest, ClientsDestroyedWhileMessagesArriveAreNeverCalled) {
    struct Owner {
        void Take(int value) { last.store(value, std::memory_order_relaxed); }
        std::atomic<int> last{-1};
    };
    // The order of destruction matters: client is a member and Owner a base, so the callback is
    // destroyed before the atomic it writes to.
    struct CountingClient : Owner {
        SWMidiControlCallback<Owner> client{*this, &Owner::Take};
    };
    std::atomic<bool> stop{false};
    std::thread midi([&] {
        std::uint8_t v = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            // 44 is 12 + 32, so both messages reach the 14-bit client b and only the first reaches
            // a.
            Send(0xBA, 12, v);
            Send(0xBA, 44, v);
            v = static_cast<std::uint8_t>((v + 1) & 0x7f);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto a = std::make_unique<CountingClient>();
        auto b = std::make_unique<CountingClient>();
        ASSERT_TRUE(a->client.SetSource(B0, 10, 12));
        ASSERT_TRUE(b->client.SetSource(F0, 10, 12));
        // Odd rounds destroy a before b; in even rounds a goes last, at the end of the scope. Both
        // orders of leaving the key's list are thus tried.
        if (i % 2) a.reset();
        b.reset();
    }
    stop = true;
    midi.join();
}

TEST_F(MidiControlServerTest, KeyLayout) {
    // The type and channel share the upper byte and the number is the lower one: 0xB0 | 3 = 0xB3,
    // then 07.
    EXPECT_EQ(SWMidiControlServer::MakeKey(0xB0, 3, 7), 0xB307);
    EXPECT_EQ(SWMidiControlServer::MakeKey(0xF0, 15, 31), 0xFF1F);
    EXPECT_EQ(SWMidiControlServer::MakeKey(0xE0, 0, 0), 0xE000);
}

}  // namespace
