#pragma once
// In-memory wave devices that tests drive: they play or fill a buffer only
// when told to, record every call, fail a chosen call with a chosen code, and
// can disappear. While the backend lives the shared millisecond clock is its
// manual clock.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sync/Clock.h"
#include "platform/wave/WaveDevice.h"

namespace plat {

class MemoryWaveBackend;

class MemoryWaveDevice : public WaveDevice {
public:
    ~MemoryWaveDevice() override;

    WaveDirection Direction() const override { return dir_; }
    int Prepare(WaveBuffer& b) override;
    int Unprepare(WaveBuffer& b) override;
    int Queue(WaveBuffer& b) override;
    int Pause() override;
    int Restart() override;
    int Start() override;
    int Reset() override;
    int Close() override;
    int GetVolume(std::uint32_t& volume) override;
    int SetVolume(std::uint32_t volume) override;

    // Output: plays the oldest queued buffer (its samples are read now) and
    // hands it back. False when paused, closed or nothing is queued.
    bool CompleteNext();
    // Input, once started: copies the samples (at most one buffer's worth,
    // the rest stays zero) into the oldest queued buffer and hands it back.
    // False when nothing is queued.
    bool FillNext(const std::vector<std::int16_t>& samples);
    // The device goes away: queued buffers come back failed, later calls fail.
    void Vanish();

    // What this device id has played since it was listed (across opens),
    // one entry per buffer, in order.
    std::vector<std::vector<std::int16_t>> Played() const;
    // The user values of the queued buffers, oldest first.
    std::vector<std::intptr_t> QueuedUsers() const;
    int QueuedCount() const;
    long QueueCalls() const;
    bool Paused() const;
    bool Started() const;
    std::uint32_t Volume() const;
    int Channels() const { return channels_; }
    int Id() const { return id_; }

private:
    friend class MemoryWaveBackend;
    MemoryWaveDevice(MemoryWaveBackend& owner, WaveDirection dir, int id, int channels,
                     std::uint32_t volume, WaveCallback cb, void* instance);
    int Gate(int call, bool needOpen);
    int Switch(int call, WaveDirection only, bool& flag, bool value);
    WaveBuffer* PopHead();
    WaveBuffer* TakeAll();
    void HandBack(WaveBuffer* list, std::uint32_t extraFlags);

    MemoryWaveBackend& owner_;
    const WaveDirection dir_;
    const int id_;
    const int channels_;
    WaveCallback cb_;
    void* instance_;

    // Held while a callback runs, so that Close can wait for it.
    mutable std::mutex cbMutex_;
    mutable std::mutex m_;
    WaveBuffer* head_ = nullptr;
    WaveBuffer* tail_ = nullptr;
    int queued_ = 0;
    long queueCalls_ = 0;
    bool paused_ = false;
    bool started_ = false;
    bool closed_ = false;
    bool gone_ = false;
    std::uint32_t volume_;
};

class MemoryWaveBackend : public WaveBackend {
public:
    enum class Call { Open, Prepare, Unprepare, Queue, Pause, Restart, Start, Reset, Close, GetVolume, SetVolume };
    struct CallRecord {
        Call call;
        WaveDirection dir;
        int device;
        int result;
    };

    MemoryWaveBackend();
    ~MemoryWaveBackend() override;

    // Lists a device; returns its id.
    int AddDevice(WaveDirection dir, std::string name, int channels = 2, bool stereo44k16 = true,
                  std::uint32_t volume = 0xFFFFFFFFu);
    std::vector<WaveDeviceInfo> Devices(WaveDirection dir) override;
    int Open(WaveDirection dir, int id, const WaveFormat& format, WaveCallback callback, void* instance,
             std::unique_ptr<WaveDevice>& device) override;

    // The next `times` calls of that kind in that direction fail with the code.
    void FailNext(Call call, WaveDirection dir, int code, int times = 1);
    std::vector<CallRecord> Calls() const;
    void ClearCalls();
    // What the output device with that id has played since it was listed.
    std::vector<std::vector<std::int16_t>> Played(int id) const;
    // The open device with that id, or null. Only while no other thread may close it.
    MemoryWaveDevice* Device(WaveDirection dir, int id) const;
    // Runs f(device) when the device is open, keeping it from being destroyed
    // meanwhile; returns whether it was open. Safe while another thread closes it.
    template <typename F>
    bool WithDevice(WaveDirection dir, int id, F&& f) {
        std::lock_guard<std::mutex> g(life_);
        MemoryWaveDevice* d = Device(dir, id);
        if (d) f(*d);
        return d != nullptr;
    }

    ManualClock& Clock() { return clock_; }
    void StepClock(std::uint32_t ms) { clock_.Advance(ms); }

private:
    friend class MemoryWaveDevice;
    struct Listed {
        WaveDeviceInfo info;
        std::uint32_t volume;
        MemoryWaveDevice* open = nullptr;
        std::vector<std::vector<std::int16_t>> played;
    };
    struct Failure {
        Call call;
        WaveDirection dir;
        int code;
        int times;
    };
    // The code an injected failure asks for, else 0. Never allocates.
    int Check(Call call, WaveDirection dir);
    int CheckLocked(Call call, WaveDirection dir);
    // Keeps the call in the log while there is room. Never allocates.
    void Record(Call call, WaveDirection dir, int device, int result);
    void RecordLocked(Call call, WaveDirection dir, int device, int result);
    void Forget(MemoryWaveDevice* d);

    std::mutex life_;  // taken before any device lock
    mutable std::mutex m_;
    std::vector<Listed> lists_[2];
    std::vector<Failure> failures_;
    std::vector<CallRecord> calls_;
    ManualClock clock_;
    ScopedClock useClock_;
};

}  // namespace plat
