// The controls' pure logic, tested without windows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/KnobGeometry.h"
#include "controls/NumberEditLogic.h"
#include "controls/PatcherGeometry.h"
#include "controls/ScrollMath.h"
#include "controls/ValueLaw.h"
#include "platform/forms/ScrollCodes.h"

using namespace kw;

// Each law is checked in both directions. Under the logarithmic laws, halfway is the geometric
// mean of the bounds: 20 * sqrt(1000) = 632.46 for 20..20000, and sqrt(100 * 400) = 200 for
// 100..400.
TEST(ValueLaw, PositionAndValueBothWays) {
    EXPECT_DOUBLE_EQ(PositionToValue(0.25, 0, 1, ScaleLaw::Linear), 0.25);
    EXPECT_NEAR(PositionToValue(0.5, 20, 20000, ScaleLaw::Log10), 632.455532, 1e-6);
    EXPECT_NEAR(ValueToPosition(632.455532, 20, 20000, ScaleLaw::Log10), 0.5, 1e-9);
    EXPECT_NEAR(PositionToValue(0.5, 100, 400, ScaleLaw::Log2), 200, 1e-9);
    EXPECT_NEAR(ValueToPosition(200, 100, 400, ScaleLaw::Log2), 0.5, 1e-12);
    // Values beyond the bounds are held at the nearer end. NaN fails every ordered comparison, so
    // a plain clamp could let it through; it has to come out as 0.
    EXPECT_EQ(ValueToPosition(2.0, 0, 1, ScaleLaw::Linear), 1.0);
    EXPECT_EQ(ValueToPosition(-2.0, 0, 1, ScaleLaw::Linear), 0.0);
    EXPECT_EQ(ValueToPosition(NAN, 0, 1, ScaleLaw::Linear), 0.0) << "not comparable";
}

TEST(ValueLaw, DegenerateBoundsGiveNoNaN) {
    // Min equal to Max, and logarithms of bounds that are not above zero.
    struct {
        double min, max;
        ScaleLaw law;
    } cases[] = {{5, 5, ScaleLaw::Linear}, {5, 5, ScaleLaw::Log10}, {0, 100, ScaleLaw::Log10},
                 {-10, 10, ScaleLaw::Log2}, {0, 0, ScaleLaw::Log2}};
    for (auto& c : cases) {
        // For 5..5 a plain (v - min) / (max - min) would be 0 / 0 at the bounds, which is NaN, and
        // 1 / 0 one past Max, which is infinite.
        for (double v : {c.min, c.max, (c.min + c.max) / 2, c.max + 1}) {
            double p = ValueToPosition(v, c.min, c.max, c.law);
            EXPECT_FALSE(std::isnan(p)) << c.min << ".." << c.max << " v " << v;
            EXPECT_GE(p, 0.0);
            EXPECT_LE(p, 1.0);
        }
        for (double p : {0.0, 0.5, 1.0}) EXPECT_FALSE(std::isnan(PositionToValue(p, c.min, c.max, c.law)));
    }
    EXPECT_DOUBLE_EQ(ValueToPosition(50, 0, 100, ScaleLaw::Log10), 0.5) << "falls back to linear";
}

TEST(ValueLaw, AutomaticTicksEndAndAreBounded) {
    // Ticks start one step above Min and stop before Max, so the ends get none.
    EXPECT_EQ(AutoTickValues(0, 1, 0.25), (std::vector<double>{0.25, 0.5, 0.75}));
    // A step of zero or less would never reach Max, and NaN or infinity gives no usable tick, so
    // these yield an empty list.
    EXPECT_TRUE(AutoTickValues(0, 1, 0).empty());
    EXPECT_TRUE(AutoTickValues(0, 1, -1).empty());
    EXPECT_TRUE(AutoTickValues(0, 1, NAN).empty());
    EXPECT_TRUE(AutoTickValues(0, 1, INFINITY).empty());
    // A step of 1 would give 19979 ticks between the bounds, 21 to 19999, so here the cap decides
    // the size.
    EXPECT_EQ(AutoTickValues(20, 20000, 1).size(), static_cast<std::size_t>(kMaxAutoTicks));
    EXPECT_EQ(TickPosition(3, 3, 3), 0.0);
}

