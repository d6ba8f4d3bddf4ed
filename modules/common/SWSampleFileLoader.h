#pragma once
// The one worker that loads sample files for every module of the process, so that no file is
// opened or read, and no sample memory allocated or freed, on the audio thread.
//
// Modules do not use this class directly: each file property has an SWSampleFileSlot. The
// moment its name is written (a document or a paste read, a preset recalled, a file chosen in
// the editor) the slot hands the name to the worker, on the user-interface thread that owns
// the text. The worker resolves it against the sound-file folders, loads the file and leaves
// the result in the request's finished slot, where the processor's next block picks it up and
// hands the sample it replaces back for freeing. So a patch just read has its samples loading
// before audio starts, and Play waits for them (WaitUntilLoaded) before the clock runs.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sync/Thread.h"

// What a load makes: each module family derives its own kind.
class SWSampleData {
public:
    virtual ~SWSampleData() = default;
};

// Makes the sample of a file (a resolved path), or none when the file cannot be used.
using SWSampleLoadFunction = std::unique_ptr<SWSampleData> (*)(const std::string& path);

// One file property's traffic with the worker. Made and owned by its SWSampleFileSlot;
// the worker keeps it alive while it serves it.
struct SWSampleRequest {
    struct Result {
        std::uint32_t generation;
        std::unique_ptr<SWSampleData> data;
    };

    explicit SWSampleRequest(SWSampleLoadFunction loadFunction) : load(loadFunction) {}
    ~SWSampleRequest() {
        delete finished.load();
        delete retired.load();
    }

    // A load asked for whose sample is not made yet.
    bool IsUnderWay() const {
        return ready.load(std::memory_order_acquire) != wanted.load(std::memory_order_acquire);
    }
    // The sample of a generation is made. Generations only grow: an inline load and the
    // worker may report theirs in either order.
    void MadeReady(std::uint32_t generation) {
        std::uint32_t now = ready.load(std::memory_order_acquire);
        while (now < generation && !ready.compare_exchange_weak(now, generation, std::memory_order_acq_rel)) {
        }
    }

    const SWSampleLoadFunction load;
    std::atomic<std::uint32_t> wanted{0};  // the latest generation asked for (user-interface thread)
    std::atomic<std::uint32_t> ready{0};   // the latest generation whose sample was made
    std::atomic<bool> cancelled{false};    // the slot is gone
    std::atomic<Result*> finished{nullptr};  // a load done, waiting for the processor
    std::atomic<Result*> retired{nullptr};   // handed back by the audio thread, for freeing

    // The newest name, from the user-interface thread to the worker; a newer one replaces a
    // name the worker has not started on.
    std::mutex jobLock;
    bool hasJob = false;
    std::uint32_t jobGeneration = 0;
    std::string jobName;
};

class SWSampleFileLoader {
public:
    // The process's loader; the first call (never on the audio thread) starts the worker.
    static SWSampleFileLoader& Instance();
    ~SWSampleFileLoader();
    SWSampleFileLoader(const SWSampleFileLoader&) = delete;
    SWSampleFileLoader& operator=(const SWSampleFileLoader&) = delete;

    // User-interface thread.
    void Add(std::shared_ptr<SWSampleRequest> request);
    void Remove(const SWSampleRequest* request);
    // Asks for the file of a stored name under a new generation of the request; what was
    // asked for before is stale from here on.
    void Ask(SWSampleRequest& request, std::string name);
    // Returns once no load asked for by a slot that still exists is under way (true), or when
    // limitMs have passed on the program's millisecond clock (false).
    bool WaitUntilLoaded(std::uint32_t limitMs);

    // Any thread; never blocks, never allocates, takes no lock.
    void Wake() noexcept {
        wakes_.fetch_add(1, std::memory_order_release);
        wakes_.notify_one();
    }

private:
    SWSampleFileLoader();
    void Run();
    void Serve(const std::shared_ptr<SWSampleRequest>& request);

    std::mutex lock_;  // guards requests_ (user-interface thread and worker)
    std::condition_variable served_;  // a load was served (with lock_)
    std::vector<std::shared_ptr<SWSampleRequest>> requests_;
    std::atomic<std::uint32_t> wakes_{0};
    std::atomic<bool> stop_{false};
    plat::Thread thread_;
};
