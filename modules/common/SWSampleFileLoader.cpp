#include "modules/common/SWSampleFileLoader.h"

#include <algorithm>
#include <chrono>

#include "app/AudioStart.h"
#include "app/SoundFilePaths.h"
#include "platform/sync/Clock.h"

SWSampleFileLoader& SWSampleFileLoader::Instance() {
    static SWSampleFileLoader loader;
    return loader;
}

SWSampleFileLoader::SWSampleFileLoader() {
    thread_.Start([this] { Run(); }, plat::ThreadPriority::Normal);
    thread_.Resume();
    // From now on there may be samples to wait for before the clock starts.
    SetLoadWait([this](std::uint32_t limitMs) { return WaitUntilLoaded(limitMs); });
}

SWSampleFileLoader::~SWSampleFileLoader() {
    SetLoadWait(nullptr);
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

void SWSampleFileLoader::Ask(SWSampleRequest& r, std::string name) {
    {
        std::lock_guard<std::mutex> g(r.jobLock);
        r.jobGeneration = r.wanted.fetch_add(1, std::memory_order_acq_rel) + 1;
        r.jobName = std::move(name);
        r.hasJob = true;
    }
    Wake();
}

bool SWSampleFileLoader::WaitUntilLoaded(std::uint32_t limitMs) {
    const std::uint32_t start = plat::NowMs();
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        if (std::none_of(requests_.begin(), requests_.end(), [](const auto& r) { return r->IsUnderWay(); }))
            return true;
        if (plat::NowMs() - start >= limitMs) return false;
        // The clock is looked at again now and then: a test moves it by hand.
        served_.wait_for(g, std::chrono::milliseconds(10));
    }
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
    std::string name;
    std::uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> g(r->jobLock);
        if (!r->hasJob) return;
        r->hasJob = false;
        generation = r->jobGeneration;
        name = std::move(r->jobName);
    }
    // A newer name (or an inline load) took over meanwhile, or the slot is gone.
    if (r->cancelled.load(std::memory_order_acquire) || generation != r->wanted.load(std::memory_order_acquire))
        return;
    std::unique_ptr<SWSampleData> data;
    try {
        data = r->load(ResolveSoundFilePath(name));
    } catch (...) {
        data.reset();  // out of memory: the same as a file that cannot be used
    }
    auto* result = new SWSampleRequest::Result{generation, std::move(data)};
    delete r->finished.exchange(result, std::memory_order_acq_rel);
    r->MadeReady(generation);
    {
        // A waiter looks under the lock, so this wake cannot fall between its look and its sleep.
        std::lock_guard<std::mutex> g(lock_);
    }
    served_.notify_all();
}