TEST(KnobGeometry, AnglesDialAndPointer) {
    // The dial is the largest centred square, the spare space halved and truncated: (50 - 35) / 2
    // = 7 at the left, (40 - 35) / 2 = 2 at the top.
    EXPECT_EQ(DialSquare(35, 35), Bounds(0, 0, 35, 35));
    EXPECT_EQ(DialSquare(50, 35), Bounds(7, 0, 35, 35));
    EXPECT_EQ(DialSquare(35, 40), Bounds(0, 2, 35, 35));
    TRect box{0, 0, 100, 100};
    // y grows downward, so a sweep from lower left over the top to lower right shows as y above 50
    // at both ends and 0 in the middle.
    PointD low = PointOnBox(KnobAngle(0), box), top = PointOnBox(KnobAngle(0.5), box),
           high = PointOnBox(KnobAngle(1), box);
    EXPECT_LT(low.x, 50);
    EXPECT_GT(low.y, 50);  // lower left
    EXPECT_NEAR(top.x, 50, 1e-9);
    EXPECT_NEAR(top.y, 0, 1e-9);
    EXPECT_GT(high.x, 50);
    EXPECT_GT(high.y, 50);  // lower right
    auto p = PointerPolygon(0.5, box);
    // Pointing up: the outer points near the top, the inner ones lower.
    EXPECT_LT(p[0].y, p[3].y);
    EXPECT_LT(p[1].y, p[2].y);
    EXPECT_NEAR((p[0].x + p[1].x) / 2.0, 50, 1);
    EXPECT_EQ(p[0].y, 16);  // on the box shrunk by 100/6 = 16
}

// The expected steps are a hundredth of the range brought to 1, 2 or 5 times a power of ten: 239 /
// 100 = 2.39 gives 2, 60 / 100 = 0.6 gives 0.5, and 7000 / 100 = 70 goes up to 100. The decimals
// are one more than the step needs, so 0.05 gets 3. An empty, reversed or infinite range falls
// back to step 1 with one decimal.
TEST(NumberEditLogic, AutomaticStepAndDecimals) {
    struct {
        double min, max, step;
        int decimals;
    } cases[] = {{0, 100, 1, 1},     {1, 240, 2, 1},    {-30, 30, 0.5, 2}, {0, 1, 0.01, 3},
                 {0, 20000, 200, 1}, {0, 7000, 100, 1},  {5, 5, 1, 1},      {10, 0, 1, 1},
                 {0, INFINITY, 1, 1}, {0, 3.5, 0.05, 3}};
    for (auto& c : cases) {
        AutoStepResult r = AutoStep(c.min, c.max);
        // The tolerance scales with the step, so 0.01 and 200 are held to the same relative
        // accuracy.
        EXPECT_NEAR(r.step, c.step, c.step * 1e-9) << c.min << ".." << c.max;
        EXPECT_EQ(r.decimals, c.decimals) << c.min << ".." << c.max;
    }
    // Unlike AutoStep, this adds no spare decimal: 0.25 gets the two it needs, and a whole step
    // still gets one.
    EXPECT_EQ(IncrementDecimals(1), 1);
    EXPECT_EQ(IncrementDecimals(5), 1);
    EXPECT_EQ(IncrementDecimals(0.25), 2);
    EXPECT_EQ(IncrementDecimals(0.001), 3);
}

