#include "core/signal/MGNoise.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<long> pinnedTime{-1};
}

uint32_t MGNoise::TimeSeed() {
    const long pinned = pinnedTime.load(std::memory_order_relaxed);
    const auto now = pinned >= 0 ? static_cast<uint32_t>(pinned) : static_cast<uint32_t>(std::time(nullptr));
    return (now & 0x7fffu) << 16;
}

void MGNoise::SetTimeForTests(long seconds) { pinnedTime.store(seconds, std::memory_order_relaxed); }

MGNoise::MGNoise(double offset_, double scale_) : seed(TimeSeed()), offset(offset_), scale(scale_) {}
