#pragma once
// Threads for the audio and device work: asked for real-time scheduling,
// quietly carrying on at normal priority when the system refuses, created
// held at a start gate and joined without a time-out.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

enum class ThreadPriority { Normal, TimeCritical };

// Asks for the priority on the calling thread and returns the one it has now:
// TimeCritical is a real-time class (SCHED_FIFO); when that is refused the
// thread stays as it was. Never allocates.
ThreadPriority SetCurrentThreadPriority(ThreadPriority wanted) noexcept;

// Sleeps the calling thread (0 only yields).
void SleepMs(int ms) noexcept;

// A one-shot gate: threads wait until it is opened or cancelled.
class StartGate {
public:
    void Open();
    void Cancel();
    // True when opened, false when cancelled.
    bool Wait();
    // Closes the gate again; only while no thread waits at it.
    void Reset();

private:
    enum class State { Closed, Opened, Cancelled };
    std::mutex m_;
    std::condition_variable cv_;
    State state_ = State::Closed;
};

class Thread {
public:
    Thread() = default;
    // A thread that is still held is cancelled; a running one is joined.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the thread at the given priority, held at its gate until
    // Resume. Throws std::system_error when no thread can be made.
    void Start(std::function<void()> body, ThreadPriority priority);
    void Resume();
    // A thread still held at its gate will end without running its body.
    void Cancel() { gate_.Cancel(); }
    // Waits for the end. A thread still held at its gate is cancelled first and
    // ends without running its body.
    void Join();
    bool Started() const { return thread_.joinable(); }
    // The priority the thread got when it was created.
    ThreadPriority Priority() const { return priority_.load(std::memory_order_acquire); }

private:
    std::thread thread_;
    StartGate gate_;
    std::atomic<ThreadPriority> priority_{ThreadPriority::Normal};
};

}  // namespace plat
