/*
 * Starts threads that settle their priority and then wait at a gate until resumed or cancelled.
 * The order is Start, Resume, Join: Start returns with the body still held back, Resume lets it
 * run, and Join cancels a gate that is still closed before waiting.
 */
#include "platform/sync/Thread.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace plat {

// Returns the priority in force, not the one asked for: when the system refuses the change, the
// current policy is read back.
ThreadPriority SetCurrentThreadPriority(ThreadPriority wanted) noexcept {
    pthread_t self = pthread_self();
    if (wanted == ThreadPriority::TimeCritical) {
        sched_param p{};
        // High enough to beat ordinary work, below the kernel's own interrupt threads' top.
        p.sched_priority = std::min(70, sched_get_priority_max(SCHED_FIFO));
        if (pthread_setschedparam(self, SCHED_FIFO, &p) == 0) return ThreadPriority::TimeCritical;
    } else {
        sched_param p{};
        p.sched_priority = 0;
        if (pthread_setschedparam(self, SCHED_OTHER, &p) == 0) return ThreadPriority::Normal;
    }
    int policy = SCHED_OTHER;
    sched_param cur{};
    pthread_getschedparam(self, &policy, &cur);
    return (policy == SCHED_FIFO || policy == SCHED_RR) ? ThreadPriority::TimeCritical : ThreadPriority::Normal;
}

void SleepMs(int ms) noexcept {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    // 1500 ms becomes 1 s and 500000000 ns. nanosleep stores the remaining time back in ts, so an
    // interrupted sleep continues instead of starting over.
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void StartGate::Open() {
    {
        std::lock_guard<std::mutex> g(m_);
        // Only a closed gate changes, so the first of Open and Cancel wins until Reset. Hence the
        // Cancel in Join does not stop a body already resumed.
        if (state_ == State::Closed) state_ = State::Opened;
    }
    cv_.notify_all();
}

void StartGate::Cancel() {
    {
        std::lock_guard<std::mutex> g(m_);
        if (state_ == State::Closed) state_ = State::Cancelled;
    }
    cv_.notify_all();
}

void StartGate::Reset() {
    std::lock_guard<std::mutex> g(m_);
    state_ = State::Closed;
}

bool StartGate::Wait() {
    std::unique_lock<std::mutex> lk(m_);
    cv_.wait(lk, [this] { return state_ != State::Closed; });
    return state_ == State::Opened;
}

Thread::~Thread() {
    gate_.Cancel();
    Join();
}

void Thread::Start(std::function<void()> body, ThreadPriority priority) {
    // The previous thread must be finished before the gate is reset, or it could find the gate
    // closed again.
    Join();
    gate_.Reset();
    // The priority is settled before the gate opens, so Priority() is
    // meaningful as soon as Start returns.
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    // The lambda refers to locals of Start, which is sound only because Start waits for ready and
    // the thread does not touch them afterwards.
    thread_ = std::thread([this, body = std::move(body), priority, &m, &cv, &ready] {
        priority_.store(SetCurrentThreadPriority(priority), std::memory_order_release);
        {
            std::lock_guard<std::mutex> g(m);
            ready = true;
            // Notifying under the lock keeps Start from returning and destroying cv during the
            // call.
            cv.notify_one();
        }
        if (gate_.Wait()) body();
    });
    std::unique_lock<std::mutex> lk(m);
    cv.wait(lk, [&] { return ready; });
}

void Thread::Resume() { gate_.Open(); }

void Thread::Join() {
    if (!thread_.joinable()) return;
    // A thread never resumed would wait at its gate for ever.
    gate_.Cancel();
    // A thread cannot join itself, so a body that ends up here is detached and runs on to its end.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return;
    }
    thread_.join();
}

}  // namespace plat
