#include "modules/common/SWSampleFileSlot.h"

#include "app/SoundFilePaths.h"
#include "core/signal/MGProperty.h"
#include "platform/sync/AudioThread.h"

SWSampleFileSlot::SWSampleFileSlot(MGCStringProperty& file, SWSampleLoadFunction load)
    : request_(std::make_shared<SWSampleRequest>(file, load)) {
    SWSampleFileLoader::Instance().Add(request_);
}

SWSampleFileSlot::~SWSampleFileSlot() {
    request_->cancelled.store(true, std::memory_order_release);
    SWSampleFileLoader::Instance().Remove(request_.get());
}

bool SWSampleFileSlot::IsPending() const {
    return currentGeneration_ != request_->wanted.load(std::memory_order_acquire);
}

bool SWSampleFileSlot::Update() {
    SWSampleRequest& r = *request_;
    const bool onAudioThread = plat::IsAudioThread();
    if (!onAudioThread && IsPending()) {
        // Off the audio thread (an export after real-time play) nothing waits for the worker.
        r.file->TakeChanged();
        LoadInline();
        return true;
    }
    if (r.file->TakeChanged()) {
        if (!onAudioThread) {
            LoadInline();
            return true;
        }
        r.wanted.fetch_add(1, std::memory_order_acq_rel);
        SWSampleFileLoader::Instance().Wake();
    }
    if (r.finished.load(std::memory_order_acquire) == nullptr) return false;
    return TakeFinished(onAudioThread);
}

void SWSampleFileSlot::LoadInline() {
    SWSampleRequest& r = *request_;
    // Whatever the worker still does for an older request is stale from here on.
    currentGeneration_ = r.wanted.fetch_add(1, std::memory_order_acq_rel) + 1;
    r.askedName.store(currentGeneration_, std::memory_order_release);
    delete r.finished.exchange(nullptr, std::memory_order_acq_rel);
    delete r.retired.exchange(nullptr, std::memory_order_acq_rel);
    current_.reset();
    try {
        current_ = r.load(ResolveSoundFilePath(r.file->GetValue()));
    } catch (...) {
        current_.reset();  // out of memory: the same as a file that cannot be used
    }
}

bool SWSampleFileSlot::TakeFinished(bool onAudioThread) {
    SWSampleRequest& r = *request_;
    // The audio thread frees nothing: it waits until the worker has taken the last sample it
    // handed back.
    if (onAudioThread && r.retired.load(std::memory_order_acquire) != nullptr) {
        SWSampleFileLoader::Instance().Wake();
        return false;
    }
    SWSampleRequest::Result* result = r.finished.exchange(nullptr, std::memory_order_acq_rel);
    if (!result) return false;
    bool taken = false;
    // Only the answer to the latest request counts, and only once (an inline load may have
    // answered it already).
    if (result->generation == r.wanted.load(std::memory_order_acquire) && result->generation != currentGeneration_) {
        result->data.swap(current_);
        currentGeneration_ = result->generation;
        taken = true;
    }
    if (onAudioThread) {
        r.retired.store(result, std::memory_order_release);
        SWSampleFileLoader::Instance().Wake();
    } else {
        delete result;
    }
    return taken;
}
