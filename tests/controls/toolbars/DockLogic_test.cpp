// The docks' and toolbars' plain logic, tested without windows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controls/toolbars/DockArrange.h"
#include "controls/toolbars/DragTarget.h"
#include "controls/toolbars/StoredLayout.h"
#include "controls/toolbars/ToolbarLayout.h"

using namespace dockkit;

namespace {
BarPlace Bar(int id, int row, int pos, int length, int thickness = 22, bool fullSize = false) {
    BarPlace b;
    b.id = id;
    b.row = row;
    b.pos = pos;
    b.length = length;
    b.thickness = thickness;
    b.fullSize = fullSize;
    return b;
}
const BarPlace& ById(const std::vector<BarPlace>& bars, int id) {
    for (const BarPlace& b : bars)
        if (b.id == id) return b;
    throw std::runtime_error("no bar");
}

// Eight 23 x 22 buttons in groups of three, three and two.
std::vector<ToolbarItem> Standard() {
    std::vector<ToolbarItem> v;
    auto button = [&] { v.push_back({23, 22}); };
    auto sep = [&] {
        ToolbarItem s;
        s.separator = true;
        v.push_back(s);
    };
    button(), button(), button(), sep(), button(), button(), button(), sep(), button(), button();
    return v;
}
}  // namespace

TEST(DockArrange, RowsCompactPackAndGrowToTheirThickestBar) {
    // Three bars in rows 0, 3 and 5 end in rows 0, 1 and 2; a row is its
    // thickest bar (at least 8) plus 4 across.
    std::vector<BarPlace> bars{Bar(0, 5, 0, 50, 30), Bar(1, 0, 0, 50, 4), Bar(2, 3, 0, 50, 22)};
    Arrangement a = ArrangeBars(bars, false, 400, false);
    EXPECT_EQ(ById(bars, 1).row, 0);
    EXPECT_EQ(ById(bars, 2).row, 1);
    EXPECT_EQ(ById(bars, 0).row, 2);
    EXPECT_EQ(a.rowThicknesses, (std::vector<int>{8, 22, 30}));
    EXPECT_EQ(a.across, 12 + 26 + 34);
    EXPECT_EQ(ById(bars, 2).bounds, Bounds(0, 12, 50, 26));
    EXPECT_EQ(ById(bars, 0).bounds, Bounds(0, 38, 50, 34));

    // Two bars in one row at 0 and 10, the first 100 long: the second ends at 100.
    bars = {Bar(0, 0, 0, 100), Bar(1, 0, 10, 60)};
    ArrangeBars(bars, false, 400, false);
    EXPECT_EQ(ById(bars, 1).pos, 100);
    EXPECT_EQ(ById(bars, 1).bounds, Bounds(100, 0, 60, 26));

    // On a vertical dock rows run across x and positions along y.
    bars = {Bar(0, 0, 5, 100, 40), Bar(1, 1, 0, 30)};
    a = ArrangeBars(bars, true, 300, false);
    EXPECT_EQ(ById(bars, 0).bounds, Bounds(0, 5, 44, 100));
    EXPECT_EQ(ById(bars, 1).bounds, Bounds(44, 0, 26, 30));
    EXPECT_EQ(a.across, 70);
}

TEST(DockArrange, AnOverflowingRowMovesBackAsAWholeButNeverWrapsOrShrinks) {
    // The last bar would end 30 beyond the dock: every bar of the row moves back 30.
    std::vector<BarPlace> bars{Bar(0, 0, 50, 100), Bar(1, 0, 200, 130), Bar(2, 1, 0, 40)};
    ArrangeBars(bars, false, 300, false);
    EXPECT_EQ(ById(bars, 0).pos, 20);
    EXPECT_EQ(ById(bars, 1).pos, 170);
    EXPECT_EQ(ById(bars, 2).pos, 0) << "another row is not touched";
    // None goes below 0 or over its predecessor; a row longer than the dock overflows at the far end.
    bars = {Bar(0, 0, 10, 200), Bar(1, 0, 250, 200)};
    ArrangeBars(bars, false, 300, false);
    EXPECT_EQ(ById(bars, 0).pos, 0);
    EXPECT_EQ(ById(bars, 1).pos, 200);
    EXPECT_EQ(ById(bars, 1).bounds.Right, 400);
    EXPECT_EQ(ById(bars, 1).row, 0);
}

