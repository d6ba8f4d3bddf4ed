#pragma once
// Pulls grain starts towards a grid of the tempo clock: a start moves from its onset w towards
// the first grid point C at or after it, by the quantize amount (w' = w + (C - w) x amount).
// Only the grain start moves; the chain of onsets stays where it was.
//
// The grid is every Q clock ticks. Its first point in a block lies a whole grid after the next
// tick when that tick is itself on the grid (so a grid point that falls exactly on the block
// start is skipped), and the count is floored, so a negative clock position is as good as any.
#include <cstdint>

class SWTickWalker;

class SWGrainQuantiser {
public:
    // For one block. Active when the clock runs and gives ticks, the amount is above zero (a
    // negative one is off) and Q is above zero; an amount above 1 acts as 1.
    void Setup(const SWTickWalker& clock, double amount, std::int32_t clocks);

    bool IsActive() const { return active_; }
    // Samples from the block start to the first grid point, and between grid points.
    double First() const { return first_; }
    double Grid() const { return grid_; }

    // Where the grain of the onset w (samples into the block) starts; w itself when inactive.
    std::int32_t Start(std::int32_t w) const;

private:
    bool active_ = false;
    double amount_ = 0.0;
    double first_ = 0.0;
    double grid_ = 0.0;
};
