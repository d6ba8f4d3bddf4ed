#pragma once
// A read head of the spatialiser's delay line whose delay glides to each new value over one
// block, sample by sample.
#include <cstdint>

#include "core/signal/MGDelayLine.h"
#include "core/signal/MGSignal.h"

class SpatialDelayTap {
public:
    // Beyond this a delay is held: the line wraps anyway, and larger numbers only lose precision.
    static constexpr double kMaxDelaySeconds = 100000.0;

    explicit SpatialDelayTap(const MGDelayLine& line) : line_(line) {}

    // The block written into the line just now, delayed by distance x amount / 342 seconds
    // (sound travels 342 units a second). The first delay is taken at once. A delay that is
    // not a number reads undelayed.
    void Read(MGSignal& out, double distance, double amount);

    int32_t count = -1;  // samples left in the ramp; -1 until the first delay is set
    double value = 0.0;  // seconds
    double increment = 0.0;

private:
    const MGDelayLine& line_;
};