TEST(DockArrange, AFullSizeBarKeepsItsRowAloneAndSpansTheDock) {
    std::vector<BarPlace> bars{Bar(0, 0, 0, 50), Bar(1, 0, 60, 80, 22, true), Bar(2, 0, 200, 50),
                               Bar(3, 1, 0, 40)};
    ArrangeBars(bars, false, 500, false);
    EXPECT_EQ(ById(bars, 1).row, 0);
    EXPECT_EQ(ById(bars, 1).pos, 0);
    EXPECT_EQ(ById(bars, 1).bounds, Bounds(0, 0, 500, 26));
    EXPECT_EQ(ById(bars, 0).row, 1);
    EXPECT_EQ(ById(bars, 2).row, 1);
    EXPECT_EQ(ById(bars, 3).row, 2) << "every later row moves down one";
    EXPECT_EQ(ById(bars, 2).pos, 200);
}

TEST(DockArrange, LimitToOneRowPutsEveryBarInRowZeroInPositionOrder) {
    std::vector<BarPlace> bars{Bar(0, 2, 10, 50), Bar(1, 0, 80, 50), Bar(2, 1, 0, 50)};
    ArrangeBars(bars, false, 500, true);
    for (const BarPlace& b : bars) EXPECT_EQ(b.row, 0);
    EXPECT_EQ(ById(bars, 2).pos, 0);
    EXPECT_EQ(ById(bars, 0).pos, 50);
    EXPECT_EQ(ById(bars, 1).pos, 100);
}

TEST(DockArrange, NoStoredNumberCanBreakTheArrangement) {
    // Negative rows keep their order before the others; positions near the
    // ends of int neither overflow nor lose the order.
    std::vector<BarPlace> bars{Bar(0, -7, 0, 50), Bar(1, 1000000, 0, 50), Bar(2, 0, 2147483600, 60),
                               Bar(3, 0, -2147483600, 40)};
    Arrangement a = ArrangeBars(bars, false, 300, false);
    EXPECT_EQ(ById(bars, 0).row, 0);
    EXPECT_EQ(ById(bars, 3).row, 1);
    EXPECT_EQ(ById(bars, 2).row, 1);
    EXPECT_EQ(ById(bars, 1).row, 2);
    EXPECT_EQ(a.rowThicknesses.size(), 3u);
    EXPECT_EQ(ById(bars, 3).pos, 0);
    EXPECT_EQ(ById(bars, 2).pos, 240) << "pushed back to end at the dock's end";
}

TEST(DockArrange, RowAtPointBandsAroundEveryRowBoundary) {
    // Two rows of thickness 22 (26 pixels each).
    struct {
        int from, to, row;
        bool before;
    } cases[] = {{0, 5, 0, true}, {6, 21, 0, false}, {22, 31, 1, true},
                 {32, 47, 1, false}, {48, 57, 2, true}, {58, 400, 2, false}};
    for (auto& c : cases)
        for (int across = c.from; across <= c.to; ++across) {
            bool before = false;
            EXPECT_EQ(RowAtPoint(across, {22, 22}, 1, before), c.row) << across;
            EXPECT_EQ(before, c.before) << across;
        }
    bool before = false;
    EXPECT_EQ(RowAtPoint(3, {}, -1, before), 0) << "an empty dock";
    EXPECT_TRUE(before);
}

