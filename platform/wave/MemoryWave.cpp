/*
 * Imitates sound devices in memory: a queued buffer comes back only when a caller completes or
 * fills it, resets the device or makes it vanish. The backend holds the device list, the injected
 * failures, the call log and the samples each output has played, so these outlast an open device.
 * Calls of the wave interface pass a shared gate, act, and log their result. Locks are taken in
 * the order cbMutex_, the device's m_, the backend's m_. Done and Closed callbacks run with
 * cbMutex_ held, so they may queue buffers but must not reset or close.
 */
#include "platform/wave/MemoryWave.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {
using Call = MemoryWaveBackend::Call;
constexpr std::size_t kCallLogCapacity = 1 << 16;
int dirIndex(WaveDirection d) { return d == WaveDirection::Input ? 0 : 1; }
}  // namespace

// The volume is a copy of the listed one. SetVolume changes only this copy, so the next open
// starts from the listed value again.
MemoryWaveDevice::MemoryWaveDevice(MemoryWaveBackend& owner, WaveDirection dir, int id, int channels,
                                   std::uint32_t volume, WaveCallback cb, void* instance)
    : owner_(owner), dir_(dir), id_(id), channels_(channels), cb_(cb), instance_(instance), volume_(volume) {}

MemoryWaveDevice::~MemoryWaveDevice() {
    // Comes first, so that Device no longer finds an object that is going away. The backend must
    // outlive its devices.
    owner_.Forget(this);
    bool open;
    {
        std::lock_guard<std::mutex> g(m_);
        open = !closed_;
    }
    if (open) {
        // Empties the queue, without which Close would answer kWaveStillPlaying. Both calls are
        // logged like a caller's own.
        Reset();
        Close();
    }
}

// Failure injection and the state checks every call shares. Called under m_.
int MemoryWaveDevice::Gate(int call, bool needOpen) {
    // The order matters: a call on a closed device does not use up an injected failure, while one
    // on a vanished device does and returns the injected code.
    if (needOpen && closed_) return kWaveInvalidHandle;
    if (int f = owner_.Check(static_cast<Call>(call), dir_)) return f;
    if (needOpen && gone_) return kWaveDeviceGone;
    return kWaveOk;
}

int MemoryWaveDevice::Prepare(WaveBuffer& b) {
    std::lock_guard<std::mutex> g(m_);
    int r = Gate(static_cast<int>(Call::Prepare), true);
    if (r == kWaveOk) r = PrepareWaveBuffer(b);
    owner_.Record(Call::Prepare, dir_, id_, r);
    return r;
}

int MemoryWaveDevice::Unprepare(WaveBuffer& b) {
    std::lock_guard<std::mutex> g(m_);
    // Passes on a closed or vanished device too, so buffers can still be unprepared after the end.
    int r = Gate(static_cast<int>(Call::Unprepare), false);
    if (r == kWaveOk) r = UnprepareWaveBuffer(b);
    owner_.Record(Call::Unprepare, dir_, id_, r);
    return r;
}

int MemoryWaveDevice::Queue(WaveBuffer& b) {
    std::lock_guard<std::mutex> g(m_);
    int r = Gate(static_cast<int>(Call::Queue), true);
    if (r == kWaveOk) r = QueueWaveBuffer(b);
    // A refused buffer is neither linked nor counted.
    if (r == kWaveOk) {
        if (tail_) tail_->link = &b;
        else head_ = &b;
        tail_ = &b;
        ++queued_;
        ++queueCalls_;
    }
    owner_.Record(Call::Queue, dir_, id_, r);
    return r;
}

int MemoryWaveDevice::Switch(int call, WaveDirection only, bool& flag, bool value) {
    std::lock_guard<std::mutex> g(m_);
    int r = Gate(call, true);
    // Tested after the gate, so an injected failure wins over kWaveNotSupported and is used up.
    if (r == kWaveOk && dir_ != only) r = kWaveNotSupported;
    if (r == kWaveOk) flag = value;
    owner_.Record(static_cast<Call>(call), dir_, id_, r);
    return r;
}

