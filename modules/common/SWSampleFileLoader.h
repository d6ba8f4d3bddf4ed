#pragma once
// The one worker that loads sample files for every module of the process, so that no file is
// opened or read, and no sample memory allocated or freed, on the audio thread.
//
// Modules do not use this class directly: each file property has an SWSampleFileSlot, which
// posts its requests here. A request travels in three hops, none of which can block the audio
// thread:
//   1. the audio thread bumps the request's wanted generation and wakes the worker;
//   2. the worker asks the user-interface thread for the property's text (texts belong to
//      that thread);
//   3. the worker resolves the name against the sound-file folders, loads the file and leaves
//      the result in the request's finished slot, where a later block picks it up and hands
//      the sample it replaces back for freeing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sync/Thread.h"

class MGCStringProperty;

// What a load makes: each module family derives its own kind.
class SWSampleData {
public:
    virtual ~SWSampleData() = default;
};

// Makes the sample of a file (a resolved path), or none when the file cannot be used.
using SWSampleLoadFunction = std::unique_ptr<SWSampleData> (*)(const std::string& path);

// One file property's traffic with the worker. Made and owned by its SWSampleFileSlot;
// the worker and queued user-interface work keep it alive while they use it.
struct SWSampleRequest {
    struct Result {
        std::uint32_t generation;
        std::unique_ptr<SWSampleData> data;
    };

    SWSampleRequest(MGCStringProperty& fileProperty, SWSampleLoadFunction loadFunction)
        : file(&fileProperty), load(loadFunction) {}
    ~SWSampleRequest() {
        delete finished.load();
        delete retired.load();
    }

    MGCStringProperty* file;  // its text is read on the user-interface thread only, while not cancelled
    const SWSampleLoadFunction load;
    std::atomic<std::uint32_t> wanted{0};  // the latest generation asked for
    std::atomic<bool> cancelled{false};    // the slot is gone
    std::atomic<Result*> finished{nullptr};  // a load done, waiting for the processor
    std::atomic<Result*> retired{nullptr};   // handed back by the audio thread, for freeing

    // The latest generation whose name was asked of the user-interface thread, or that was
    // loaded inline: the worker has nothing to ask for it.
    std::atomic<std::uint32_t> askedName{0};
    // The stored name, from the user-interface thread to the worker.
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
    std::vector<std::shared_ptr<SWSampleRequest>> requests_;
    std::atomic<std::uint32_t> wakes_{0};
    std::atomic<bool> stop_{false};
    plat::Thread thread_;
};
