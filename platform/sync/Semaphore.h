#pragma once
// Counting semaphores with a maximum count, and a wait that takes one count
// from every semaphore of a set at once or from none of them. The audio
// threads block on these; the device callbacks release them.
#include <cstdint>

namespace plat {

enum class WaitResult { Signalled, TimedOut, Failed };

// A time-out that never expires.
constexpr int kWaitForever = -1;

class Semaphore {
public:
    explicit Semaphore(int initial = 0, int maximum = 32);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds n counts. Fails, leaving the count as it was, when n is below 1 or
    // the count would pass the maximum. Never blocks for long, never allocates.
    bool Release(int n = 1) noexcept;
    // Takes one count; a time-out of 0 only looks.
    WaitResult Wait(int timeoutMs) noexcept;
    // Takes every count there is without waiting; returns how many.
    int Drain() noexcept;
    int Count() const noexcept;
    int Maximum() const noexcept { return max_; }

    // Takes one count from each of the n semaphores, only when all of them
    // have one. A set of 0 or more than 8, a null entry or the same semaphore
    // twice fails.
    static WaitResult WaitAll(Semaphore* const* set, int n, int timeoutMs) noexcept;

private:
    int count_;
    const int max_;
};

}  // namespace plat