TEST(ToolbarLayout, StandardToolbarDockedAndFloating) {
    ToolbarLayout docked = LayoutToolbar(Standard(), boHorizontal, true, 0);
    EXPECT_EQ(docked.clientSize, (TSize{196, 22}));
    EXPECT_EQ(docked.bounds[3], Bounds(69, 0, 6, 22)) << "the first separator";
    EXPECT_EQ(docked.bounds[9], Bounds(173, 0, 23, 22));

    ToolbarLayout floating = LayoutToolbar(Standard(), boFloating, false, 0);
    EXPECT_EQ(floating.clientSize, (TSize{204, 25}));
    EXPECT_EQ(floating.bounds[0], Bounds(4, 2, 23, 22));
    EXPECT_TRUE(floating.lines.empty());

    // In a column: buttons down, separators across the column.
    ToolbarLayout column = LayoutToolbar(Standard(), boVertical, true, 0);
    EXPECT_EQ(column.clientSize, (TSize{23, 188}));
    EXPECT_EQ(column.bounds[3], Bounds(0, 66, 23, 6));
    // Centred across within the dock row's thickness.
    ToolbarLayout tall = LayoutToolbar(Standard(), boHorizontal, true, 0, 30);
    EXPECT_EQ(tall.bounds[0], Bounds(0, 4, 23, 22));
    EXPECT_EQ(tall.bounds[3], Bounds(69, 0, 6, 30));
}

TEST(ToolbarLayout, FloatingRowsWrapAtGroupsWithALineBetween) {
    ToolbarLayout l = LayoutToolbar(Standard(), boFloating, false, 100);
    // Groups that do not fit move 22 + 6 lower; the separator ending the row above gets no width.
    EXPECT_EQ(l.bounds[4], Bounds(4, 30, 23, 22));
    EXPECT_EQ(l.bounds[8], Bounds(4, 58, 23, 22));
    EXPECT_EQ(l.bounds[3].Width(), 0);
    EXPECT_EQ(l.bounds[7].Width(), 0);
    EXPECT_EQ(l.lines, (std::vector<SeparatorLine>{{30, false}, {58, false}}));
    EXPECT_EQ(l.clientSize, (TSize{77, 81}));

    // One group wider than the limit breaks between controls, 22 lower, without a line.
    std::vector<ToolbarItem> wide(6, ToolbarItem{23, 22});
    l = LayoutToolbar(wide, boFloating, false, 80);
    EXPECT_EQ(l.bounds[3], Bounds(4, 24, 23, 22));
    EXPECT_TRUE(l.lines.empty());
    // A limit below the widest control + 8 is raised to it.
    std::vector<ToolbarItem> one{ToolbarItem{77, 22}, ToolbarItem{77, 22}};
    l = LayoutToolbar(one, boFloating, false, 20);
    EXPECT_EQ(l.bounds[1], Bounds(4, 24, 77, 22));
    EXPECT_EQ(l.clientSize.cx, 85);
}

TEST(ToolbarLayout, AnEmptyToolbarMeasuresEightEachWay) {
    EXPECT_EQ(ToolbarThickness({}, boHorizontal), 8);
    EXPECT_EQ(LayoutToolbar({}, boHorizontal, true, 0).clientSize, (TSize{8, 8}));
    EXPECT_EQ(LayoutToolbar({}, boFloating, false, 0).clientSize, (TSize{16, 11}));
}

