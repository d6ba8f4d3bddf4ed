/*
 * Turns seconds into samples, capping the count before it is narrowed to an integer and cut to
 * whole blocks.
 */
#include "core/signal/MGDelayLength.h"

#include <algorithm>

#include "core/signal/MGSignal.h"

int32_t MGWholeBlockSamples(double seconds) {
    const double samples = seconds * MGSampleRate;
    int32_t n = 0;
    if (samples > 0.0) n = static_cast<int32_t>(std::min(samples, 1e9));  // also refuses NaN
    return n / int32_t(MGBlockSize) * int32_t(MGBlockSize);
}
