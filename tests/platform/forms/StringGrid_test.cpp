// The string grid: cells, the cell under a point, the selection that
// OnSelectCell may refuse, the keys, and the vertical scroll bar.
#include <gtest/gtest.h>

#include "platform/forms/StringGrid.h"
#include "tests/platform/forms/TestWindows.h"

namespace {

// The columns are 55, 55 and 68 pixels wide with a one-pixel line between them, so they start at
// 0, 56 and 112 and end at 180, inside a grid 201 wide. A row of 15 and its line take 16 pixels,
// and the positions in the tests are multiples of that. The form owns the grid, so deleting the
// form frees both.
struct GridTest : ::testing::Test {
    void SetUp() override {
        form = testwin::MakeActiveForm();
        grid = new TStringGrid(form);
        grid->SetParent(form);
        grid->SetBounds(10, 10, 201, 170);
        grid->SetColCount(3);
        grid->SetColWidths(0, 55);
        grid->SetColWidths(1, 55);
        grid->SetColWidths(2, 68);
        grid->SetDefaultRowHeight(15);
    }
    void TearDown() override { delete form; }
    TForm* form = nullptr;
    TStringGrid* grid = nullptr;
};

}  // namespace

TEST_F(GridTest, CellsAndPoints) {
    grid->SetRowCount(4);
    grid->SetCells(2, 3, "dB");
    grid->SetCells(3, 0, "none");  // no such column
    grid->SetCells(0, 4, "none");  // no such row
    EXPECT_EQ(grid->Cells(2, 3), "dB");
    EXPECT_EQ(grid->Cells(0, 0), "");
    EXPECT_EQ(grid->Cells(3, 0), "");
    EXPECT_EQ(grid->Cells(-1, 0), "");
    grid->SetRowCount(3);
    EXPECT_EQ(grid->Cells(2, 3), "") << "the row went with its cells";

    // Columns of their own widths with a line between; rows of 15 + 1.
    EXPECT_EQ(grid->CellRect(1, 2).Left, 56);
    EXPECT_EQ(grid->CellRect(1, 2).Top, 32);
    EXPECT_EQ(grid->CellRect(2, 0).Right, 56 + 56 + 68);
    // The line after a cell counts as part of it: 55 and 15 still give cell 0, while 56 and 16
    // begin cell 1. The last two points miss, 182 lying past the end of the columns at 180 and 48
    // past three rows of 16. A miss sets both indexes to -1, even where the other coordinate is in
    // range.
    struct {
        int x, y, col, row;
    } points[] = {{0, 0, 0, 0}, {55, 15, 0, 0}, {56, 16, 1, 1}, {179, 40, 2, 2}, {182, 5, -1, -1}, {5, 48, -1, -1}};
    for (auto p : points) {
        int col, row;
        grid->MouseToCell(p.x, p.y, col, row);
        EXPECT_EQ(col, p.col) << p.x << "," << p.y;
        EXPECT_EQ(row, p.row) << p.x << "," << p.y;
    }
}

TEST_F(GridTest, SelectionAsksFirst) {
    grid->SetRowCount(3);
    std::vector<int> asked;
    bool allow = true;
    grid->OnSelectCell = [&](TObject*, int, int row, bool& can) {
        asked.push_back(row);
        can = allow;
    };
    TRect r = grid->CellRect(1, 2);
    grid->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, r.Left + 2, r.Top + 2);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    allow = false;
    grid->SetRow(0);
    EXPECT_EQ(grid->Row(), 2) << "refused";
    allow = true;
    testwin::SendKey(grid, Qt::Key_Up);
    EXPECT_EQ(grid->Row(), 1);
    testwin::SendKey(grid, Qt::Key_End);
    EXPECT_EQ(grid->Row(), 2);
    testwin::SendKey(grid, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2) << "held at the last row";
    // The press, the refused SetRow(0), Up, End and Down asked once each. Rows set from code are
    // therefore asked about too, and Down at the last row asks again about row 2.
    EXPECT_EQ(asked, (std::vector<int>{2, 0, 1, 2, 2}));
    // A right press selects nothing.
    r = grid->CellRect(0, 0);
    grid->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, r.Left + 2, r.Top + 2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, ScrollBarWhenTheRowsDoNotFit) {
    grid->SetRowCount(10);
    EXPECT_FALSE(grid->IsScrollBarVisible()) << "ten rows fit in 166 pixels";
    grid->SetRowCount(20);
    EXPECT_TRUE(grid->IsScrollBarVisible());
    EXPECT_EQ(grid->VisibleRowCount(), 10);
    // Ten rows show, so the least scroll that brings in row 15 puts 15 - 10 + 1 = 6 on top. The
    // last page of 20 rows starts at 20 - 10 = 10, where SetTopRow(100) stops.
    grid->SetRow(15);
    EXPECT_EQ(grid->TopRow(), 6) << "the selected row scrolled into view at the bottom";
    EXPECT_TRUE(grid->CellRect(0, 5).IsEmpty()) << "scrolled out";
    EXPECT_EQ(grid->CellRect(0, 6).Top, 0);
    int col, row;
    grid->MouseToCell(3, 3, col, row);
    EXPECT_EQ(row, 6);
    grid->SetTopRow(100);
    EXPECT_EQ(grid->TopRow(), 10) << "no further than the last page";
    grid->SetRowCount(5);
    EXPECT_FALSE(grid->IsScrollBarVisible());
    EXPECT_EQ(grid->TopRow(), 0);
}