TEST(ToolbarResize, CandidatesSnapAndJumpToLayoutsThatFit) {
    FloatingFrame frame;  // 4 around, 15 caption
    TSize one = frame.Window(LayoutToolbar(Standard(), boFloating, false, 0).clientSize);
    EXPECT_EQ(one, (TSize{212, 48}));
    ToolbarResize s = BeginToolbarResize(twRight, Standard(), 0, one, frame);
    ASSERT_GE(s.sizes.size(), 3u);
    EXPECT_EQ(s.sizes.front(), one) << "widest first for a side edge";
    for (std::size_t i = 1; i < s.sizes.size(); ++i) EXPECT_LT(s.sizes[i].cx, s.sizes[i - 1].cx);
    // The snap distance is 12, or less when a neighbouring size is closer.
    EXPECT_EQ(s.snapDistance, 12);

    TRect start = Bounds(100, 100, one.cx, one.cy);
    // A few pixels in: unchanged.
    TRect r = start;
    r.Right -= 8;
    TrackToolbarResize(s, r, start, frame);
    EXPECT_EQ(r, start);
    EXPECT_FALSE(s.changed);
    EXPECT_EQ(s.newFloatRightX, 0);
    // Further in: the next narrower layout that really fits (three groups in
    // two rows: 127 + 8 wide), the left edge kept.
    r = start;
    r.Right -= 30;
    TrackToolbarResize(s, r, start, frame);
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(r.Left, start.Left);
    EXPECT_EQ(r.Top, start.Top);
    TSize chosen{r.Width(), r.Height()};
    EXPECT_LE(chosen.cx, start.Width() - 30);
    EXPECT_EQ(s.newFloatRightX, chosen.cx - 8);
    ToolbarLayout check = LayoutToolbar(Standard(), boFloating, false, s.newFloatRightX);
    EXPECT_EQ(frame.Window(check.clientSize), chosen) << "the size chosen is the layout's own";
    // Back out beyond the widest: the one-row layout again.
    r = start;
    r.Right += 200;
    TrackToolbarResize(s, r, start, frame);
    EXPECT_EQ(r, start);
    EXPECT_EQ(s.newFloatRightX, 0);

    // The left edge keeps the right edge where it was; the bottom edge works on heights.
    ToolbarResize left = BeginToolbarResize(twLeft, Standard(), 0, one, frame);
    r = start;
    r.Left += 100;
    TrackToolbarResize(left, r, start, frame);
    EXPECT_EQ(r.Right, start.Right);
    EXPECT_EQ(r.Bottom, start.Bottom);
    ToolbarResize down = BeginToolbarResize(twBottom, Standard(), 0, one, frame);
    for (std::size_t i = 1; i < down.sizes.size(); ++i) EXPECT_LT(down.sizes[i].cy, down.sizes[i - 1].cy);
    r = start;
    r.Bottom += 40;
    TrackToolbarResize(down, r, start, frame);
    EXPECT_GT(r.Height(), start.Height());
    EXPECT_GT(down.newFloatRightX, 0);
}

TEST(DragTarget, OutlineKeepsTheGrabPointAndZeroExtentsDoNotDivide) {
    Grab g{{10, 5}, {208, 25}};
    EXPECT_EQ(OutlineAt({300, 200}, {209, 26}, g), Bounds(290, 195, 209, 26));
    // Another size: the grab point keeps its relative place (rounded).
    EXPECT_EQ(OutlineAt({300, 200}, {105, 51}, g), Bounds(300 - 5, 200 - 10, 105, 51));
    // A window of one pixel has extent 0: no division, the outline still lands.
    Grab none{{0, 0}, {0, 0}};
    TRect o = OutlineAt({50, 60}, {40, 30}, none);
    EXPECT_EQ(o.Width(), 40);
    EXPECT_EQ(MulDiv(7, 3, 0), -1);
    EXPECT_EQ(MulDiv(5, 3, 2), 8) << "rounds halves away from zero";
    EXPECT_EQ(MulDiv(-5, 3, 2), -8);
}

TEST(DragTarget, DocksCatchTheCursorNearThem) {
    TRect top = Bounds(0, 0, 400, 30);
    Grab g{{10, 5}, {208, 25}};
    auto catches = [&](TPoint p, TRect dock, bool vertical = false) {
        return DockCatches(dock, vertical, p, g, OutlineAt(p, {209, 26}, g));
    };
    EXPECT_TRUE(catches({100, 10}, top));
    EXPECT_TRUE(catches({100, 33}, top)) << "b = 4 pixels below";
    EXPECT_FALSE(catches({100, 34}, top));
    EXPECT_FALSE(catches({100, 40}, top));
    // A dock without thickness still catches along its line.
    TRect empty = Bounds(0, 300, 400, 0);
    EXPECT_TRUE(catches({100, 300}, empty));
    EXPECT_FALSE(catches({100, 330}, empty));
    // A vertical dock needs the cursor within its height.
    TRect left = Bounds(0, 30, 30, 200);
    EXPECT_TRUE(catches({10, 100}, left, true));
    EXPECT_FALSE(catches({10, 25}, left, true));
}

