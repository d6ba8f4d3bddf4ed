#pragma once
// A circular delay line written a block at a time, with a fixed interpolated tap and a
// moving read head. Its length is a whole number of blocks plus two.
#include <cstdint>
#include <memory>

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
    void Clear();
    // The block written the given time ago, interpolated; a delay beyond the line wraps.
    void ReadTap(MGSignal& out, double seconds) const;
    // A read head moving at rate samples per sample; the caller's delay (seconds) moves with it.
    void ReadAtRate(MGSignal& out, double& delay, double rate) const;

private:
    double ReadStart(double delaySeconds) const;

    int32_t length_;
    int32_t write_ = 0;
    std::unique_ptr<float[]> buffer_;  // length + 1; the last is a guard copy of element 0
};
