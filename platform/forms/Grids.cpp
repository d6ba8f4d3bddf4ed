/*
 * Keeps a grid of equally wide columns and rows of their own height, paints it and moves one
 * focused cell. The number of rows is the size of rowHeights_, while the columns are just a count
 * and one width. CellRect turns a cell into pixels for Paint, and MouseToCell goes the other way
 * for MouseDown. Mouse and keys both end in SetCol and SetRow, which ignore a cell outside the
 * grid, so col_ and row_ stay valid.
 */
#include "platform/forms/Grids.h"

#include <QPainter>
#include <algorithm>

#include "platform/forms/ExtCtrls.h"

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
}

void TDrawGrid::SetColCount(int n) {
    colCount_ = std::max(1, n);
    // The focused cell moves in when its column goes: with column 4 focused, shrinking from 5
    // columns to 3 leaves column 2 focused.
    col_ = std::min(col_, colCount_ - 1);
    Invalidate();
}

void TDrawGrid::SetRowCount(int n) {
    // Rows that remain keep the heights they were given. At least one row stays, so row_ has a
    // valid value.
    rowHeights_.resize(size_t(std::max(1, n)), rowHeight_);
    row_ = std::min(row_, RowCount() - 1);
    Invalidate();
}

void TDrawGrid::SetDefaultColWidth(int w) {
    colWidth_ = std::max(0, w);
    Invalidate();
}

void TDrawGrid::SetDefaultRowHeight(int h) {
    rowHeight_ = std::max(0, h);
    // This also overwrites heights set one by one with SetRowHeights, so call that afterwards.
    std::fill(rowHeights_.begin(), rowHeights_.end(), rowHeight_);
    Invalidate();
}

int TDrawGrid::RowHeights(int row) const {
    return row >= 0 && row < RowCount() ? rowHeights_[size_t(row)] : 0;
}

void TDrawGrid::SetRowHeights(int row, int h) {
    if (row < 0 || row >= RowCount()) return;
    rowHeights_[size_t(row)] = std::max(0, h);
    Invalidate();
}

void TDrawGrid::SetGridLineWidth(int w) {
    lineWidth_ = std::max(0, w);
    Invalidate();
}

void TDrawGrid::SetCol(int c) {
    if (c < 0 || c >= colCount_ || c == col_) return;
    col_ = c;
    Invalidate();
}

void TDrawGrid::SetRow(int r) {
    if (r < 0 || r >= RowCount() || r == row_) return;
    row_ = r;
    Invalidate();
}

int TDrawGrid::RowTop(int row) const {
    int top = 0;
    for (int r = 0; r < row; ++r) top += rowHeights_[size_t(r)] + lineWidth_;
    return top;
}

TRect TDrawGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) return {};
    const int left = col * (colWidth_ + lineWidth_);
    const int top = RowTop(row);
    return {left, top, left + colWidth_, top + rowHeights_[size_t(row)]};
}

void TDrawGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = row = -1;
    if (x < 0 || y < 0) return;
    // The line after a cell counts as part of it: at the default sizes x = 64 is still column 0
    // and x = 65 is column 1. The rows below follow the same rule.
    const int c = x / (colWidth_ + lineWidth_);
    if (c >= colCount_) return;
    int top = 0;
    for (int r = 0; r < RowCount(); ++r) {
        const int bottom = top + rowHeights_[size_t(r)] + lineWidth_;
        if (y < bottom) {
            col = c;
            row = r;
            return;
        }
        top = bottom;
    }
}

void TDrawGrid::InvalidateCell(int, int) { Invalidate(); }

void TDrawGrid::Paint() {
    TCanvas& c = Canvas();
    if (lineWidth_ > 0) {
        // The lines are not drawn one by one: the whole area turns silver and the cells are filled
        // over it, which leaves the gaps showing.
        c.Brush().SetColor(clSilver);
        c.FillRect(ClientRect());
    }
    for (int row = 0; row < RowCount(); ++row) {
        for (int col = 0; col < colCount_; ++col) {
            const TRect r = CellRect(col, row);
            const bool focused = col == col_ && row == row_;
            // Set again for each cell, because OnDrawCell may leave another brush colour behind.
            c.Brush().SetColor(Color());
            c.FillRect(r);
            if (OnDrawCell) OnDrawCell(this, col, row, r, focused ? gdFocused | gdSelected : 0u);
            if (focused && Focused()) {
                if (QPainter* p = c.Painter()) {
                    p->save();
                    p->setBrush(Qt::NoBrush);
                    p->setPen(QPen(Qt::gray, 1, Qt::DotLine));
                    // A one-pixel pen covers one pixel more than the size given, so 1 is taken off
                    // to keep the frame inside the cell.
                    p->drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
                    p->restore();
                }
            }
        }
    }
}

void TDrawGrid::PaintNonClient(TCanvas& c) { plat::PaintClientEdge(c, Width(), Height()); }

void TDrawGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    int col, row;
    MouseToCell(x, y, col, row);
    // MouseToCell sets both values or leaves both at -1, so testing the column is enough. The cell
    // moves before the inherited call, so a handler run from there already sees the new one.
    if (col >= 0) {
        SetCol(col);
        SetRow(row);
    }
    if (CanFocus()) SetFocus();
    TCustomControl::MouseDown(button, shift, x, y);
}

void TDrawGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
    // A handler that sets key to 0 here stops the grid from moving, as the switch then falls to
    // its default.
    TCustomControl::KeyDown(key, shift);
    switch (key) {
        // At an edge the new index is out of range and SetCol or SetRow drops it. The focus does
        // not wrap, but the key still counts as used.
        case VK_LEFT: SetCol(col_ - 1); break;
        case VK_RIGHT: SetCol(col_ + 1); break;
        case VK_UP: SetRow(row_ - 1); break;
        case VK_DOWN: SetRow(row_ + 1); break;
        case VK_HOME: SetCol(0); break;
        case VK_END: SetCol(colCount_ - 1); break;
        default: return;
    }
    key = 0;
}

void TDrawGrid::DoEnter() {
    // The dotted frame depends on Focused(), so gaining or losing the focus needs a repaint.
    Invalidate();
    TCustomControl::DoEnter();
}

void TDrawGrid::DoExit() {
    Invalidate();
    TCustomControl::DoExit();
}