TEST(NumberEditLogic, StepsLandOnTheGrid) {
    // A value off the grid is brought onto it as it steps: 37.3 + 1 = 38.3 lands on 38 and 37.3 -
    // 1 = 36.3 on 36, so the step down passes over 37.
    EXPECT_EQ(SteppedValue(37.3, 0, 100, 1, false, 1, false), 38);
    EXPECT_EQ(SteppedValue(37.3, 0, 100, -1, false, 1, false), 36);
    EXPECT_EQ(SteppedValue(-1.0, -30, 30, -1, false, 0.5, false), -1.5);
    EXPECT_EQ(SteppedValue(-1.5, -30, 30, 1, false, 0.5, false), -1.0);
    // The fifth argument asks for fine steps, a tenth of the normal one.
    EXPECT_DOUBLE_EQ(SteppedValue(37, 0, 100, 1, true, 1, false), 37.1);
    // The grid is the whole jump, not the single step: 37 + 20 = 57 lands on 60, the nearest
    // multiple of 20.
    EXPECT_EQ(SteppedValue(37, 0, 100, 20, false, 1, false), 60);
    EXPECT_EQ(SteppedValue(99.5, 0, 100, 3, false, 1, false), 100) << "held within the range";
    EXPECT_EQ(SteppedValue(5, 0, 100, 1, true, 1, true), 6) << "integers step by whole numbers";
    EXPECT_EQ(RoundToGrid(2.5, 1), 2) << "half rounds toward zero";
    EXPECT_EQ(RoundToGrid(-2.5, 1), -2);
    EXPECT_EQ(RoundToGrid(2.6, 1), 3);
}

TEST(NumberEditLogic, TextParseAndKeyFilter) {
    // The last argument is the least number of decimals: 120 is padded to 120.0, while a third
    // keeps its fifteen digits.
    EXPECT_EQ(ValueText(120, false, 1), "120.0");
    EXPECT_EQ(ValueText(1.0 / 3, false, 1), "0.333333333333333") << "never hides digits";
    EXPECT_EQ(ValueText(7, true, 1), "7");
    // Text beyond a bound is still a number: the status tells which bound was passed, and the
    // value is that bound.
    EXPECT_EQ(ParseEditText("250", 1, 240).status, EditStatus::AboveMax);
    EXPECT_EQ(ParseEditText("250", 1, 240).value, 240);
    EXPECT_EQ(ParseEditText("0", 1, 240).status, EditStatus::BelowMin);
    EXPECT_EQ(ParseEditText(" 1.2 ", 0, 10).value, 1.2);
    // The C library's number parsing accepts nan, inf and 0x10, so these need refusing separately.
    // The wide bounds make sure that 0x10, read as 16, would not be turned down for its range
    // instead.
    for (const char* bad : {"1.2.3", "nan", "inf", "-inf", "0x10", "", "abc"})
        EXPECT_EQ(ParseEditText(bad, -1e9, 1e9).status, EditStatus::NotANumber) << bad;
    // Control characters must pass a filter that otherwise takes digits: 3 and 22 are what Ctrl+C
    // and Ctrl+V send.
    EXPECT_TRUE(AcceptChar('7', true, 0));
    EXPECT_TRUE(AcceptChar('\b', true, 0));
    EXPECT_TRUE(AcceptChar(3, true, 0)) << "copy";
    EXPECT_TRUE(AcceptChar(22, true, 0)) << "paste";
    EXPECT_FALSE(AcceptChar('.', true, 0));
    EXPECT_TRUE(AcceptChar('.', false, 0));
    // A minus is accepted when the minimum lies below zero. An e is refused even where fractions
    // are allowed, so an exponent cannot be typed.
    EXPECT_FALSE(AcceptChar('-', false, 0));
    EXPECT_TRUE(AcceptChar('-', false, -30));
    EXPECT_FALSE(AcceptChar('e', false, -30));
}