TEST(DragTarget, FloatingOutlinesStayReachableAndWindowsOnScreen) {
    TRect wa{0, 0, 800, 600};
    // Wholly below the work area (less frame + 4): moved up to touch it.
    TRect o = KeepReachable(Bounds(100, 700, 200, 50), wa, 4, 15);
    EXPECT_EQ(o.Top, 592);
    // Above: the top never climbs more than frame + caption - 8 above the area.
    o = KeepReachable(Bounds(100, -40, 200, 50), wa, 4, 15);
    EXPECT_EQ(o.Top, -7);
    o = KeepReachable(Bounds(-300, 100, 200, 50), wa, 4, 15);
    EXPECT_EQ(o.Right, 8);

    EXPECT_EQ(KeepOnScreen(Bounds(700, 550, 200, 100), wa, false), Bounds(600, 500, 200, 100));
    EXPECT_EQ(KeepOnScreen(Bounds(700, 550, 200, 100), wa, true), Bounds(700, 550, 200, 100))
        << "partly on screen stays";
    EXPECT_EQ(KeepOnScreen(Bounds(5000, -5000, 200, 100), wa, true), Bounds(600, 0, 200, 100));
    EXPECT_EQ(KeepOnScreen(Bounds(-10, -10, 1000, 700), wa, false), Bounds(0, 0, 1000, 700))
        << "the top-left wins on a window larger than the area";
}

TEST(DragTarget, FloatingFrameHitTest) {
    FloatingHitInfo info;
    info.window = {212, 48};
    info.cornerSizing = false;
    EXPECT_EQ(FloatingHitTest({50, 8}, info), htClient) << "caption";
    EXPECT_EQ(FloatingHitTest({200, 8}, info), htClose);
    EXPECT_EQ(FloatingHitTest({50, 1}, info), htTop);
    EXPECT_EQ(FloatingHitTest({50, 43}, info), htBottom) << "the bottom band is a pixel wider";
    EXPECT_EQ(FloatingHitTest({2, 30}, info), htLeft);
    EXPECT_EQ(FloatingHitTest({207, 30}, info), htRight);
    EXPECT_EQ(FloatingHitTest({50, 30}, info), htClient);
    info.closeButton = false;
    EXPECT_EQ(FloatingHitTest({200, 8}, info), htClient);
    info.cornerSizing = true;
    EXPECT_EQ(FloatingHitTest({2, 44}, info), htBottomLeft);
    EXPECT_EQ(ResizedRect(Bounds(0, 0, 100, 50), htLeft, {95, 0}, {20, 20}), Rect(80, 0, 100, 50))
        << "the minimum size pushes the dragged edge back";
}

TEST(StoredLayout, ValuesOutOfRangeCountAsNotStored) {
    std::map<std::string, int> ints{{"Rev", 2}, {"Visible", 0}, {"DockRow", -3}, {"DockPos", 99999999},
                                    {"FloatLeft", 120}, {"FloatTop", -40000}};
    LayoutReader r{[&](const std::string&, const std::string& i, int def) {
                       auto it = ints.find(i);
                       return it == ints.end() ? def : it->second;
                   },
                   [](const std::string&, const std::string&, const std::string&) { return std::string("+"); }};
    StoredPlace p;
    p.row = 4;
    p.pos = 17;
    ASSERT_TRUE(ReadPlaceHead(r, "Bar", p));
    EXPECT_FALSE(p.visible);
    EXPECT_EQ(p.dockedTo, "+");
    ReadPlacePosition(r, "Bar", p, true);
    EXPECT_EQ(p.row, 4);
    EXPECT_EQ(p.pos, 17);
    EXPECT_EQ(p.floatLeft, 120);
    EXPECT_EQ(p.floatTop, 0) << "a floating window's default";
    ints["Rev"] = 1;
    EXPECT_FALSE(ReadPlaceHead(r, "Bar", p));
}
