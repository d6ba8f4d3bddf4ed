#pragma once
// Linear congruential noise: sample = ((seed >> 16) & 0x7fff) x 2^-15 x scale + offset,
// then seed = seed x 1103515245 + 12345 (32-bit wrap-around).
#include <cstdint>

#include "core/signal/MGSignal.h"

struct MGNoise {
    uint32_t seed;  // unsigned so that the wrap-around is defined; same bits as a signed seed
    double offset;
    double scale;

    // Seeded from the calendar time, uniform in [offset, offset + scale).
    explicit MGNoise(double offset = 0.0, double scale = 1.0);

    // ((calendar time) & 0x7fff) << 16: every generator made in the same second shares it.
    static uint32_t TimeSeed();
    // Tests pin the calendar time that TimeSeed reads (a negative value restores the clock);
    // returns what was pinned before, so that a nested pin can put it back.
    static long SetTimeForTests(long seconds);

    // The sequence from its first value again: the seed the generator was made with.
    void Restart() { seed = firstSeed_; }

    double Next() {
        const double v = static_cast<double>((seed >> 16) & 0x7fffu) * (1.0 / 32768.0) * scale + offset;
        seed = seed * 1103515245u + 12345u;
        return v;
    }

    // One block of Next(): the sequence runs eight samples apart in eight lanes (each lane
    // steps eight places at a time), which vectorises; the samples are the same.
    void Fill(MGSignal& out) { Block(out.Data(), false); }
    void Add(MGSignal& signal) { Block(signal.Data(), true); }

private:
    uint32_t firstSeed_;
    static constexpr uint32_t kMul = 1103515245u;
    static constexpr uint32_t kAdd = 12345u;
    void Block(float* d, bool add);
};
