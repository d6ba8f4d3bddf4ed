#pragma once
// TDrawGrid: a grid of equal cells that its owner paints (OnDrawCell), with one
// focused cell that the arrow keys and a press move. Only what the editors ask
// of it: no fixed rows or columns, no scroll bars, one line width between the
// cells, a sunken border.
#include <functional>
#include <vector>

#include "platform/forms/Controls.h"

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;
using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;

class TDrawGrid : public TCustomControl {
public:
    explicit TDrawGrid(TComponent* owner);

    int ColCount() const { return colCount_; }
    void SetColCount(int n);
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetRowCount(int n);  // new rows take the default height
    int DefaultColWidth() const { return colWidth_; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(int h);  // every row
    int RowHeights(int row) const;
    void SetRowHeights(int row, int h);
    // Lines between the cells (and after the last), in clSilver; 0 for none.
    int GridLineWidth() const { return lineWidth_; }
    void SetGridLineWidth(int w);

    // The focused cell.
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCol(int c);
    void SetRow(int r);

    // A cell in client coordinates; an empty rectangle for a cell that does not exist.
    TRect CellRect(int col, int row) const;
    // The cell at a client point; col and row -1 when the point is on no cell.
    void MouseToCell(int x, int y, int& col, int& row) const;
    void InvalidateCell(int col, int row);

    // After the cell is filled with the grid's Color; the grid draws the focus
    // frame afterwards.
    TDrawCellEvent OnDrawCell;

protected:
    void Paint() override;
    TRect NonClientMargins() const override { return {2, 2, 2, 2}; }
    void PaintNonClient(TCanvas& c) override;
    // Focuses the pressed cell, then OnMouseDown.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // OnKeyDown first; the arrow keys it leaves move the focused cell.
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;

private:
    int RowTop(int row) const;

    int colCount_ = 5;
    int colWidth_ = 64;
    int rowHeight_ = 24;
    std::vector<int> rowHeights_ = std::vector<int>(5, 24);
    int lineWidth_ = 1;
    int col_ = 0, row_ = 0;
};
