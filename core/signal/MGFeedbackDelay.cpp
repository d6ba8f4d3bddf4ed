/*
 * Sizes, allocates and silences the memory that RunBlock walks.
 */
#include "core/signal/MGFeedbackDelay.h"

#include "core/signal/MGDelayLength.h"

#include <algorithm>

// The time in whole blocks, plus one block.
MGFeedbackDelay::MGFeedbackDelay(double maxSeconds)
    : length_(MGWholeBlockSamples(maxSeconds) + int32_t(MGBlockSize)), buffer_(new float[size_t(length_) + 1]()) {}

void MGFeedbackDelay::Clear() { std::fill_n(buffer_.get(), size_t(length_) + 1, 0.0f); }

// The write index can stay: with the memory all zero, its position cannot be heard.
void MGFeedbackDelay::ClearMemory() {
    Clear();
    delay = MGVInterp{};
    gain = MGVInterp{};
}