TEST(PatcherGeometry, SizesAndPorts) {
    // Without ports the text decides: 30 + 14 wide and 13 + 14 high. Three inlets need 64, more
    // than the text's 44, so the larger width wins.
    EXPECT_EQ(NodeSize({30, 13}, 3, 1), (TSize{64, 27}));
    EXPECT_EQ(NodeSize({30, 13}, 0, 0), (TSize{44, 27}));
    TRect n{100, 50, 164, 77};
    struct {
        int x, y, inlets;
        NodePart part;
        int index;
    } cases[] = {{125, 53, 2, NodePart::Inlet, 1}, {125, 53, 1, NodePart::Body, -1}, {100, 50, 1, NodePart::Inlet, 0},
                 {101, 55, 1, NodePart::Inlet, 0}, {110, 56, 1, NodePart::Body, -1},  {99, 60, 1, NodePart::None, -1},
                 {164, 60, 1, NodePart::None, -1}, {100, 77, 1, NodePart::None, -1}};
    // The inlet band is the top six rows: y 55 still hits and 56 is body. The right and bottom
    // edges are exclusive, so 164 and 77 miss. The point at x 125 belongs to the second inlet, and
    // is body when there is just one.
    for (auto& c : cases) {
        NodeHit h = NodeHitTest(n, c.inlets, 1, c.x, c.y);
        EXPECT_EQ(h.part, c.part) << c.x << "," << c.y;
        // The index is compared for inlets alone; the -1 in the other rows is not checked.
        if (c.part == NodePart::Inlet) {
            EXPECT_EQ(h.index, c.index);
        }
    }
    // y 72 is one row above the tab that OutletTab gives, so the area that catches the pointer is
    // larger than the tab. At x 130 it is past the first outlet's share of the edge.
    EXPECT_EQ(NodeHitTest(n, 0, 1, 110, 72).part, NodePart::Outlet);
    EXPECT_EQ(NodeHitTest(n, 0, 1, 130, 72).part, NodePart::Body);
    // Lines attach just outside the node: an inlet one row above its top at 50, an outlet at 77,
    // the first row below it. Neighbouring ports lie 20 apart.
    EXPECT_EQ(InletPoint(n, 1), (TPoint{132, 49}));
    EXPECT_EQ(OutletPoint(n, 0), (TPoint{112, 77}));
    EXPECT_EQ(InletTab(n, 1), (TRect{122, 51, 140, 56}));
    EXPECT_EQ(OutletTab(n, 0), (TRect{104, 73, 120, 77}));
}