int MemoryWaveDevice::Pause() { return Switch(static_cast<int>(Call::Pause), WaveDirection::Output, paused_, true); }
int MemoryWaveDevice::Restart() {
    return Switch(static_cast<int>(Call::Restart), WaveDirection::Output, paused_, false);
}
int MemoryWaveDevice::Start() { return Switch(static_cast<int>(Call::Start), WaveDirection::Input, started_, true); }

// Needs m_ held and a buffer at the head; the callers test for one first.
WaveBuffer* MemoryWaveDevice::PopHead() {
    WaveBuffer* b = head_;
    head_ = b->link;
    if (!head_) tail_ = nullptr;
    --queued_;
    b->link = nullptr;
    return b;
}

WaveBuffer* MemoryWaveDevice::TakeAll() {
    WaveBuffer* list = head_;
    head_ = tail_ = nullptr;
    queued_ = 0;
    return list;
}

// Under cbMutex_, not under m_.
void MemoryWaveDevice::HandBack(WaveBuffer* list, std::uint32_t extraFlags) {
    while (list) {
        WaveBuffer* b = list;
        // Read before the callback, which may queue b again and change its link.
        list = b->link;
        b->link = nullptr;
        MarkWaveBufferDone(*b, extraFlags);
        cb_(instance_, WaveEvent::Done, b);
    }
}

int MemoryWaveDevice::Reset() {
    // Held until the hand-back is over, so the Done events of two calls cannot mix and Close waits
    // for them.
    std::lock_guard<std::mutex> cg(cbMutex_);
    WaveBuffer* list = nullptr;
    int r;
    {
        std::lock_guard<std::mutex> g(m_);
        r = Gate(static_cast<int>(Call::Reset), true);
        if (r == kWaveDeviceGone) r = kWaveOk;  // nothing is queued on a device that went
        if (r == kWaveOk) {
            list = TakeAll();
            started_ = false;
        }
        owner_.Record(Call::Reset, dir_, id_, r);
    }
    // Runs after m_ is released, since a callback that queues takes m_. After a refusal the list
    // is null and no event is sent.
    HandBack(list, 0);
    return r;
}

int MemoryWaveDevice::Close() {
    std::lock_guard<std::mutex> cg(cbMutex_);
    int r;
    {
        std::lock_guard<std::mutex> g(m_);
        r = Gate(static_cast<int>(Call::Close), true);
        if (r == kWaveDeviceGone) r = kWaveOk;
        // Vanish has emptied the queue, so a device that went passes this test.
        if (r == kWaveOk && queued_ > 0) r = kWaveStillPlaying;
        if (r == kWaveOk) closed_ = true;
        owner_.Record(Call::Close, dir_, id_, r);
    }
    if (r == kWaveOk) cb_(instance_, WaveEvent::Closed, nullptr);
    return r;
}

int MemoryWaveDevice::GetVolume(std::uint32_t& volume) {
    std::lock_guard<std::mutex> g(m_);
    int r = Gate(static_cast<int>(Call::GetVolume), true);
    if (r == kWaveOk && dir_ != WaveDirection::Output) r = kWaveNotSupported;
    if (r == kWaveOk) volume = volume_;
    owner_.Record(Call::GetVolume, dir_, id_, r);
    return r;
}

int MemoryWaveDevice::SetVolume(std::uint32_t volume) {
    std::lock_guard<std::mutex> g(m_);
    int r = Gate(static_cast<int>(Call::SetVolume), true);
    if (r == kWaveOk && dir_ != WaveDirection::Output) r = kWaveNotSupported;
    if (r == kWaveOk) volume_ = volume;
    owner_.Record(Call::SetVolume, dir_, id_, r);
    return r;
}

bool MemoryWaveDevice::CompleteNext() {
    std::lock_guard<std::mutex> cg(cbMutex_);
    WaveBuffer* b;
    {
        std::lock_guard<std::mutex> g(m_);
        if (dir_ != WaveDirection::Output || closed_ || paused_ || gone_ || head_ == nullptr) return false;
        b = PopHead();
        const auto* s = static_cast<const std::int16_t*>(b->data);
        std::lock_guard<std::mutex> og(owner_.m_);
        // Copied before the hand-back, because the callback may refill the data. Index 1 is
        // output, as in dirIndex. A sample takes two bytes, so 5 bytes give 2 samples.
        owner_.lists_[1][id_].played.emplace_back(s, s + b->bytes / 2);
    }
    HandBack(b, 0);
    return true;
}

