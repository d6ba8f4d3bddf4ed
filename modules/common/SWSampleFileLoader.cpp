#include "modules/common/SWSampleFileLoader.h"

#include <algorithm>

#include "app/SoundFilePaths.h"
#include "core/signal/MGProperty.h"
#include "platform/seams/posting.h"

SWSampleFileLoader& SWSampleFileLoader::Instance() {
    static SWSampleFileLoader loader;
    return loader;
}

SWSampleFileLoader::SWSampleFileLoader() {
    thread_.Start([this] { Run(); }, plat::ThreadPriority::Normal);
    thread_.Resume();
}

SWSampleFileLoader::~SWSampleFileLoader() {
    stop_.store(true, std::memory_order_release);
    Wake();
    thread_.Join();
}

void SWSampleFileLoader::Add(std::shared_ptr<SWSampleRequest> request) {
    std::lock_guard<std::mutex> g(lock_);
    requests_.push_back(std::move(request));
}

void SWSampleFileLoader::Remove(const SWSampleRequest* request) {
    std::shared_ptr<SWSampleRequest> last;  // freed outside the lock
    std::lock_guard<std::mutex> g(lock_);
    const auto it = std::find_if(requests_.begin(), requests_.end(),
                                 [request](const auto& r) { return r.get() == request; });
    if (it == requests_.end()) return;
    last = std::move(*it);
    requests_.erase(it);
}

void SWSampleFileLoader::Run() {
    std::vector<std::shared_ptr<SWSampleRequest>> work;
    std::uint32_t seen = 0;
    for (;;) {
        wakes_.wait(seen, std::memory_order_acquire);
        seen = wakes_.load(std::memory_order_acquire);  // one pass serves every wake so far
        if (stop_.load(std::memory_order_acquire)) return;
        {
            std::lock_guard<std::mutex> g(lock_);
            work = requests_;
        }
        for (const auto& r : work) Serve(r);
        work.clear();
    }
}

void SWSampleFileLoader::Serve(const std::shared_ptr<SWSampleRequest>& r) {
    delete r->retired.exchange(nullptr, std::memory_order_acquire);
    if (r->cancelled.load(std::memory_order_acquire)) return;

    const std::uint32_t wanted = r->wanted.load(std::memory_order_acquire);
    if (r->askedName.exchange(wanted, std::memory_order_acq_rel) != wanted) {
        // The text is the user-interface thread's; it hands the name over and wakes us again.
        plat::Posting().RunOnUiThread([r, wanted] {
            if (r->cancelled.load(std::memory_order_acquire)) return;
            std::string name = r->file->GetValue();
            {
                std::lock_guard<std::mutex> g(r->jobLock);
                r->hasJob = true;
                r->jobGeneration = wanted;
                r->jobName = std::move(name);
            }
            Instance().Wake();
        });
    }

    std::string name;
    std::uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> g(r->jobLock);
        if (!r->hasJob) return;
        r->hasJob = false;
        generation = r->jobGeneration;
        name = std::move(r->jobName);
    }
    // A newer request is on its way; its own name follows.
    if (generation != r->wanted.load(std::memory_order_acquire)) return;
    std::unique_ptr<SWSampleData> data;
    try {
        data = r->load(ResolveSoundFilePath(name));
    } catch (...) {
        data.reset();  // out of memory: the same as a file that cannot be used
    }
    auto* result = new SWSampleRequest::Result{generation, std::move(data)};
    delete r->finished.exchange(result, std::memory_order_acq_rel);
}
