/*
 * Serves time from the system's monotonic clock. An installed ManualClock replaces only NowMs;
 * PerfCounter goes on reading real time.
 */
#include "platform/sync/Clock.h"

#include <time.h>

namespace plat {
namespace {

std::int64_t monotonicNs() noexcept {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::int64_t startNs() noexcept {
    // Set once, by whichever call comes first, so even a reading during static initialisation gets
    // the same origin.
    static const std::int64_t start = monotonicNs();
    return start;
}

// Fixes the origin while the program starts, not at the first reading.
[[maybe_unused]] const std::int64_t g_origin = startNs();

std::atomic<ManualClock*> g_manual{nullptr};

}  // namespace

std::uint32_t NowMs() noexcept {
    if (ManualClock* m = g_manual.load(std::memory_order_acquire)) return m->Now();
    // The 32-bit result wraps after about 49.7 days, so intervals need unsigned subtraction.
    return static_cast<std::uint32_t>((monotonicNs() - startNs()) / 1000000LL);
}

std::int64_t PerfCounter() noexcept { return monotonicNs(); }

std::int64_t PerfFrequency() noexcept { return 1000000000LL; }

ScopedClock::ScopedClock(ManualClock& clock) : previous_(g_manual.exchange(&clock)) {}

ScopedClock::~ScopedClock() { g_manual.store(previous_, std::memory_order_release); }

}  // namespace plat