// A line may show where its box, with room for a 2-px pen, meets the area; ends anywhere in
// the ints do not overflow.
TEST(PatcherGeometry, ALineMayShowWhereItsBoxMeetsTheArea) {
    // The distance between these two does not fit in an int, nor does either one moved outward by
    // the pen's width. Signed overflow is undefined, so plain int arithmetic could give any
    // answer.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const TRect area{0, 0, 100, 80};
    struct Case {
        TPoint start, end;
        bool shows;
    };
    const Case cases[] = {
        {{-1000, -1000}, {2000, 2000}, true},  // across, both ends far
        {{50, 40}, {60, 45}, true},            // inside
        {{2000, -3000}, {5000, 2000}, false},  // beside, to the right
        {{-500, 90}, {500, 400}, false},       // below
        {{101, 10}, {150, 20}, true},          // the pen reaches back over the edge
        {{110, 10}, {150, 20}, false},
        {{50, -40}, {50, -1}, true},           // its end point, above the top edge, is drawn
        {{kMin, kMin}, {kMax, kMax}, true},
        {{kMax, kMin}, {kMax, kMax}, false},
        {{kMin, kMax}, {kMax, kMax}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(kw::ConnectionMayShow(k.start, k.end, area), k.shows)
            << "(" << k.start.x << ", " << k.start.y << ") to (" << k.end.x << ", " << k.end.y << ")";
}

TEST(PatcherGeometry, ConnectionAndBandHits) {
    // The slope here is x per y: at y 30 the line is at x = 10 + 0.5 * 20 = 20. So 23 is 3 away
    // and hits, 26 is 6 away and misses.
    TPoint s{10, 10}, e{30, 50};  // falling line, slope 0.5
    EXPECT_TRUE(ConnectionHitTest(s, e, 20, 30));
    EXPECT_TRUE(ConnectionHitTest(s, e, 23, 30));
    EXPECT_FALSE(ConnectionHitTest(s, e, 26, 30));
    EXPECT_FALSE(ConnectionHitTest(s, e, 20, 60));
    // A rising line is hit anywhere in its bounding box.
    EXPECT_TRUE(ConnectionHitTest({10, 50}, {30, 10}, 12, 40));
    EXPECT_FALSE(ConnectionHitTest({10, 50}, {30, 10}, 35, 40));
    TRect n{10, 10, 30, 30};
    EXPECT_FALSE(BandSelects(n, 0, 0, 10, 40)) << "touching an edge";
    // One pixel of overlap is enough: the band covers column 10, the node's first.
    EXPECT_TRUE(BandSelects(n, 0, 0, 11, 40));
    EXPECT_TRUE(BandSelects(n, 40, 40, 29, 29)) << "either direction";
    EXPECT_EQ(ContentRange({}), TRect{});
    // The union of both nodes is -5, 10, 30, 50, and a margin of 3 is added on each side.
    EXPECT_EQ(ContentRange({{10, 10, 30, 30}, {-5, 40, 0, 50}}), (TRect{-8, 7, 33, 53}));
}

TEST(ScrollMath, BarsAndContent) {
    ScrollFrame f;
    f.bareWidth = 200;
    f.bareHeight = 100;
    ScrollLayout fit = LayoutRange(f, {0, 0, 0, 0});
    EXPECT_FALSE(fit.showH);
    EXPECT_FALSE(fit.showV);
    EXPECT_EQ(fit.content, (TRect{0, 0, 200, 100}));
    // The horizontal bar takes 16 of the 100 pixels of height, which leaves 84.
    ScrollLayout wide = LayoutRange(f, {0, 0, 210, 50});
    EXPECT_TRUE(wide.showH);
    EXPECT_FALSE(wide.showV);
    EXPECT_EQ(wide.content, (TRect{0, 0, 210, 84}));
    ScrollLayout both = LayoutRange(f, {0, 0, 210, 95});  // the bar pushes the bottom out of view
    EXPECT_TRUE(both.showH);
    EXPECT_TRUE(both.showV);
    EXPECT_EQ(both.content, (TRect{0, 0, 210, 95}));
    // The range is 190 wide and would fit in 200, but its left part is scrolled out of view;
    // without the bar nobody could get back to it.
    ScrollLayout scrolled = LayoutRange(f, {-40, 0, 150, 50});
    EXPECT_TRUE(scrolled.showH);
    EXPECT_EQ(scrolled.content.Right, 200);
}

TEST(ScrollMath, ActionsAndResize) {
    // content 500 wide in a 200 client, at Left -100
    struct {
        int code, pos;
        bool tracking;
        int expect;
    } cases[] = {{SB_LINELEFT, 0, false, -92},     {SB_LINERIGHT, 0, false, -108}, {SB_PAGELEFT, 0, false, 0},
                 {SB_PAGERIGHT, 0, false, -300},   {SB_LEFT, 0, false, 0},         {SB_RIGHT, 0, false, -300},
                 {SB_THUMBTRACK, 250, false, -100}, {SB_THUMBTRACK, 250, true, -250}, {SB_THUMBPOSITION, 999, false, -300},
                 {SB_ENDSCROLL, 0, false, -100}};
    // The result is the content's new Left, so scrolling right lowers it. It is held between 200 -
    // 500 = -300 and 0: a page left from -100 would give 100 and stops at 0. A thumb being dragged
    // counts only with tracking on, its final position in either case.
    for (auto& c : cases)
        EXPECT_EQ(ScrollTarget(c.code, c.pos, -100, 200, 500, 8, c.tracking), c.expect) << c.code;
    EXPECT_EQ(ScrollTarget(SB_LINELEFT, 0, 0, 200, 500, 8, false), 0) << "a line step at the start";
    EXPECT_EQ(AdjustToClient({-100, 0, 400, 100}, 450, 100), (TPoint{50, 0})) << "the right edge came inside";
    // The gap at the right is 600 - 400 = 200, but the move is held to 100, which brings the left
    // edge to 0 and not beyond.
    EXPECT_EQ(AdjustToClient({-100, -10, 400, 100}, 600, 200), (TPoint{100, 10})) << "everything fits";
    EXPECT_EQ(AdjustToClient({-100, 0, 400, 100}, 300, 100), (TPoint{0, 0}));
}
