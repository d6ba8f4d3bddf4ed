#pragma once
// Polls a condition that another thread makes true, every millisecond, for at
// most `ms` milliseconds; true when it held in time.
#include <chrono>

#include "platform/sync/Thread.h"

namespace testkit {

template <typename Pred>
bool WaitUntil(Pred p, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!p()) {
        if (std::chrono::steady_clock::now() > end) return false;
        plat::SleepMs(1);
    }
    return true;
}

}  // namespace testkit
