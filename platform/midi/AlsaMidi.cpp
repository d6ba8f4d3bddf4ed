/*
 * Reads MIDI from ALSA sequencer ports and passes it to a callback as packed messages. The backend
 * remembers the ports it last listed and opens one by index: it creates a sequencer client,
 * subscribes it to the source and hands client, decoder and wake pipe to a device. The device's
 * thread polls, decodes events to bytes and feeds them to the parser, whose messages reach the
 * callback only while the started flag is set. Closing wakes that thread through the pipe and
 * joins it before anything is freed.
 */
#include "platform/midi/AlsaMidi.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/midi/MidiParser.h"
#include "platform/sync/Clock.h"
#include "platform/sync/Thread.h"
#include "platform/wave/AlsaWave.h"

namespace plat {

namespace {

// Owns the sequencer client, the decoder and both pipe ends once constructed. The thread alone
// uses the client, the decoder and the parser until it is joined, so they need no lock; started_
// is the one field that changes while both sides use it.
class AlsaMidiDevice final : public MidiInDevice {
public:
    AlsaMidiDevice(snd_seq_t* seq, snd_midi_event_t* decoder, int wakeRead, int wakeWrite, MidiCallback cb,
                   void* instance, std::uint32_t openedAt)
        : seq_(seq),
          decoder_(decoder),
          wakeRead_(wakeRead),
          wakeWrite_(wakeWrite),
          cb_(cb),
          instance_(instance),
          openedAt_(openedAt) {
        thread_.Start([this] { Run(); }, ThreadPriority::Normal);
        thread_.Resume();
    }

    ~AlsaMidiDevice() override {
        if (!closed_) Close();
    }

    int Start() override { return SetStarted(true); }
    int Stop() override { return SetStarted(false); }
    int Reset() override { return SetStarted(false); }

    int Close() override {
        if (closed_) return kMidiInvalidHandle;
        closed_ = true;
        char c = 1;
        // A signal can interrupt the write. Without the byte, Run would stay in its unlimited poll
        // and Join would not return.
        while (write(wakeWrite_, &c, 1) < 0 && errno == EINTR) {
        }
        thread_.Join();
        snd_seq_close(seq_);
        snd_midi_event_free(decoder_);
        ::close(wakeRead_);
        ::close(wakeWrite_);
        // Comes after the join, so no Data event can follow it.
        cb_(instance_, MidiEvent::Closed, 0, 0);
        return kMidiOk;
    }

private:
    // The thread goes on reading and parsing while stopped, so what arrives then is dropped
    // instead of piling up for the next Start.
    int SetStarted(bool on) {
        if (closed_) return kMidiInvalidHandle;
        started_.store(on, std::memory_order_release);
        return kMidiOk;
    }

    void Run() {
        int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
        // With no sequencer descriptors, the wake pipe in slot 0 is still polled, so Close can end
        // the thread.
        if (n < 0) n = 0;
        std::vector<pollfd> fds(static_cast<std::size_t>(n) + 1);
        fds[0] = pollfd{wakeRead_, POLLIN, 0};
        snd_seq_poll_descriptors(seq_, fds.data() + 1, static_cast<unsigned>(n), POLLIN);
        unsigned char bytes[256];
        for (;;) {
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
            if (fds[0].revents) return;
            // The client is non-blocking: this empties its queue until a read reports that nothing
            // is left, then goes back to poll.
            for (;;) {
                snd_seq_event_t* ev = nullptr;
                int r = snd_seq_event_input(seq_, &ev);
                if (r == -ENOSPC) continue;  // the input queue overran; go on with what comes
                if (r < 0 || ev == nullptr) break;
                long len = snd_midi_event_decode(decoder_, bytes, sizeof bytes, ev);
                if (len <= 0) continue;  // not a MIDI message (announcements and the like)
                // Unsigned subtraction stays right when the clock wraps: opened at 0xFFFFFFF0 and
                // now at 0x10 gives 0x20, or 32 ms.
                std::uint32_t t = NowMs() - openedAt_;
                for (long i = 0; i < len; ++i)
                    parser_.Feed(bytes[i], [&](std::uint32_t m) {
                        if (started_.load(std::memory_order_acquire)) cb_(instance_, MidiEvent::Data, m, t);
                    });
            }
        }
    }

