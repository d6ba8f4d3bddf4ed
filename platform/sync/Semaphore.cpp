/*
 * Implements counting semaphores as plain integers guarded by one process-wide lock. Waits go
 * through waitFor, which sleeps on the shared condition until its test holds; the caller then
 * takes the counts before letting go of the lock.
 */
#include "platform/sync/Semaphore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {
namespace {

// Every semaphore shares one lock and one condition: waiting for several at
// once is then a single check under one lock. Waits are rare (one per device
// buffer), so the sharing costs nothing that matters.
struct Domain {
    std::mutex m;
    std::condition_variable cv;
};

Domain& domain() {
    static Domain d;
    return d;
}

// lk must already hold the domain's lock. It is held again on return, so what ready() found is
// still true when the caller acts on it.
template <typename Ready>
WaitResult waitFor(std::unique_lock<std::mutex>& lk, int timeoutMs, Ready ready) {
    Domain& d = domain();
    if (ready()) return WaitResult::Signalled;
    if (timeoutMs == 0) return WaitResult::TimedOut;
    if (timeoutMs < 0) {
        d.cv.wait(lk, ready);
        return WaitResult::Signalled;
    }
    // The deadline is fixed once, so wake-ups meant for other semaphores do not lengthen the wait.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return d.cv.wait_until(lk, until, ready) ? WaitResult::Signalled : WaitResult::TimedOut;
}

}  // namespace

Semaphore::Semaphore(int initial, int maximum)
    : count_(initial < 0 ? 0 : initial), max_(maximum < 1 ? 1 : maximum) {
    // Out-of-range arguments are clamped: initial 5 with maximum 3 starts at 3.
    if (count_ > max_) count_ = max_;
}

bool Semaphore::Release(int n) noexcept {
    if (n < 1) return false;
    Domain& d = domain();
    {
        std::lock_guard<std::mutex> g(d.m);
        // Subtracting avoids overflow in the sum. With maximum 32 and count 30, n = 3 fails
        // because 30 > 29.
        if (count_ > max_ - n) return false;
        count_ += n;
    }
    // Waiters of all semaphores share the condition, so waking just one could pick a thread whose
    // semaphore is still empty.
    d.cv.notify_all();
    return true;
}

WaitResult Semaphore::Wait(int timeoutMs) noexcept {
    std::unique_lock<std::mutex> lk(domain().m);
    WaitResult r = waitFor(lk, timeoutMs, [this] { return count_ > 0; });
    if (r == WaitResult::Signalled) --count_;
    return r;
}

int Semaphore::Drain() noexcept {
    std::lock_guard<std::mutex> g(domain().m);
    int n = count_;
    count_ = 0;
    return n;
}

int Semaphore::Count() const noexcept {
    std::lock_guard<std::mutex> g(domain().m);
    return count_;
}

WaitResult Semaphore::WaitAll(Semaphore* const* set, int n, int timeoutMs) noexcept {
    if (set == nullptr || n < 1 || n > 8) return WaitResult::Failed;
    // A semaphore listed twice with one count would pass the test below and then drop to -1.
    for (int i = 0; i < n; ++i) {
        if (set[i] == nullptr) return WaitResult::Failed;
        for (int j = 0; j < i; ++j)
            if (set[j] == set[i]) return WaitResult::Failed;
    }
    std::unique_lock<std::mutex> lk(domain().m);
    // Nothing is taken until every count is there, so overlapping sets cannot deadlock by each
    // holding a part.
    WaitResult r = waitFor(lk, timeoutMs, [set, n] {
        for (int i = 0; i < n; ++i)
            if (set[i]->count_ == 0) return false;
        return true;
    });
    if (r == WaitResult::Signalled)
        for (int i = 0; i < n; ++i) --set[i]->count_;
    return r;
}

}  // namespace plat
