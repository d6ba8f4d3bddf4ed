#include "core/signal/MGRampedDelay.h"

// The time in whole blocks, plus one block.
MGRampedDelay::MGRampedDelay(double maxSeconds)
    : length_(MGWholeBlockSamples(maxSeconds) + int32_t(MGBlockSize)), buffer_(new float[size_t(length_) + 1]()) {}
