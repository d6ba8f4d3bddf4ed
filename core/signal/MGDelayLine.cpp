/*
 * Stores signal blocks in a ring and reads them back between samples. Write moves the write
 * position a block on, and the reads start from a place measured back from it, so the order of
 * Write and a read within a block shifts the delay by one block.
 */
#include "core/signal/MGDelayLine.h"

#include <algorithm>
#include <cmath>

#include "core/signal/MGDelayLength.h"
#include "core/signal/MGOpt.h"

// A time of 0 still gives two blocks, so the length the wraps divide by is never 0.
MGDelayLine::MGDelayLine(double seconds)
    : length_(MGWholeBlockSamples(seconds) + 2 * int32_t(MGBlockSize)), buffer_(new float[size_t(length_) + 1]()) {}

void MGDelayLine::Write(const MGSignal& in) {
    std::copy_n(in.Data(), MGBlockSize, buffer_.get() + write_);
    // Interpolating at length - 1 takes its right neighbour from this guard instead of wrapping.
    if (write_ == 0) buffer_[length_] = buffer_[0];
    write_ += int32_t(MGBlockSize);
    if (write_ >= length_) write_ = 0;
}

void MGDelayLine::Clear() {
    std::fill_n(buffer_.get(), size_t(length_) + 1, 0.0f);
    // The read position is worked out from the write position in doubles: the same place
    // gives the same samples.
    write_ = 0;
}

void MGDelayLine::ReadTap(MGSignal& out, double seconds) const {
    const float* b = buffer_.get();
    float* o = out.Data();
    const double f = ReadStart(seconds);
    int32_t e = static_cast<int32_t>(f);
    const float frac = static_cast<float>(f - e);
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        o[i] = (b[e + 1] - b[e]) * frac + b[e];
        if (++e >= length_) e = 0;
    }
}

void MGDelayLine::ReadAtRate(MGSignal& out, double& delay, double rate) const {
    const double n = length_;
    if (!(std::fabs(rate) < n)) rate = 1.0;  // a broken rate would run the head off the line
    double f = ReadStart(delay);
    // Taken after the start is fixed, so it counts from the next block. Rate 1 leaves the delay
    // alone; rate 2 shortens it by one block's time.
    delay -= (rate - 1.0) * MGBlockSize / MGSampleRate;
    float* o = out.Data();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        o[i] = MGInterpLookup(buffer_.get(), static_cast<float>(f));
        f += rate;
        if (f >= n)
            f -= n;
        else if (f < 0.0)
            f += n;
    }
}
