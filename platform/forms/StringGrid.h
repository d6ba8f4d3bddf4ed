#pragma once
// TStringGrid: a grid of text cells in columns of their own widths and rows
// of one height, with one selected cell (or row), a vertical scroll bar that
// shows when the rows do not fit, and OnSelectCell asked before a press, a
// key or the program moves the selection. Only what the editors ask of it: no
// fixed rows or columns, no editing, no horizontal scrolling.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/ScrollBars.h"

using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

class TStringGrid : public TCustomControl {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int n);  // new columns take the default width
    int RowCount() const { return rowCount_; }
    void SetRowCount(int n);  // the cells of rows that go are dropped
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w);  // every column
    int ColWidths(int col) const;
    void SetColWidths(int col, int w);
    int DefaultRowHeight() const { return rowHeight_; }
    void SetDefaultRowHeight(int h);
    // One line between cells and after the last; 0 for none.
    int GridLineWidth() const { return lineWidth_; }
    void SetGridLineWidth(int w);
    // The whole selected row is highlighted (else only the selected cell).
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    // The bar follows the thumb while it is dragged (else when released).
    bool ThumbTracking() const { return thumbTracking_; }
    void SetThumbTracking(bool v) { thumbTracking_ = v; }

    // "" for a cell that does not exist or was never set.
    const std::string& Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);  // ignored out of range

    // The selected cell; moving it asks OnSelectCell first and scrolls it into view.
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCol(int c) { FocusCell(c, row_); }
    void SetRow(int r) { FocusCell(col_, r); }
    // The first row shown.
    int TopRow() const { return topRow_; }
    void SetTopRow(int r);
    int VisibleRowCount() const;
    bool IsScrollBarVisible() const { return vbar_->Shown(); }

    // A cell in client coordinates; an empty rectangle for one that does not
    // exist or is scrolled out of view.
    TRect CellRect(int col, int row) const;
    // The cell at a client point; col and row -1 when the point is on no cell.
    void MouseToCell(int x, int y, int& col, int& row) const;

    TSelectCellEvent OnSelectCell;

protected:
    void Paint() override;
    TRect NonClientMargins() const override;
    void PaintNonClient(TCanvas& c) override;
    void Resize() override;
    // Selects the pressed cell, then OnMouseDown.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    // OnKeyDown first; the up, down, page and home/end keys it leaves move the selection.
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void FocusCell(int col, int row);
    void OnScroll(const TScrollMessage& m);
    // Shows the bar when the rows need it and keeps the top row in range.
    void UpdateBar();
    int ColLeft(int col) const;

    std::vector<int> colWidths_ = std::vector<int>(5, 64);
    int defaultColWidth_ = 64;
    int rowCount_ = 5;
    int rowHeight_ = 24;
    int lineWidth_ = 1;
    bool rowSelect_ = false;
    bool thumbTracking_ = false;
    int col_ = 0, row_ = 0;
    int topRow_ = 0;
    std::vector<std::vector<std::string>> cells_;  // by row, then column
    std::unique_ptr<plat::WindowScrollBar> hbar_, vbar_;
    plat::WheelLines wheel_;
};
