/*
 * Checks how a draw grid lays out its cells, finds the cell under a point, moves its focused cell
 * and has its owner paint. The tests share one fixture, an 8 by 8 grid of 16 pixel cells on an
 * active form, so the numbers in them follow from a step of 17 pixels: a cell and its line. Input
 * goes in as simulated mouse and key events, and painting is checked on a picture of the client
 * area.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/forms/Grids.h"
#include "tests/platform/forms/TestWindows.h"

namespace {

// The grid is 140 wide and high, which leaves 136 inside a border of 2 on either side: exactly 8 *
// (16 + 1). The destructor deletes only the form, which was given to the grid as its owner.
struct GridOnForm {
    GridOnForm() : form(testwin::MakeActiveForm()), grid(new TDrawGrid(form)) {
        grid->SetParent(form);
        grid->SetBounds(22, 34, 140, 140);
        grid->SetColCount(8);
        grid->SetRowCount(8);
        grid->SetDefaultColWidth(16);
        grid->SetDefaultRowHeight(16);
    }
    ~GridOnForm() { delete form; }
    TForm* form;
    TDrawGrid* grid;
};

TEST(DrawGrid, PlacesCellsOneLineApartInsideItsBorder) {
    GridOnForm g;
    EXPECT_EQ(g.grid->ClientWidth(), 136) << "eight cells of 16 and eight lines";
    // Column 2 starts at 2 * 17 = 34 and row 7 at 7 * 17 = 119. The line is not part of the cell,
    // so the size stays 16.
    const TRect r = g.grid->CellRect(2, 7);
    EXPECT_EQ(r.Left, 34);
    EXPECT_EQ(r.Top, 119);
    EXPECT_EQ(r.Width(), 16);
    EXPECT_EQ(r.Height(), 16);
    EXPECT_EQ(g.grid->CellRect(8, 0).Width(), 0) << "no such cell";

    struct Point {
        int x, y, col, row;
    };
    // A line belongs to the cell before it: 16 is still cell 0 and 17 is cell 1. 135 is the last
    // pixel of cell 7, and 136 is outside. A point outside in one direction gives -1 for both
    // column and row.
    for (const Point& p : {Point{0, 0, 0, 0}, Point{16, 16, 0, 0}, Point{17, 17, 1, 1}, Point{135, 135, 7, 7},
                           Point{136, 5, -1, -1}, Point{-1, 5, -1, -1}, Point{5, 140, -1, -1}}) {
        int col, row;
        g.grid->MouseToCell(p.x, p.y, col, row);
        EXPECT_EQ(col, p.col) << p.x << "," << p.y;
        EXPECT_EQ(row, p.row) << p.x << "," << p.y;
    }
    g.grid->SetRowHeights(1, 30);
    // Row 0 takes 16 + 1 = 17 and row 1 now takes 30 + 1 = 31, so row 2 starts at 48.
    EXPECT_EQ(g.grid->CellRect(0, 2).Top, 17 + 31);
}

TEST(DrawGrid, APressFocusesItsCellBeforeTheOwnerHearsOfIt) {
    GridOnForm g;
    std::vector<int> seen;
    g.grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        seen.push_back(g.grid->Col());
        seen.push_back(g.grid->Row());
    };
    // The point is 4 pixels into column 3 and row 7. The right button is used, so focusing a cell
    // is not left to the left one.
    g.grid->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 3 * 17 + 4, 7 * 17 + 4);
    g.grid->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 3 * 17 + 4, 7 * 17 + 4);
    EXPECT_EQ(seen, (std::vector<int>{3, 7}));
    EXPECT_TRUE(g.grid->Focused());
}

TEST(DrawGrid, TheArrowsMoveTheFocusedCellThatOnKeyDownLeaves) {
    GridOnForm g;
    g.grid->SetFocus();
    std::vector<std::uint16_t> keys;
    g.grid->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        keys.push_back(key);
        // Setting the key to 0 keeps it from the grid, so Up is recorded but does not move the
        // cell.
        if (key == VK_UP) key = 0;  // taken by the owner
    };
    testwin::SendKey(g.grid, Qt::Key_Right);
    testwin::SendKey(g.grid, Qt::Key_Down);
    testwin::SendKey(g.grid, Qt::Key_Down);
    testwin::SendKey(g.grid, Qt::Key_Up);
    testwin::SendKey(g.grid, Qt::Key_Space);
    // Right gives column 1 and two Downs give row 2; the Up that was taken and the Space change
    // neither.
    EXPECT_EQ(g.grid->Col(), 1);
    EXPECT_EQ(g.grid->Row(), 2);
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{VK_RIGHT, VK_DOWN, VK_DOWN, VK_UP, VK_SPACE}));
    testwin::SendKey(g.grid, Qt::Key_Left);
    testwin::SendKey(g.grid, Qt::Key_Left);
    // From column 1 the first Left reaches 0, and the second has nowhere to go and leaves both the
    // cell and the focus alone.
    EXPECT_EQ(g.grid->Col(), 0) << "the focus stays on the grid";
}

TEST(DrawGrid, TheOwnerPaintsEveryCell) {
    GridOnForm g;
    g.grid->SetCol(2);
    g.grid->SetRow(5);
    int cells = 0, focused = 0;
    g.grid->OnDrawCell = [&](TObject*, int col, int row, const TRect& r, TGridDrawState state) {
        ++cells;
        if (state & gdFocused) {
            ++focused;
            EXPECT_EQ(col, 2);
            EXPECT_EQ(row, 5);
        }
        if ((col + row) % 2) {
            TCanvas& c = g.grid->Canvas();
            c.Brush().SetColor(clBlack);
            c.FillRect(r);
        }
    };
    const QImage img = testwin::ClientPicture(*g.grid);
    EXPECT_EQ(cells, 64);
    EXPECT_EQ(focused, 1);
    // x = 25 lies in cell 1,0, whose odd sum is painted black. 8,8 is in cell 0,0, which the
    // handler leaves in the window colour, and x = 16 is the line between the two.
    EXPECT_EQ(testwin::Pixel(img, 17 + 8, 8), testwin::Px(clBlack));
    EXPECT_EQ(testwin::Pixel(img, 8, 8), testwin::Px(clWindow));
    EXPECT_EQ(testwin::Pixel(img, 16, 8), testwin::Px(clSilver)) << "a grid line";
}

}  // namespace
