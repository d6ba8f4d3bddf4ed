/*
 * Replaces the global allocation and deallocation operators so that heap allocations can be
 * counted. The operator new forms here pass through Allocate or AllocateAligned, which call Count
 * before asking the C library for memory, so a request that then fails is counted too. Counters
 * are per thread, except for the atomic total that all threads share.
 */
#include "tests/core/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// A depth, not a flag: counters may nest, and each subtracts its own start_ from the shared
// allocations.
thread_local int counting = 0;
thread_local bool threadOn = false;
thread_local long allocations = 0;
std::atomic<long> total{0};

void Count() {
    if (counting || threadOn) {
        ++allocations;
        total.fetch_add(1, std::memory_order_relaxed);
    }
}

void* Allocate(std::size_t n) {
    Count();
    // malloc(0) may return null, which would be taken for exhausted memory and throw.
    if (n == 0) n = 1;
    if (void* p = std::malloc(n)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t al) {
    Count();
    std::size_t a = static_cast<std::size_t>(al);
    // posix_memalign rejects alignments below a pointer's size, so with 8-byte pointers 4 becomes
    // 8.
    if (a < sizeof(void*)) a = sizeof(void*);
    void* p = nullptr;
    if (posix_memalign(&p, a, n == 0 ? 1 : n) != 0) throw std::bad_alloc();
    return p;
}

}  // namespace

AllocCounter::AllocCounter() : start_(allocations) { ++counting; }
AllocCounter::~AllocCounter() { --counting; }
long AllocCounter::Allocations() const { return allocations - start_; }
void AllocCounter::CountThisThread(bool on) { threadOn = on; }
long AllocCounter::Total() { return total.load(std::memory_order_relaxed); }

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t al) { return AllocateAligned(n, al); }
void* operator new[](std::size_t n, std::align_val_t al) { return AllocateAligned(n, al); }

// free takes memory from both malloc and posix_memalign, so every delete form can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
