#pragma once
// Where processors read and write their sound files.
//
// The rule: file work is done inline, right where it is asked for, unless the
// engine has attached the processor to its file thread. The engine attaches the
// I/O processors exactly while its stream runs (StartAudio to StopAudio) and
// tells the rest of the program through SWFileThread::Current(). An offline
// export stops audio first, so it (and every test without a stream) does all
// file work inline and renders the same samples as real time does.
//
// Attached, a processor hands its work over through rings it made up front and
// wakes the file thread; the audio thread never waits for it. A ring that is
// not ready in time plays silence and counts a dropout, as does one too full to
// take what is recorded.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sync/Thread.h"

class SWFileThread;

// A processor with file work. Derived classes call DetachFromFileThread first
// thing in their destructor, while their members still exist.
class SWFileClient {
public:
    SWFileClient() = default;
    SWFileClient(const SWFileClient&) = delete;
    SWFileClient& operator=(const SWFileClient&) = delete;

    // True while its file work runs on a file thread.
    bool IsOnFileThread() const { return thread_.load(std::memory_order_acquire) != nullptr; }
    // Dropouts of its rings so far.
    long GetDropouts() const { return dropouts_.load(std::memory_order_relaxed); }
    // Leaves its file thread, if it is on one (see SWFileThread::Detach).
    void DetachFromFileThread();

protected:
    ~SWFileClient();

    // Does every file read and write that is due, and nothing when none is. It
    // runs on the file thread while attached (never twice at once), otherwise
    // inline from RequestFileWork.
    virtual void ServiceFiles() = 0;
    // Asks for ServiceFiles: attached, it wakes the file thread and returns at
    // once, never blocking, allocating or locking; otherwise ServiceFiles runs
    // before it returns.
    void RequestFileWork();
    // A ring ran dry or full (the audio thread).
    void CountDropout() noexcept;

private:
    friend class SWFileThread;
    std::atomic<SWFileThread*> thread_{nullptr};
    std::atomic<long> dropouts_{0};
};

class SWFileThread {
public:
    // Starts the worker, at normal priority; it sleeps until woken.
    SWFileThread();
    // Detaches every client and ends the worker.
    ~SWFileThread();
    SWFileThread(const SWFileThread&) = delete;
    SWFileThread& operator=(const SWFileThread&) = delete;

    // The file thread of the running engine, or none: then all file work is
    // inline. The engine sets it while its stream runs.
    static SWFileThread* Current() noexcept { return current_.load(std::memory_order_acquire); }
    void MakeCurrent(bool current);

    // User-interface thread. From Attach on, the client's RequestFileWork wakes
    // this thread (a client attached elsewhere moves). Detach waits for a
    // ServiceFiles in progress, then runs one more on the calling thread, so
    // nothing asked for is left undone; from then on the client works inline.
    void Attach(SWFileClient& client);
    void Detach(SWFileClient& client);

    // Any thread: serve the attached clients soon. Never blocks, allocates or locks.
    void Wake() noexcept {
        wakes_.fetch_add(1, std::memory_order_release);
        wakes_.notify_one();
    }
    // Returns once every wake so far has been served.
    void WaitIdle();
    // Dropouts its clients counted since the last call.
    long TakeDropouts() noexcept { return dropouts_.exchange(0, std::memory_order_acq_rel); }

private:
    friend class SWFileClient;
    void Run();

    static std::atomic<SWFileThread*> current_;
    std::mutex lock_;  // the clients; held while they are served
    std::vector<SWFileClient*> clients_;
    std::atomic<std::uint32_t> wakes_{0};
    std::atomic<std::uint32_t> served_{0};  // wakes served by the last finished pass
    std::atomic<bool> stop_{false};
    std::atomic<long> dropouts_{0};
    plat::Thread thread_;
};
