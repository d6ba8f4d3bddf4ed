#pragma once
// A fixed pool of voices: a free stack and an active list in one array allocated at
// construction, so allocating and releasing never touch the heap. The voices belong to
// the owner.
#include <cassert>
#include <cstdint>
#include <memory>

template <class Voice>
class MGVoiceAllocator {
public:
    MGVoiceAllocator(Voice* voices, int32_t n)
        : n_(n), slots_(new Voice*[size_t(2 * n)]), free_(slots_.get()), active_(slots_.get() + n) {
        for (int32_t i = 0; i < n; ++i) free_[i] = &voices[i];
        freeTop_ = n - 1;
    }
    MGVoiceAllocator(const MGVoiceAllocator&) = delete;
    MGVoiceAllocator& operator=(const MGVoiceAllocator&) = delete;

    int32_t GetSize() const { return n_; }
    int32_t GetActiveCount() const { return activeCount_; }
    int32_t GetCursor() const { return cursor_; }
    Voice* GetActive(int32_t i) const { return active_[i]; }

    // A voice from the free stack, appended to the active list with the cursor on it (the
    // owner renders it at once); none while every voice is active. Not during a walk: it
    // moves the cursor.
    Voice* Allocate() {
        assert(!walking_);
        if (activeCount_ >= n_) return nullptr;
        cursor_ = activeCount_;
        Voice* v = free_[freeTop_--];
        active_[activeCount_++] = v;
        return v;
    }

    // Releases the voice at the cursor: the last active voice takes its slot and the cursor
    // steps back, so a walk renders the moved voice next.
    void Release() {
        assert(cursor_ >= 0 && cursor_ < activeCount_);
        free_[++freeTop_] = active_[cursor_];
        active_[cursor_] = active_[--activeCount_];
        --cursor_;
    }

    void ReleaseAll() {
        while (activeCount_ > 0) free_[++freeTop_] = active_[--activeCount_];
        cursor_ = 0;
    }

    // Renders every active voice once; render(voice) returns false when the voice has
    // finished, which releases it.
    template <class Render>
    void Walk(Render&& render) {
        walking_ = true;
        for (cursor_ = 0; cursor_ < activeCount_; ++cursor_)
            if (!render(*active_[cursor_])) Release();
        walking_ = false;
    }

private:
    int32_t n_;
    int32_t activeCount_ = 0;
    int32_t freeTop_ = -1;
    std::unique_ptr<Voice*[]> slots_;
    Voice** free_;
    Voice** active_;
    int32_t cursor_ = 0;
    bool walking_ = false;
};
