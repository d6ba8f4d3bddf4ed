/*
 * Replaces the global operator new and delete so that allocations can be counted thread by thread.
 * The new forms here go through allocate(), which adds to one shared total when the calling thread
 * has switched its own flag on; the delete forms hand the pointer to free().
 */
#include "tests/core/engine/AllocCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// The flag belongs to one thread while the total is shared, so it has to be set from the thread
// that is to be counted.
thread_local bool t_counting = false;
std::atomic<long> g_count{0};

void* allocate(std::size_t n, std::size_t align = 0) {
    if (t_counting) g_count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for a failure.
    if (n == 0) n = 1;
    void* p = nullptr;
    // Plain new passes align 0 and lands in malloc; an alignment of 64, say, goes to
    // posix_memalign. free() releases memory from either.
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&p, align, n) != 0) p = nullptr;
    } else {
        p = std::malloc(n);
    }
    return p;
}
}  // namespace

namespace alloc_counter {
void CountThisThread(bool on) { t_counting = on; }
long Count() { return g_count.load(std::memory_order_relaxed); }
}  // namespace alloc_counter

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