bool MemoryWaveDevice::FillNext(const std::vector<std::int16_t>& samples) {
    std::lock_guard<std::mutex> cg(cbMutex_);
    WaveBuffer* b;
    {
        std::lock_guard<std::mutex> g(m_);
        if (dir_ != WaveDirection::Input || closed_ || !started_ || gone_ || head_ == nullptr) return false;
        b = PopHead();
        // Surplus samples are cut off and missing ones become silence: 3 samples into 8 bytes copy
        // 6 and leave 2 zero. The whole buffer counts as recorded either way.
        std::size_t n = std::min<std::size_t>(samples.size(), b->bytes / 2);
        std::memset(b->data, 0, b->bytes);
        // data() of an empty vector may be null, which memcpy must not be given.
        if (n) std::memcpy(b->data, samples.data(), n * 2);
        b->bytesRecorded.store(b->bytes, std::memory_order_relaxed);
    }
    HandBack(b, 0);
    return true;
}

void MemoryWaveDevice::Vanish() {
    std::lock_guard<std::mutex> cg(cbMutex_);
    WaveBuffer* list;
    {
        std::lock_guard<std::mutex> g(m_);
        // Set under the same lock that empties the queue, so no buffer can be accepted in between
        // and left behind.
        gone_ = true;
        list = TakeAll();
    }
    HandBack(list, kWaveBufferFailed);
}

std::vector<std::vector<std::int16_t>> MemoryWaveDevice::Played() const { return owner_.Played(id_); }

std::vector<std::intptr_t> MemoryWaveDevice::QueuedUsers() const {
    std::lock_guard<std::mutex> g(m_);
    std::vector<std::intptr_t> out;
    // Walks from the head, so the oldest buffer comes first.
    for (WaveBuffer* b = head_; b; b = b->link) out.push_back(b->user);
    return out;
}

int MemoryWaveDevice::QueuedCount() const {
    std::lock_guard<std::mutex> g(m_);
    return queued_;
}

long MemoryWaveDevice::QueueCalls() const {
    std::lock_guard<std::mutex> g(m_);
    // Counts accepted buffers only and does not go down when they come back.
    return queueCalls_;
}

bool MemoryWaveDevice::Paused() const {
    std::lock_guard<std::mutex> g(m_);
    return paused_;
}

bool MemoryWaveDevice::Started() const {
    std::lock_guard<std::mutex> g(m_);
    return started_;
}

std::uint32_t MemoryWaveDevice::Volume() const {
    std::lock_guard<std::mutex> g(m_);
    return volume_;
}

MemoryWaveBackend::MemoryWaveBackend() : useClock_(clock_) { calls_.reserve(kCallLogCapacity); }

MemoryWaveBackend::~MemoryWaveBackend() = default;

int MemoryWaveBackend::AddDevice(WaveDirection dir, std::string name, int channels, bool stereo44k16,
                                 std::uint32_t volume) {
    std::lock_guard<std::mutex> g(m_);
    auto& list = lists_[dirIndex(dir)];
    WaveDeviceInfo info;
    info.name = std::move(name);
    // The id is the position within its direction, so an input and an output can both have id 0.
    info.id = static_cast<int>(list.size());
    info.channels = channels;
    info.supportsStereo44k16 = stereo44k16;
    list.push_back(Listed{info, volume, nullptr, {}});
    return info.id;
}

std::vector<WaveDeviceInfo> MemoryWaveBackend::Devices(WaveDirection dir) {
    std::lock_guard<std::mutex> g(m_);
    std::vector<WaveDeviceInfo> out;
    for (auto& l : lists_[dirIndex(dir)]) out.push_back(l.info);
    return out;
}

