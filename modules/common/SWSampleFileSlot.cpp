#include "modules/common/SWSampleFileSlot.h"

#include "app/SoundFilePaths.h"
#include "platform/sync/AudioThread.h"

SWSampleFileSlot::SWSampleFileSlot(MGCStringProperty& file, SWSampleLoadFunction load)
    : file_(file), request_(std::make_shared<SWSampleRequest>(load)) {
    SWSampleFileLoader::Instance().Add(request_);
    file_.SetWatcher(this);
    // The name a processor is made with loads as a written one does.
    if (file_.IsChanged()) TextWritten(file_);
}

SWSampleFileSlot::~SWSampleFileSlot() {
    file_.SetWatcher(nullptr);
    request_->cancelled.store(true, std::memory_order_release);
    SWSampleFileLoader::Instance().Remove(request_.get());
}

void SWSampleFileSlot::TextWritten(MGCStringProperty& text) {
    // The change is the slot's to take: from here on the load is under way.
    text.TakeChanged();
    SWSampleFileLoader::Instance().Ask(*request_, text.GetValue());
}

bool SWSampleFileSlot::IsPending() const {
    return currentGeneration_ != request_->wanted.load(std::memory_order_acquire);
}

bool SWSampleFileSlot::Update() {
    if (!plat::IsAudioThread()) {
        // Off the audio thread nothing waits for the worker.
        if (!IsPending()) return false;
        LoadInline();
        return true;
    }
    if (request_->finished.load(std::memory_order_acquire) == nullptr) return false;
    return TakeFinished();
}

void SWSampleFileSlot::LoadInline() {
    SWSampleRequest& r = *request_;
    // Whatever the worker still does for an older request is stale from here on.
    currentGeneration_ = r.wanted.fetch_add(1, std::memory_order_acq_rel) + 1;
    delete r.finished.exchange(nullptr, std::memory_order_acq_rel);
    delete r.retired.exchange(nullptr, std::memory_order_acq_rel);
    current_.reset();
    try {
        current_ = r.load(ResolveSoundFilePath(file_.GetValue()));
    } catch (...) {
        current_.reset();  // out of memory: the same as a file that cannot be used
    }
    r.MadeReady(currentGeneration_);
}

bool SWSampleFileSlot::TakeFinished() {
    SWSampleRequest& r = *request_;
    // The audio thread frees nothing: it waits until the worker has taken the last sample it
    // handed back.
    if (r.retired.load(std::memory_order_acquire) != nullptr) {
        SWSampleFileLoader::Instance().Wake();
        return false;
    }
    SWSampleRequest::Result* result = r.finished.exchange(nullptr, std::memory_order_acq_rel);
    if (!result) return false;
    bool taken = false;
    // Only the answer to the latest request counts, and only once.
    if (result->generation == r.wanted.load(std::memory_order_acquire) && result->generation != currentGeneration_) {
        result->data.swap(current_);
        currentGeneration_ = result->generation;
        taken = true;
    }
    r.retired.store(result, std::memory_order_release);
    SWSampleFileLoader::Instance().Wake();
    return taken;
}
