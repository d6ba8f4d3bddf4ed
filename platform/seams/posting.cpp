/*
 * Holds the process-wide pointer to the posting service and implements the in-memory service used
 * while that pointer is null. Messages pass through a lock-free queue and work through a vector
 * under a mutex, and both stay there until a caller drains them.
 */
#include "platform/seams/posting.h"

#include <atomic>

namespace plat {
namespace {
QueuedPosting& queuedDefault() {
    static QueuedPosting q;
    return q;
}
std::atomic<PostingService*> g_service{nullptr};
}  // namespace

PostingService& Posting() {
    PostingService* s = g_service.load(std::memory_order_acquire);
    return s ? *s : queuedDefault();
}

// Only the pointer is kept, so the service must outlive its installation; null brings the queued
// default back.
void InstallPosting(PostingService* service) { g_service.store(service, std::memory_order_release); }

bool QueuedPosting::Post(WindowHandle window, unsigned message, std::intptr_t wParam,
                         std::intptr_t lParam) noexcept {
    if (window == 0) return false;
    return posted_.TryPush(PostedMessage{window, message, wParam, lParam});
}

void QueuedPosting::RunOnUiThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> g(m_);
    work_.push_back(std::move(fn));
}

std::vector<PostedMessage> QueuedPosting::TakePosted() {
    std::vector<PostedMessage> out;
    PostedMessage m;
    while (posted_.TryPop(m)) out.push_back(m);
    return out;
}

// Each batch is swapped out and run without the lock, so work may call RunOnUiThread without
// deadlocking. Two items of which one queues a third give batches of 2, 1 and 0, and the result 3.
int QueuedPosting::RunPending() {
    int ran = 0;
    for (;;) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> g(m_);
            batch.swap(work_);
        }
        if (batch.empty()) return ran;
        for (auto& fn : batch) {
            fn();
            ++ran;
        }
    }
}

// Nested scopes must end in reverse order, or an older pointer is put back too late.
ScopedPosting::ScopedPosting(PostingService& s) : previous_(g_service.load()) { InstallPosting(&s); }
ScopedPosting::~ScopedPosting() { InstallPosting(previous_); }

}  // namespace plat
