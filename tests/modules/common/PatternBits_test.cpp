/*
 * Checks the rotating, toggling and testing of step patterns held as bits of a signed 32-bit word,
 * where step 31 is the sign bit and so needs its own cases.
 */
#include <gtest/gtest.h>

#include <climits>

#include "modules/common/PatternBits.h"

using namespace patternbits;

TEST(PatternBits, RotationsOverThirtyTwoAndSixteenSteps) {
    const struct {
        std::int32_t pattern;
        int steps;
        std::int32_t earlier, later;
    } cases[] = {
        {1, 32, INT_MIN, 2},                   // step 0 to step 31, the sign bit
        {INT_MIN, 32, 0x40000000, 1},          // step 31 back to step 0
        {0x00000003, 32, INT_MIN | 1, 0x6},    //
        {-1, 32, -1, -1},                      //
        {1, 16, 0x8000, 2},                    // step 0 to step 15
        {0x8000, 16, 0x4000, 1},               //
        {0x18001, 16, 0x8000 | 0x4000, 0x3},   // a bit beyond the pattern is dropped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RotateEarlier(c.pattern, c.steps), c.earlier) << c.pattern << " " << c.steps;
        EXPECT_EQ(RotateLater(c.pattern, c.steps), c.later) << c.pattern << " " << c.steps;
        // The round trip gives back just the bits inside the mask: 0x18001 over 16 steps returns
        // as 0x8001, since bit 16 was dropped on the way.
        EXPECT_EQ(RotateLater(RotateEarlier(c.pattern, c.steps), c.steps), c.pattern & std::int32_t(Mask(c.steps)));
    }
    EXPECT_EQ(Toggle(0, 31), INT_MIN);
    EXPECT_TRUE(Has(INT_MIN, 31));
    EXPECT_FALSE(Has(INT_MIN, 30));
}
