#pragma once
// A circular delay line written a block at a time, with a fixed interpolated tap and a
// moving read head. Its length is a whole number of blocks plus two.
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/signal/MGOpt.h"
#include "core/signal/MGSignal.h"

class MGDelayLine {
public:
    explicit MGDelayLine(double seconds);
    MGDelayLine(const MGDelayLine&) = delete;
    MGDelayLine& operator=(const MGDelayLine&) = delete;

    int32_t GetLength() const { return length_; }
    int32_t GetWritePosition() const { return write_; }
    const float* Data() const { return buffer_.get(); }

    void Write(const MGSignal& in);
    // Silence, written from the start again, as the line was made.
    void Clear();
    // The block written the given time ago, interpolated; a delay beyond the line wraps.
    void ReadTap(MGSignal& out, double seconds) const;
    // One sample, the given time before the write position, interpolated; a delay beyond
    // the line wraps, and one that is not a number still reads inside it.
    float ReadAt(double seconds) const {
        return MGInterpLookup(buffer_.get(), static_cast<float>(ReadStart(seconds)));
    }
    // A read head moving at rate samples per sample; the caller's delay (seconds) moves with it.
    void ReadAtRate(MGSignal& out, double& delay, double rate) const;

private:
    // write position - delay, brought into 0 .. length (exclusive) whatever the delay:
    // the wrap is arithmetic, so a huge delay costs no more than a short one.
    double ReadStart(double delaySeconds) const {
        const double n = length_;
        double f = write_ - delaySeconds * MGSampleRate;
        if (f < 0.0) {
            f += n;
            if (f < 0.0) f = std::fmod(f, n) + n;
        }
        if (f >= n) f = std::fmod(f, n);
        return f >= 0.0 && f < n ? f : 0.0;
    }

    int32_t length_;
    int32_t write_ = 0;
    std::unique_ptr<float[]> buffer_;  // length + 1; the last is a guard copy of element 0
};
