/*
 * Keeps the id of the marked thread in one atomic, so the question needs no mutex; marking again
 * replaces the earlier id.
 */
#include "platform/sync/UiThread.h"

#include <atomic>
#include <thread>

namespace plat {

namespace {
// A default id names no thread.
std::atomic<std::thread::id> g_uiThread{};
}  // namespace

void MarkUserInterfaceThread() noexcept { g_uiThread.store(std::this_thread::get_id(), std::memory_order_release); }

bool IsUserInterfaceThread() noexcept {
    const std::thread::id ui = g_uiThread.load(std::memory_order_acquire);
    return ui != std::thread::id() && ui == std::this_thread::get_id();
}

}  // namespace plat
