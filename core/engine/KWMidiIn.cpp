#include "core/engine/KWMidiIn.h"

#include <algorithm>
#include <cmath>

#include "core/signal/MGDynSigContext.h"

namespace {
// The document's tempo range; a clock measured outside it is held within it.
double clampTempo(double bpm) { return std::clamp(bpm, MGDynSigContext::kMinTempo, MGDynSigContext::kMaxTempo); }
}  // namespace

KWMidiIn::KWMidiIn(plat::MidiBackend* backend) : backend_(backend ? *backend : plat::MidiSystem()) {
    deviceNames_ = backend_.InputDevices();
    deviceIndex_ = deviceNames_.empty() ? -1 : 0;
}

KWMidiIn::~KWMidiIn() { Close(); }

void KWMidiIn::SetDeviceIndex(int index) {
    deviceIndex_ = index >= 0 && index < DeviceCount() ? index : -1;
}

void KWMidiIn::SetDefaultTempo(double bpm) {
    if (std::isfinite(bpm) && bpm > 0) defaultTempo_.store(clampTempo(bpm));
}

void KWMidiIn::SetChannelMessageHandler(ChannelMessageHandler code, void* receiver) {
    std::lock_guard<std::mutex> g(handlerLock_);
    handler_ = code;
    receiver_ = receiver;
}

std::string KWMidiIn::LastErrorText() const { return backend_.ErrorText(lastResult_); }

bool KWMidiIn::Open() {
    if (isOpen_) return true;
    if (deviceIndex_ < 0) return false;
    intervals_.fill(0);
    previousClock_ = 0;
    ringIndex_ = ringFill_ = clocksSinceStart_ = 0;
    StoreSync(Sync{false, 0, 0, DefaultTempo()});
    lastResult_ = backend_.OpenInput(deviceIndex_, DriverCallback, this, device_);
    if (lastResult_ != plat::kMidiOk) {
        device_.reset();
        return false;
    }
    lastResult_ = device_->Start();
    if (lastResult_ != plat::kMidiOk) {
        device_->Close();
        device_.reset();
        return false;
    }
    isOpen_ = true;
    return true;
}

void KWMidiIn::Close() {
    if (!isOpen_) return;
    isOpen_ = false;
    // Destroying the device closes it even when Close reports a failure.
    device_->Close();
    device_.reset();
}

void KWMidiIn::Toggle() {
    if (isOpen_) Close();
    else Open();
}

KWMidiIn::Sync KWMidiIn::LoadSync() const {
    Sync s{};
    // A writer caught in the middle is waited for only briefly: the audio
    // thread must never spin on a thread it may be keeping from running.
    // (Acquire loads keep the fields between the two looks at the count.)
    for (int tries = 0; tries < 64; ++tries) {
        std::uint32_t before = syncSeq_.load(std::memory_order_acquire);
        s.running = running_.load(std::memory_order_acquire);
        s.position = position_.load(std::memory_order_acquire);
        s.lastClockTime = lastClockTime_.load(std::memory_order_acquire);
        s.tempo = tempo_.load(std::memory_order_acquire);
        if (!(before & 1) && before == syncSeq_.load(std::memory_order_acquire)) break;
    }
    return s;
}

void KWMidiIn::StoreSync(const Sync& s) {
    // The acquiring increment keeps the field stores after the odd count.
    std::uint32_t seq = syncSeq_.fetch_add(1, std::memory_order_acquire);
    running_.store(s.running, std::memory_order_relaxed);
    position_.store(s.position, std::memory_order_relaxed);
    lastClockTime_.store(s.lastClockTime, std::memory_order_relaxed);
    tempo_.store(s.tempo, std::memory_order_relaxed);
    syncSeq_.store(seq + 2, std::memory_order_release);
}

bool KWMidiIn::GetSyncState(double& tempo, int& position, int& reserved, int& lastClockTime) const {
    if (!isOpen_) return false;
    Sync s = LoadSync();
    tempo = s.tempo;
    position = s.position;
    reserved = 0;
    lastClockTime = s.lastClockTime;
    return s.running;
}

bool KWMidiIn::IsRunning() const { return isOpen_ && running_.load(std::memory_order_acquire); }

void KWMidiIn::DriverCallback(void* instance, plat::MidiEvent event, std::uint32_t message,
                              std::uint32_t time) noexcept {
    auto* self = static_cast<KWMidiIn*>(instance);
    if (event == plat::MidiEvent::Opened) self->openTime_.store(time, std::memory_order_release);
    else if (event == plat::MidiEvent::Data) self->OnData(message, time);
}

void KWMidiIn::OnData(std::uint32_t message, std::uint32_t t) {
    const auto status = static_cast<std::uint8_t>(message & 0xFF);
    const auto data1 = static_cast<std::uint8_t>((message >> 8) & 0x7F);
    const auto data2 = static_cast<std::uint8_t>((message >> 16) & 0x7F);
    if (status < 0xF0) {
        std::lock_guard<std::mutex> g(handlerLock_);
        if (handler_) handler_(receiver_, status, data1, data2);
        return;
    }
    const auto now = static_cast<int>(t + openTime_.load(std::memory_order_acquire));
    Sync s = LoadSync();
    switch (status) {
        case 0xF2:  // song position: sixteenth notes of 6 clocks
            s.position = data1 * 6 + data2 * 768;
            s.lastClockTime = now;
            break;
        case 0xF8:
            OnClock(t, s.tempo);
            // A clock moves the position only while the music runs; many
            // masters send clock while stopped too.
            if (s.running) s.position += 1;
            s.lastClockTime = now;
            break;
        case 0xFA:  // start
            s.running = true;
            ringFill_ = ringIndex_ = clocksSinceStart_ = 0;
            s.position = -1;  // the first clock makes it 0
            s.lastClockTime = now;
            break;
        case 0xFB:  // continue: the position stays, the next interval is not measured
            s.running = true;
            clocksSinceStart_ = 0;
            // The position holds from now on, not from a clock before the stop.
            s.lastClockTime = now;
            break;
        case 0xFC:
            s.running = false;
            break;
        default: return;
    }
    StoreSync(s);
}

void KWMidiIn::OnClock(std::uint32_t t, double& tempo) {
    if (clocksSinceStart_ > 0) {
        // Stamps going backwards count as no time at all.
        auto interval = static_cast<std::int32_t>(t - previousClock_);
        intervals_[ringIndex_] = std::max(0, interval);
        ringIndex_ = (ringIndex_ + 1) % kIntervals;
        if (ringFill_ < kIntervals) ++ringFill_;
    }
    previousClock_ = t;
    ++clocksSinceStart_;
    if (ringFill_ < kMinIntervals) return;
    double sum = 0;
    for (int j = 0; j < ringFill_; ++j) sum += intervals_[j];
    if (ringFill_ < kIntervals) sum += (kIntervals - ringFill_) * (1000.0 / (DefaultTempo() * 24.0 / 60.0));
    // Clocks that all arrive in the same millisecond say nothing about the tempo.
    if (!(sum > 0)) return;
    double measured = 2500.0 / (sum / kIntervals);
    if (std::isfinite(measured)) tempo = clampTempo(measured);
}
