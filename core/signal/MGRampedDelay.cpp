#include "core/signal/MGRampedDelay.h"

#include <algorithm>

namespace {

// trunc(seconds x rate) rounded down to whole blocks, plus one block.
int32_t FilterLength(double seconds) {
    const double samples = seconds * MGSampleRate;
    int32_t n = 0;
    if (samples > 0.0) n = static_cast<int32_t>(std::min(samples, 1e9));  // also refuses NaN
    return n / int32_t(MGBlockSize) * int32_t(MGBlockSize) + int32_t(MGBlockSize);
}

}  // namespace

MGRampedDelay::MGRampedDelay(double maxSeconds)
    : length_(FilterLength(maxSeconds)), buffer_(new float[size_t(length_) + 1]()) {}
