// The sliders' arithmetic, tested without windows.
#include <gtest/gtest.h>

#include "controls/SliderLogic.h"
#include "controls/ValueLaw.h"

using namespace kw;

TEST(SliderLogic, TravelOffsetsAndSteps) {
    // The thumb's travel is the length less 11, and at least 1 because the drag step divides by
    // it.
    EXPECT_EQ(SliderTravel(140), 129);
    EXPECT_EQ(SliderTravel(5), 1) << "never zero";
    // The two directions run opposite ways: the horizontal offset falls from 1 + 129 = 130 to 1 as
    // the position grows, and the vertical one rises from 1 to 130.
    EXPECT_EQ(SliderThumbOffsetHorizontal(0, 140), 130);
    EXPECT_EQ(SliderThumbOffsetHorizontal(1, 140), 1);
    EXPECT_EQ(SliderThumbOffsetVertical(0, 140), 1);
    EXPECT_EQ(SliderThumbOffsetVertical(1, 140), 130);
    EXPECT_DOUBLE_EQ(SliderDragStep(129, 140, false), 1.0);
    // With the last argument set a drag counts a tenth, so ten times the travel covers the whole
    // range.
    EXPECT_DOUBLE_EQ(SliderDragStep(1290, 140, true), 1.0);
    EXPECT_EQ(RangeTravel(111), 95);
    EXPECT_EQ(RangeTravel(10), 1);
}

TEST(SliderLogic, TrackTicksSkipAsDrawn) {
    // Automatic: offsets that truncate to the same pixel are drawn once.
    EXPECT_EQ(TrackTickOffsets(tsAuto, 0, 1, 0.1, {}, ScaleLaw::Linear, 10),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The 99 ticks fall on ten pixels: 0.01 to 0.09 all truncate to 0. Pixel 10 is missing because
    // Max itself gets no tick.
    EXPECT_EQ(TrackTickOffsets(tsAuto, 0, 1, 0.01, {}, ScaleLaw::Linear, 10),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(TrackTickOffsets(tsAuto, 0, 1, 0, {}, ScaleLaw::Linear, 100).empty());
    // Listed: in list order; one exactly 2 past the previous drawn is skipped, equal ones are not.
    EXPECT_EQ(TrackTickOffsets(tsManual, 0, 100, 1, {10, 12, 12, 14, 30, 5}, ScaleLaw::Linear, 100),
              (std::vector<int>{10, 14, 30, 5}));
    // Under a logarithmic law the offset follows the law; values outside the range sit at the ends.
    EXPECT_EQ(TrackTickOffsets(tsManual, 10, 1000, 1, {100, 5, 5000}, ScaleLaw::Log10, 100),
              (std::vector<int>{50, 0, 100}));
    // The style wins over the data: neither the step nor the listed value gives a tick.
    EXPECT_TRUE(TrackTickOffsets(tsNone, 0, 1, 0.1, {0.5}, ScaleLaw::Linear, 100).empty());
}

// The results are factors for the drag distance. With a thumb grabbed, Shift moves both alike, Alt
// moves the other thumb instead, and both keys move the two in opposite directions. Grabbed
// between the thumbs, a plain drag moves the pair, Shift just the upper thumb and Alt just the
// lower.
TEST(SliderLogic, RangeDragMovesByGrabAndKeys) {
    struct {
        RangeGrab grab;
        bool shift, alt;
        int lower, upper;
    } table[] = {
        {RangeGrab::Upper, false, false, 0, 1}, {RangeGrab::Upper, true, false, 1, 1},
        {RangeGrab::Upper, false, true, 1, 0},  {RangeGrab::Upper, true, true, -1, 1},
        {RangeGrab::Lower, false, false, 1, 0}, {RangeGrab::Lower, true, false, 1, 1},
        {RangeGrab::Lower, false, true, 0, 1},  {RangeGrab::Lower, true, true, 1, -1},
        {RangeGrab::None, false, false, 1, 1},  {RangeGrab::None, true, false, 0, 1},
        {RangeGrab::None, false, true, 1, 0},   {RangeGrab::None, true, true, -1, 1},
    };
    for (auto& row : table) {
        RangeMoves m = RangeDragMoves(row.grab, row.shift, row.alt);
        EXPECT_EQ(m.lower, row.lower) << int(row.grab) << row.shift << row.alt;
        EXPECT_EQ(m.upper, row.upper) << int(row.grab) << row.shift << row.alt;
    }
}

TEST(SliderLogic, RangeLimits) {
    struct {
        // r is added to p0 and l to p1, as far as the limits allow. Equal deltas share one limit,
        // so 0.2 and 0.6 moved by -0.5 both move by -0.2. Opposite deltas also shrink together:
        // 0.3 and 0.5 have a gap of 0.2, so each moves 0.1 and they meet at 0.4.
        double p0, p1, r, l, want0, want1;
        const char* what;
    } cases[] = {
        {0.2, 0.6, -0.5, -0.5, 0.0, 0.4, "the pair stops at the bottom, keeping its width"},
        {0.2, 0.6, -0.5, 0.5, 0.0, 0.8, "widening stops symmetrically at the bottom"},
        {0.2, 0.9, 0.3, 0.3, 0.3, 1.0, "the pair stops at the top"},
        {0.3, 1.0, 0.1, 0.1, 0.3, 1.0, "at the top the pair does not move"},
        {0.2, 0.5, 0.6, 0, 0.5, 0.5, "the lower thumb stops at the upper"},
        {0.2, 0.5, 0, -0.6, 0.2, 0.2, "the upper thumb stops at the lower"},
        {0.3, 0.5, 0.3, -0.3, 0.4, 0.4, "narrowing past each other meets in the middle"},
        {0.0, 0.5, -0.1, 0, 0.0, 0.5, "the lower thumb stays at 0"},
        {0.5, 1.0, 0, 0.2, 0.5, 1.0, "the upper thumb stays at 1"},
    };
    for (auto& c : cases) {
        // ApplyRangeDeltas changes its arguments in place, so it works on copies and the table
        // stays as written.
        double p0 = c.p0, p1 = c.p1;
        ApplyRangeDeltas(p0, p1, c.r, c.l);
        EXPECT_NEAR(p0, c.want0, 1e-12) << c.what;
        EXPECT_NEAR(p1, c.want1, 1e-12) << c.what;
    }
}