int MemoryWaveBackend::Open(WaveDirection dir, int id, const WaveFormat& format, WaveCallback callback,
                            void* instance, std::unique_ptr<WaveDevice>& device) {
    MemoryWaveDevice* made = nullptr;
    {
        std::lock_guard<std::mutex> g(m_);
        auto& list = lists_[dirIndex(dir)];
        // The first failing test decides: injected failure, id, busy, then format. The id is
        // tested before it is used as an index. Fewer channels than listed are accepted, so mono
        // opens on a stereo device and four channels do not.
        int r = CheckLocked(Call::Open, dir);
        if (r == kWaveOk && (id < 0 || id >= static_cast<int>(list.size()))) r = kWaveBadDevice;
        if (r == kWaveOk && list[id].open) r = kWaveBusy;
        if (r == kWaveOk && (format.channels < 1 || format.channels > list[id].info.channels ||
                             format.samplesPerSec != 44100 || format.bitsPerSample != 16))
            r = kWaveBadFormat;
        RecordLocked(Call::Open, dir, id, r);
        if (r != kWaveOk) return r;
        // Made and entered under one lock, so two opens cannot both find the device free.
        made = new MemoryWaveDevice(*this, dir, id, format.channels, list[id].volume, callback, instance);
        list[id].open = made;
    }
    // Done without the lock: reset destroys a device held there before, and its destructor takes
    // m_ in Forget. The callback can call the backend for the same reason.
    device.reset(made);
    callback(instance, WaveEvent::Opened, nullptr);
    return kWaveOk;
}

void MemoryWaveBackend::FailNext(Call call, WaveDirection dir, int code, int times) {
    std::lock_guard<std::mutex> g(m_);
    // With times at 2, two matching calls fail; 0 still fails one, because the count is lowered
    // before it is tested.
    failures_.push_back(Failure{call, dir, code, times});
}

std::vector<MemoryWaveBackend::CallRecord> MemoryWaveBackend::Calls() const {
    std::lock_guard<std::mutex> g(m_);
    return calls_;
}

void MemoryWaveBackend::ClearCalls() {
    std::lock_guard<std::mutex> g(m_);
    // Clearing keeps the reserved room, so the log can fill up again without allocating.
    calls_.clear();
}

std::vector<std::vector<std::int16_t>> MemoryWaveBackend::Played(int id) const {
    std::lock_guard<std::mutex> g(m_);
    auto& list = lists_[1];
    if (id < 0 || id >= static_cast<int>(list.size())) return {};
    // Still there after the device is closed, and a later open of the same id adds to it.
    return list[id].played;
}

MemoryWaveDevice* MemoryWaveBackend::Device(WaveDirection dir, int id) const {
    std::lock_guard<std::mutex> g(m_);
    auto& list = lists_[dirIndex(dir)];
    if (id < 0 || id >= static_cast<int>(list.size())) return nullptr;
    // Null while the device is not open. The pointer is borrowed and ends with the device's owner.
    return list[id].open;
}

int MemoryWaveBackend::Check(Call call, WaveDirection dir) {
    std::lock_guard<std::mutex> g(m_);
    return CheckLocked(call, dir);
}

int MemoryWaveBackend::CheckLocked(Call call, WaveDirection dir) {
    // Searches from the oldest entry, so failures set for the same call come in the order they
    // were added.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->call == call && it->dir == dir) {
            // Copied first, because erase makes the iterator unusable.
            int code = it->code;
            if (--it->times <= 0) failures_.erase(it);
            return code;
        }
    }
    return kWaveOk;
}

void MemoryWaveBackend::Record(Call call, WaveDirection dir, int device, int result) {
    std::lock_guard<std::mutex> g(m_);
    RecordLocked(call, dir, device, result);
}

void MemoryWaveBackend::RecordLocked(Call call, WaveDirection dir, int device, int result) {
    // A full log drops new records, so that logging does not allocate while locks are held.
    if (calls_.size() < calls_.capacity()) calls_.push_back(CallRecord{call, dir, device, result});
}

void MemoryWaveBackend::Forget(MemoryWaveDevice* d) {
    std::lock_guard<std::mutex> life(life_);
    std::lock_guard<std::mutex> g(m_);
    auto& list = lists_[dirIndex(d->Direction())];
    // Clearing the slot lets the id be opened again; the entry and its played samples stay.
    for (auto& l : list)
        if (l.open == d) l.open = nullptr;
}

}  // namespace plat
