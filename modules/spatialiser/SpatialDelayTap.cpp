/*
 * Reads one block from the delay line while the delay ramps linearly from its previous value to
 * the one the given distance asks for.
 */
#include "modules/spatialiser/SpatialDelayTap.h"

#include <cmath>

void SpatialDelayTap::Read(MGSignal& out, double distance, double amount) {
    double delay = distance * amount * 0.0029239766081871345;
    if (std::isnan(delay)) delay = 0.0;
    if (delay > kMaxDelaySeconds) delay = kMaxDelaySeconds;
    if (delay < -kMaxDelaySeconds) delay = -kMaxDelaySeconds;
    if (count < 0) {
        count = 0;
        value = delay;
    } else {
        count = static_cast<int32_t>(MGBlockSize);
        // The loop adds the increment before reading, so the block's last sample has the full new
        // delay and the next ramp starts there.
        increment = (delay - value) / MGBlockSize;
    }

    // Sample i of the block just written lies (block - i) samples behind the write position.
    const float u = static_cast<float>(1.0 / MGSampleRate);
    float g = static_cast<float>(MGBlockSize) * u;
    float* o = out.Data();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        if (count > 0) {
            value += increment;
            --count;
        }
        o[i] = line_.ReadAt(value + g);
        g -= u;
    }
}
