#pragma once
// Posting to windows from any thread, and running work on the user-interface
// thread. Windows are named by handles that the windows side hands out; a post
// to a handle that is gone is dropped quietly.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/seams/post_queue.h"

namespace plat {

using WindowHandle = std::uintptr_t;  // 0 names no window
constexpr unsigned WM_USER = 0x0400;

struct PostedMessage {
    WindowHandle window = 0;
    unsigned message = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class PostingService {
public:
    virtual ~PostingService() = default;
    // Any thread; never allocates and never waits. False when the message was dropped.
    virtual bool Post(WindowHandle window, unsigned message, std::intptr_t wParam,
                      std::intptr_t lParam) noexcept = 0;
    // Runs fn later on the user-interface thread. Not for the audio thread.
    virtual void RunOnUiThread(std::function<void()> fn) = 0;
};

// The service in use; never null (a QueuedPosting until one is installed).
PostingService& Posting();
void InstallPosting(PostingService* service);

// In-memory posting for tests and for running without windows: messages and
// work wait in queues until Deliver / RunPending drain them on the calling thread.
class QueuedPosting : public PostingService {
public:
    bool Post(WindowHandle window, unsigned message, std::intptr_t wParam,
              std::intptr_t lParam) noexcept override;
    void RunOnUiThread(std::function<void()> fn) override;

    // Takes every posted message in order.
    std::vector<PostedMessage> TakePosted();
    // Runs the queued work, including work queued while running; returns how many ran.
    int RunPending();

private:
    BoundedQueue<PostedMessage, 1024> posted_;
    std::mutex m_;
    std::vector<std::function<void()>> work_;
};

class ScopedPosting {
public:
    explicit ScopedPosting(PostingService& s);
    ~ScopedPosting();
    ScopedPosting(const ScopedPosting&) = delete;
    ScopedPosting& operator=(const ScopedPosting&) = delete;

private:
    PostingService* previous_;
};

}  // namespace plat
