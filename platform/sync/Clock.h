#pragma once
// The millisecond clock shared by wave buffer stamps, MIDI stamps and meters:
// monotonic, counted from process start. Tests put a manual clock in its place.
#include <atomic>
#include <cstdint>

namespace plat {

// Milliseconds since the process started (or the installed manual clock).
std::uint32_t NowMs() noexcept;

// The high-resolution counter and its ticks per second.
std::int64_t PerfCounter() noexcept;
std::int64_t PerfFrequency() noexcept;

// A clock that moves only when told to; thread-safe.
class ManualClock {
public:
    explicit ManualClock(std::uint32_t startMs = 1000) : now_(startMs) {}
    std::uint32_t Now() const noexcept { return now_.load(std::memory_order_acquire); }
    void Set(std::uint32_t ms) noexcept { now_.store(ms, std::memory_order_release); }
    void Advance(std::uint32_t ms) noexcept { now_.fetch_add(ms, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint32_t> now_;
};

// Makes NowMs read the manual clock while it lives.
class ScopedClock {
public:
    explicit ScopedClock(ManualClock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    ManualClock* previous_;
};

}  // namespace plat
