/*
 * Turns incoming MIDI channel messages into values on a 14-bit scale and passes them to the
 * clients registered for their source. Type, channel and number form one key, under which
 * SetSource files a client and Dispatch looks it up. Dispatch holds the lock from the lookup
 * through the clients' ReceiveValue calls, and last answers a waiting learn request with the key.
 */
#include "core/patch/SWMidiControlServer.h"

#include <mutex>

SWMidiControlClient::~SWMidiControlClient() { Unregister(); }

void SWMidiControlClient::GetSource(int& type, int& channel, int& number) const {
    type = type_;
    channel = channel_;
    number = number_;
}

bool SWMidiControlClient::IsValidSource(int type, int channel, int number) {
    if (type == TypeNone) return true;
    if (channel < 0 || channel > 15) return false;
    switch (type) {
        case TypeControl7:
            return number >= 0 && number <= SWMidiControlServer::kHighestControl;
        case TypeControl14:
            return number >= 0 && number < SWMidiControlServer::kPairedControls;
        case TypeProgram:
        case TypePressure:
        case TypePitchBend:
            // Dispatch builds the keys of these kinds with number 0, so a client with another
            // number would never be reached.
            return number == 0;
        default:
            return false;
    }
}

bool SWMidiControlClient::SetSource(int type, int channel, int number) {
    const bool valid = IsValidSource(type, channel, number);
    SWMidiControlServer& server = SWMidiControlServer::Instance();
    std::lock_guard<plat::PiMutex> hold(server.Lock());
    // The old key must be removed before the fields change, because it is computed from them.
    if (registered_) server.RemoveClient(*this, SWMidiControlServer::MakeKey(type_, channel_, number_));
    type_ = type;
    channel_ = channel;
    number_ = number;
    // The key of a source the server never sends could alias another source
    // (a channel above 15 runs into the type bits), so it is not registered.
    registered_ = valid && type_ != TypeNone;
    if (registered_) server.AddClient(*this, SWMidiControlServer::MakeKey(type_, channel_, number_));
    // An invalid source is still stored and GetSource reports it, but no values arrive for it.
    return valid;
}

SWMidiControlServer& SWMidiControlServer::Instance() {
    // The server is never destroyed, so clients with static lifetime can still use it when they go
    // at exit.
    static SWMidiControlServer* const server = new SWMidiControlServer;
    return *server;
}

void SWMidiControlServer::AddClient(SWMidiControlClient& client, int key) {
    std::lock_guard<plat::PiMutex> hold(lock_);
    clients_.emplace(key, &client);  // equal keys go after the ones already there
}

void SWMidiControlServer::RemoveClient(SWMidiControlClient& client, int key) {
    std::lock_guard<plat::PiMutex> hold(lock_);
    auto [first, last] = clients_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second == &client) {
            clients_.erase(it);
            // The erase has made the iterator invalid, so the walk must end here.
            return;
        }
    }
}

// The caller must hold the lock. A client must not change its source inside ReceiveValue, as that
// would alter the map during this walk.
void SWMidiControlServer::Deliver(int key, int value) {
    auto [first, last] = clients_.equal_range(key);
    for (auto it = first; it != last; ++it)
        if (it->second->IsEnabled()) it->second->ReceiveValue(value);
}

void SWMidiControlServer::Dispatch(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // Only 0xB0 to 0xEF pass; note and system messages are ignored.
    if (status < 0xB0 || status >= 0xF0) return;
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    // A data byte with bit 7 set is a broken message; it would give values
    // beyond 14 bits.
    const bool usesData2 = kind == 0xB0 || kind == 0xE0;
    if ((data1 & 0x80) != 0 || (usesData2 && (data2 & 0x80) != 0)) return;

    std::lock_guard<plat::PiMutex> hold(lock_);
    int learnKey = 0;
    switch (kind) {
        case 0xB0: {
            const int n = data1;
            if (n > kHighestControl) return;
            const int k7 = MakeKey(SWMidiControlClient::TypeControl7, channel, n);
            // Seven bits are raised to the 14-bit scale: 127 becomes 16256.
            Deliver(k7, data2 << 7);
            if (n >= 2 * kPairedControls) {
                learnKey = k7;
                break;
            }
            // The value is stored before the pair is put together, so the new half meets the last
            // one received for the other: coarse 64 and fine 5 give 64 * 128 + 5 = 8197. Either
            // half triggers a delivery and is learned as the same 14-bit source.
            values_[channel][n] = data2;
            const int m = n >= kPairedControls ? n - kPairedControls : n;
            const int k14 = MakeKey(SWMidiControlClient::TypeControl14, channel, m);
            Deliver(k14, (values_[channel][m] << 7) | values_[channel][m + kPairedControls]);
            learnKey = k14;
            break;
        }
        case 0xC0:
        case 0xD0:
            // The status itself is the type in the key, so the client type constants must have the
            // same values.
            learnKey = MakeKey(kind, channel, 0);
            Deliver(learnKey, data1 << 7);
            break;
        default:  // 0xE0, pitch bend
            learnKey = MakeKey(kind, channel, 0);
            // Here the low seven bits come first: data bytes 0 and 64 give 8192, the centre.
            Deliver(learnKey, (data2 << 7) | data1);
            break;
    }
    // Each learn request is answered once: the window is taken before posting.
    if (learnWindow_.load(std::memory_order_acquire) != 0) {
        // The plain load spares most messages a write. The exchange can still return 0 if the
        // request went in between, hence the second test.
        const plat::WindowHandle window = learnWindow_.exchange(0, std::memory_order_acq_rel);
        if (window != 0) plat::Posting().Post(window, plat::WM_USER, learnKey, 0);
    }
}

void SWMidiControlServer::HandleChannelMessage(void*, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // The pointer argument is unused, as there is only one server; clients are called on the
    // thread that delivers the message.
    Instance().Dispatch(status, data1, data2);
}

void DispatchMidiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    SWMidiControlServer::Instance().Dispatch(status, data1, data2);
}
