/*
 * Runs the clients' file work on one worker thread, driven by two counters: a wake raises wakes_,
 * and a finished pass over the clients stores the count it saw in served_. The worker's pass and
 * every change of the client list take lock_, so a client cannot be taken off the list in the
 * middle of a pass. A client whose thread_ is null does the same work inline, in the thread that
 * asked.
 */
#include "core/engine/SWFileThread.h"

#include <algorithm>

std::atomic<SWFileThread*> SWFileThread::current_{nullptr};

SWFileClient::~SWFileClient() { DetachFromFileThread(); }

void SWFileClient::RequestFileWork() {
    if (SWFileThread* t = thread_.load(std::memory_order_acquire))
        t->Wake();
    else
        ServiceFiles();
}

void SWFileClient::CountDropout() noexcept {
    dropouts_.fetch_add(1, std::memory_order_relaxed);
    if (SWFileThread* t = thread_.load(std::memory_order_acquire)) t->dropouts_.fetch_add(1, std::memory_order_relaxed);
}

void SWFileClient::DetachFromFileThread() {
    if (SWFileThread* t = thread_.load(std::memory_order_acquire)) t->Detach(*this);
}

SWFileThread::SWFileThread() {
    thread_.Start([this] { Run(); }, plat::ThreadPriority::Normal);
    thread_.Resume();
}

SWFileThread::~SWFileThread() {
    MakeCurrent(false);
    for (;;) {
        SWFileClient* c;
        {
            // Held only to pick a client: Detach takes the same mutex, which is not recursive.
            std::lock_guard<std::mutex> g(lock_);
            if (clients_.empty()) break;
            c = clients_.back();
        }
        Detach(*c);
    }
    // Set before the wake, because Run looks at stop_ only after its wait has returned.
    stop_.store(true, std::memory_order_release);
    Wake();
    thread_.Join();
}

void SWFileThread::MakeCurrent(bool current) {
    if (current) {
        current_.store(this, std::memory_order_release);
    } else {
        SWFileThread* self = this;
        // Clears the pointer only if it still names this object, so another thread made current
        // since then stays current.
        current_.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }
}

void SWFileThread::Attach(SWFileClient& client) {
    SWFileThread* old = client.thread_.load(std::memory_order_acquire);
    if (old == this) return;
    if (old) old->Detach(client);
    std::lock_guard<std::mutex> g(lock_);
    clients_.push_back(&client);
    client.thread_.store(this, std::memory_order_release);
}

void SWFileThread::Detach(SWFileClient& client) {
    {
        std::lock_guard<std::mutex> g(lock_);
        const auto it = std::find(clients_.begin(), clients_.end(), &client);
        if (it == clients_.end()) return;
        clients_.erase(it);
        client.thread_.store(nullptr, std::memory_order_release);
    }
    // What was asked for but not yet served is done now.
    client.ServiceFiles();
}

void SWFileThread::WaitIdle() {
    const std::uint32_t target = wakes_.load(std::memory_order_acquire);
    for (;;) {
        const std::uint32_t served = served_.load(std::memory_order_acquire);
        // The signed difference survives wraparound: with target 1 and served 0xFFFFFFFF it is -2
        // and the wait goes on; with served 2 it is 1.
        if (static_cast<std::int32_t>(served - target) >= 0) return;
        served_.wait(served, std::memory_order_acquire);
    }
}

void SWFileThread::Run() {
    std::uint32_t seen = 0;
    for (;;) {
        wakes_.wait(seen, std::memory_order_acquire);
        // One pass serves every wake so far.
        const std::uint32_t now = wakes_.load(std::memory_order_acquire);
        if (stop_.load(std::memory_order_acquire)) return;
        {
            std::lock_guard<std::mutex> g(lock_);
            for (SWFileClient* c : clients_) c->ServiceFiles();
        }
        // Takes the count from before the pass: if wakes_ went from 3 to 5 meanwhile, seen is 3
        // and the next wait returns at once.
        seen = now;
        served_.store(now, std::memory_order_release);
        served_.notify_all();
    }
}
