/*
 * Checks how a clock position and a tick length become whole ticks with sample offsets inside one
 * 256-sample block. Most cases go through a helper that drains a walker into a list, so a test
 * compares the full run of ticks at once. The rest check floored division, clocks that must give
 * no ticks, and a walker built from a signal context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "modules/common/SWTickWalker.h"

namespace {

using Ticks = std::vector<std::pair<int64_t, unsigned>>;

// Next fills both out-parameters while it returns true, so they are read only inside the loop.
Ticks Walk(double position, double samplesPerTick) {
    SWTickWalker w(position, samplesPerTick, true);
    Ticks ticks;
    int64_t t;
    unsigned at;
    while (w.Next(t, at)) ticks.emplace_back(t, at);
    return ticks;
}

}  // namespace

TEST(SWTickWalker, TicksFallWhereTheClockPutsThem) {
    // 120 beats a minute: 918.75 samples a tick, so a block holds at most one.
    EXPECT_EQ(Walk(0.0, 918.75), (Ticks{{0, 0}}));
    EXPECT_EQ(Walk(0.9, 918.75), (Ticks{{1, 91}}));  // 0.1 x 918.75 = 91.875
    EXPECT_TRUE(Walk(0.5, 918.75).empty());
    // A fast clock: several ticks a block, each at its own offset.
    EXPECT_EQ(Walk(10.5, 100.0), (Ticks{{11, 50}, {12, 150}, {13, 250}}));
    // The block's end is exclusive: a tick 9 would fall at offset 256, which belongs to the next
    // block.
    EXPECT_EQ(Walk(7.0, 128.0), (Ticks{{7, 0}, {8, 128}}));
}

TEST(SWTickWalker, NegativePositionsFloorOntoTheirSteps) {
    // The first tick is the position rounded up: from -3.25 it is -3, a quarter tick or 25 samples
    // in.
    EXPECT_EQ(Walk(-3.25, 100.0), (Ticks{{-3, 25}, {-2, 125}, {-1, 225}}));
    EXPECT_EQ(Walk(-0.5, 400.0), (Ticks{{0, 200}}));
    EXPECT_EQ(SWTickWalker::Modulo(-1, 96), 95);
    EXPECT_EQ(SWTickWalker::Modulo(-96, 96), 0);
    EXPECT_EQ(SWTickWalker::Modulo(-97, 192), 95);
    EXPECT_EQ(SWTickWalker::Divide(-1, 6), -1);
    EXPECT_EQ(SWTickWalker::Divide(-6, 6), -1);
    // Plain C++ division would give -1 here, because it truncates toward zero; flooring keeps
    // steps equally long across zero.
    EXPECT_EQ(SWTickWalker::Divide(-7, 6), -2);
    EXPECT_EQ(SWTickWalker::Divide(13, 6), 2);
}

TEST(SWTickWalker, ClocksThatGiveNoTicks) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double position, samplesPerTick;
    } cases[] = {{0, 0},    {0, -5},   {0, 0.5},  {0, 1e-300}, {0, nan},    {0, inf},
                 {nan, 100}, {inf, 100}, {-inf, 100}, {1e300, 100}, {-1e300, 100}, {1e16, 100}};
    for (const auto& c : cases) {
        SWTickWalker w(c.position, c.samplesPerTick, true);
        EXPECT_FALSE(w.IsUsable()) << c.position << " " << c.samplesPerTick;
        int64_t t;
        unsigned at;
        EXPECT_FALSE(w.Next(t, at)) << c.position << " " << c.samplesPerTick;
    }
    // A huge tempo still walks at most a bounded number of ticks.
    EXPECT_EQ(Walk(0.0, 1.0).size(), size_t(SWTickWalker::kMaxTicksPerBlock));
    // Tick 0 falls at offset 0, and the next one lies far past the block. A huge finite tick
    // length is thus usable, while an infinite one is refused above.
    EXPECT_EQ(Walk(0.0, 1e300).size(), 1u);
}

TEST(SWTickWalker, ReadsTheContextClock) {
    MGDynSigContext context;
    context.SetTempo(60.0);  // 1837.5 samples a tick
    context.SetClockPosition(4.75);
    SWTickWalker stopped(&context);
    EXPECT_FALSE(stopped.IsRunning());
    EXPECT_EQ(stopped.FirstTick(), 5);
    // The offset is about 459 samples, beyond this block: it is the distance to the first tick,
    // not a promise that the block holds one.
    EXPECT_DOUBLE_EQ(stopped.FirstOffset(), 0.25 * 1837.5);
    context.StartClock();
    EXPECT_TRUE(SWTickWalker(&context).IsRunning());
    EXPECT_FALSE(SWTickWalker(nullptr).IsUsable());
}