    snd_seq_t* seq_;
    snd_midi_event_t* decoder_;
    int wakeRead_;
    int wakeWrite_;
    MidiCallback cb_;
    void* instance_;
    const std::uint32_t openedAt_;
    std::atomic<bool> started_{false};
    bool closed_ = false;
    MidiParser parser_;
    Thread thread_;
};

}  // namespace

AlsaMidiBackend::AlsaMidiBackend() { QuietAlsaErrors(); }

std::vector<AlsaMidiBackend::Port> AlsaMidiBackend::List() {
    std::vector<Port> out;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) return out;
    int self = snd_seq_client_id(seq);
    snd_seq_client_info_t* ci;
    snd_seq_port_info_t* pi;
    snd_seq_client_info_alloca(&ci);
    snd_seq_port_info_alloca(&pi);
    snd_seq_client_info_set_client(ci, -1);
    while (snd_seq_query_next_client(seq, ci) >= 0) {
        int client = snd_seq_client_info_get_client(ci);
        // The client opened just for this listing would otherwise turn up in its own results.
        if (client == self || client == SND_SEQ_CLIENT_SYSTEM) continue;
        snd_seq_port_info_set_client(pi, client);
        // -1 makes the query begin before the first port; it has to be set again for each client.
        snd_seq_port_info_set_port(pi, -1);
        while (snd_seq_query_next_port(seq, pi) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(pi);
            constexpr unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            // Both bits are needed: a port that has only one of them leaves a masked value
            // different from readable and is skipped.
            if ((caps & readable) != readable || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            out.push_back(Port{client, snd_seq_port_info_get_port(pi),
                               std::string(snd_seq_client_info_get_name(ci)) + ": " + snd_seq_port_info_get_name(pi)});
        }
    }
    snd_seq_close(seq);
    std::sort(out.begin(), out.end(),
              [](const Port& a, const Port& b) { return a.client != b.client ? a.client < b.client : a.port < b.port; });
    return out;
}

std::vector<std::string> AlsaMidiBackend::InputDevices() {
    // Replaces the list that OpenInput indexes, so indices from an earlier call may now mean other
    // ports.
    ports_ = List();
    std::vector<std::string> names;
    for (auto& p : ports_) names.push_back(p.name);
    return names;
}

int AlsaMidiBackend::OpenInput(int index, MidiCallback callback, void* instance,
                               std::unique_ptr<MidiInDevice>& device) {
    // Before the first InputDevices call the list is empty and every index is refused.
    if (index < 0 || index >= static_cast<int>(ports_.size())) return kMidiBadDevice;
    const Port src = ports_[index];
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) return kMidiBadDevice;
    snd_seq_set_client_name(seq, "Sablewire");
    int port = snd_seq_create_simple_port(seq, "Sablewire MIDI In", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_t* decoder = nullptr;
    int wake[2] = {-1, -1};
    int result = kMidiOk;
    // Each step runs only if the ones before it succeeded. The pipe comes last, so on failure
    // there are no pipe ends to close, only the decoder, if made, and the client.
    if (port < 0) result = kMidiError;
    else if (snd_seq_connect_from(seq, port, src.client, src.port) < 0) result = kMidiDeviceGone;
    else if (snd_midi_event_new(256, &decoder) < 0) result = kMidiNoMemory;
    else if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) < 0) result = kMidiError;
    if (result != kMidiOk) {
        if (decoder) snd_midi_event_free(decoder);
        snd_seq_close(seq);
        return result;
    }
    // Every message with its own status byte; controller pairs stay two messages.
    snd_midi_event_no_status(decoder, 1);
    std::uint32_t at = NowMs();
    try {
        device = std::make_unique<AlsaMidiDevice>(seq, decoder, wake[0], wake[1], callback, instance, at);
    } catch (...) {
        // A constructor that throws gets no destructor call, so these are still ours to release.
        snd_midi_event_free(decoder);
        snd_seq_close(seq);
        ::close(wake[0]);
        ::close(wake[1]);
        return kMidiNoMemory;
    }
    // This is the same clock value the device subtracts, so a message's stamp plus it gives shared
    // clock time.
    callback(instance, MidiEvent::Opened, 0, at);
    return kMidiOk;
}

}  // namespace plat
