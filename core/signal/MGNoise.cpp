#include "core/signal/MGNoise.h"

#include <ctime>

uint32_t MGNoise::TimeSeed() {
    return (static_cast<uint32_t>(std::time(nullptr)) & 0x7fffu) << 16;
}

MGNoise::MGNoise(double offset_, double scale_) : seed(TimeSeed()), offset(offset_), scale(scale_) {}
