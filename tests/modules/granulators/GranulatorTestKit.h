#pragma once
// What the granulator tests share: a known signal to feed and the rules that place the grains.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/signal/MGSignal.h"

namespace grantest {

// Two partials well inside the feedback filters' band.
inline double Tones(long t) { return 0.3 * std::sin(0.013 * t) + 0.15 * std::sin(0.0717 * t + 1.0); }

// A grain as the rules place it: its first sample, and the block of the onset that started it.
struct Planned {
    long start;
    long onsetBlock;
};

// The grains of a chain of onsets (samples from the first block), each `length` samples long:
// an onset starts a grain when fewer than maxGrains grains still sound at the end of its block
// (a finished grain leaves in the block of its last sample), at start(block, w) within its
// block. Every onset moves the chain on, whether it starts a grain or not.
inline std::vector<Planned> Plan(const std::vector<long>& onsets, long length, int maxGrains,
                                 const std::function<long(long block, long w)>& start) {
    std::vector<Planned> grains;
    for (long onset : onsets) {
        const long block = onset / long(MGBlockSize);
        const long end = (block + 1) * long(MGBlockSize);
        const auto sounding = std::count_if(grains.begin(), grains.end(),
                                            [&](const Planned& g) { return g.start + length - 1 >= end; });
        if (sounding < maxGrains)
            grains.push_back({block * long(MGBlockSize) + start(block, onset - block * long(MGBlockSize)), block});
    }
    return grains;
}
inline long Unquantised(long, long w) { return w; }

// The clock at 120 beats per minute from 0, advanced a block at a time as the context does,
// and the grain start that quantising to every `clocks` ticks by `amount` gives in a block.
struct Quantiser {
    static constexpr double kSamplesPerTick = 918.75;

    Quantiser(double amount_, int clocks_, long blocks, long fromBlock_ = 0)
        : amount(amount_), clocks(clocks_), fromBlock(fromBlock_) {
        position.push_back(0.0);
        for (long b = 0; b < blocks; ++b) position.push_back(position.back() + MGBlockSize / kSamplesPerTick);
    }
    long operator()(long block, long w) const {
        if (block < fromBlock) return w;
        const double p = position[size_t(block)];
        const double t = std::ceil(p);
        const double first = kSamplesPerTick * (clocks - std::fmod(t, clocks)) + kSamplesPerTick * (t - p);
        const double grid = clocks * kSamplesPerTick;
        const double c = w <= first ? first : first + std::ceil((w - first) / grid) * grid;
        return long(std::trunc(w + (c - w) * amount));
    }

    double amount;
    int clocks;
    long fromBlock;
    std::vector<double> position;
};

}  // namespace grantest
