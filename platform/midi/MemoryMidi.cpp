/*
 * Simulates MIDI inputs in memory: devices are names in a list, and messages come from calls that
 * inject them. The backend keeps a raw pointer to the open device at each index; the caller owns
 * the device, whose destructor clears that entry, so the backend must outlive it. Opening,
 * switching and closing first consult a list of queued failures. Where both locks are held, the
 * device's is taken before the backend's.
 */
#include "platform/midi/MemoryMidi.h"

#include "platform/sync/Clock.h"

namespace plat {

MemoryMidiDevice::MemoryMidiDevice(MemoryMidiBackend& owner, int index, MidiCallback cb, void* instance,
                                   std::uint32_t openedAt)
    : owner_(owner), index_(index), cb_(cb), instance_(instance), openedAt_(openedAt) {}

MemoryMidiDevice::~MemoryMidiDevice() {
    {
        std::lock_guard<std::mutex> g(m_);
        closed_ = true;
    }
    owner_.Forget(this);
}

// A closed device returns before using up a queued failure, and a failed call leaves started_ as
// it was.
int MemoryMidiDevice::Switch(int call, bool started) {
    std::lock_guard<std::mutex> g(m_);
    if (closed_) return kMidiInvalidHandle;
    if (int r = owner_.Check(static_cast<MemoryMidiBackend::Call>(call))) return r;
    started_ = started;
    // Drops a half-received message, which Stop keeps. After 0x90 0x3C, Stop and Start, a 0x40
    // completes 0x403C90; with Reset in place of Stop it is ignored.
    if (static_cast<MemoryMidiBackend::Call>(call) == MemoryMidiBackend::Call::Reset) parser_.Reset();
    return kMidiOk;
}

int MemoryMidiDevice::Start() { return Switch(static_cast<int>(MemoryMidiBackend::Call::Start), true); }
int MemoryMidiDevice::Stop() { return Switch(static_cast<int>(MemoryMidiBackend::Call::Stop), false); }
int MemoryMidiDevice::Reset() { return Switch(static_cast<int>(MemoryMidiBackend::Call::Reset), false); }

int MemoryMidiDevice::Close() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (closed_) return kMidiInvalidHandle;
        // An injected failure leaves the device open, so Close can be called again.
        if (int r = owner_.Check(MemoryMidiBackend::Call::Close)) return r;
        closed_ = true;
    }
    cb_(instance_, MidiEvent::Closed, 0, 0);
    return kMidiOk;
}

bool MemoryMidiDevice::Inject(std::uint32_t message, std::uint32_t atMs) {
    std::lock_guard<std::mutex> g(m_);
    if (closed_ || !started_) return false;
    // Runs with m_ held, so the callback must not call back into this device. Opened at 1000 and
    // injected at 1250, the message is stamped 250.
    cb_(instance_, MidiEvent::Data, message, atMs - openedAt_);
    return true;
}

bool MemoryMidiDevice::InjectBytes(const std::vector<std::uint8_t>& bytes, std::uint32_t atMs) {
    std::lock_guard<std::mutex> g(m_);
    if (closed_ || !started_) return false;
    for (std::uint8_t b : bytes)
        parser_.Feed(b, [&](std::uint32_t m) { cb_(instance_, MidiEvent::Data, m, atMs - openedAt_); });
    return true;
}

bool MemoryMidiDevice::Started() const {
    std::lock_guard<std::mutex> g(m_);
    return started_ && !closed_;
}

int MemoryMidiBackend::AddDevice(std::string name) {
    std::lock_guard<std::mutex> g(m_);
    names_.push_back(std::move(name));
    open_.push_back(nullptr);
    return static_cast<int>(names_.size()) - 1;
}

std::vector<std::string> MemoryMidiBackend::InputDevices() {
    std::lock_guard<std::mutex> g(m_);
    return names_;
}

int MemoryMidiBackend::OpenInput(int index, MidiCallback callback, void* instance,
                                 std::unique_ptr<MidiInDevice>& device) {
    std::uint32_t at = NowMs();
    MemoryMidiDevice* d;
    {
        std::lock_guard<std::mutex> g(m_);
        if (int r = CheckLocked(Call::Open)) return r;
        if (index < 0 || index >= static_cast<int>(names_.size())) return kMidiBadDevice;
        // The slot is freed when the device object is destroyed, not by Close.
        if (open_[index]) return kMidiBusy;
        d = new MemoryMidiDevice(*this, index, callback, instance, at);
        open_[index] = d;
    }
    // Done outside the lock: if the caller's pointer still holds another device of this backend,
    // its destructor calls Forget, which takes m_.
    device.reset(d);
    callback(instance, MidiEvent::Opened, 0, at);
    return kMidiOk;
}

void MemoryMidiBackend::FailNext(Call call, int code) {
    std::lock_guard<std::mutex> g(m_);
    failures_.emplace_back(call, code);
}

MemoryMidiDevice* MemoryMidiBackend::Device(int index) const {
    std::lock_guard<std::mutex> g(m_);
    if (index < 0 || index >= static_cast<int>(open_.size())) return nullptr;
    return open_[index];
}

int MemoryMidiBackend::Check(Call call) {
    std::lock_guard<std::mutex> g(m_);
    return CheckLocked(call);
}

// Needs m_ held. Takes the oldest entry for this kind of call and removes it, so each queued
// failure counts once; entries for other kinds stay in place.
int MemoryMidiBackend::CheckLocked(Call call) {
    for (auto it = failures_.begin(); it != failures_.end(); ++it)
        if (it->first == call) {
            int code = it->second;
            failures_.erase(it);
            return code;
        }
    return kMidiOk;
}

void MemoryMidiBackend::Forget(MemoryMidiDevice* d) {
    std::lock_guard<std::mutex> g(m_);
    for (auto& o : open_)
        if (o == d) o = nullptr;
}

}  // namespace plat
