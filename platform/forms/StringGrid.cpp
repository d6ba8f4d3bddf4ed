/*
 * Shows text cells in a scrolling list of rows and keeps one selected cell. Presses, keys and the
 * program's own moves meet in FocusCell, which limits the target, asks OnSelectCell and then
 * scrolls through SetTopRow; the scroll bar and the wheel go to SetTopRow directly and leave the
 * selection where it is. UpdateBar ties row count, row height and client height to the bar, so
 * whatever alters one of them must call it. Texts are stored apart from the row and column counts,
 * and just as far as they have been written.
 */
#include "platform/forms/StringGrid.h"

#include <QWheelEvent>

#include <algorithm>

namespace {
// Cells returns a reference, so a cell without storage needs a string that outlives the call.
const std::string kEmpty;
}

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner) {
    // A bar that never shows keeps the frame's pair complete.
    hbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Horizontal, nullptr);
    // Both bars have to exist before the grid is sized: Resize, UpdateBar and NonClientMargins use
    // vbar_ without a null check.
    vbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Vertical,
                                                    [this](const TScrollMessage& m) { OnScroll(m); });
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int n) {
    n = std::max(1, n);
    colWidths_.resize(static_cast<std::size_t>(n), defaultColWidth_);
    // The selection is pulled back inside without asking OnSelectCell: with column 4 selected,
    // SetColCount(3) leaves column 2 selected. SetRowCount treats the row the same way.
    col_ = std::min(col_, n - 1);
    Invalidate();
}

void TStringGrid::SetRowCount(int n) {
    rowCount_ = std::max(1, n);
    // Storage is cut but not grown here. Dropped rows lose their text for good, so raising the
    // count again brings them back blank, and new rows take no memory until SetCells writes to
    // them.
    if (cells_.size() > static_cast<std::size_t>(rowCount_)) cells_.resize(static_cast<std::size_t>(rowCount_));
    row_ = std::min(row_, rowCount_ - 1);
    UpdateBar();
    Invalidate();
}

void TStringGrid::SetDefaultColWidth(int w) {
    defaultColWidth_ = std::max(0, w);
    // Widths set one by one are overwritten too, so call this before SetColWidths.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    Invalidate();
}

int TStringGrid::ColWidths(int col) const {
    return col >= 0 && col < ColCount() ? colWidths_[static_cast<std::size_t>(col)] : 0;
}

void TStringGrid::SetColWidths(int col, int w) {
    if (col < 0 || col >= ColCount()) return;
    colWidths_[static_cast<std::size_t>(col)] = std::max(0, w);
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int h) {
    rowHeight_ = std::max(1, h);
    UpdateBar();
    Invalidate();
}

void TStringGrid::SetGridLineWidth(int w) {
    lineWidth_ = std::max(0, w);
    UpdateBar();
    Invalidate();
}

void TStringGrid::SetRowSelect(bool v) {
    rowSelect_ = v;
    Invalidate();
}

const std::string& TStringGrid::Cells(int col, int row) const {
    // The test is against what is stored, since rows and columns not yet written have no entry.
    // The returned reference points into that storage; a later SetCells or SetRowCount may move or
    // drop it, so copy the string to keep it.
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= cells_.size()) return kEmpty;
    const auto& r = cells_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(col) < r.size() ? r[static_cast<std::size_t>(col)] : kEmpty;
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    if (col < 0 || col >= ColCount() || row < 0 || row >= rowCount_) return;
    // Rows and columns grow just far enough: writing column 2 of row 3 first makes four row
    // entries, and the last of them holds three strings.
    if (cells_.size() <= static_cast<std::size_t>(row)) cells_.resize(static_cast<std::size_t>(row) + 1);
    auto& r = cells_[static_cast<std::size_t>(row)];
    if (r.size() <= static_cast<std::size_t>(col)) r.resize(static_cast<std::size_t>(col) + 1);
    if (r[static_cast<std::size_t>(col)] == text) return;
    r[static_cast<std::size_t>(col)] = text;
    Invalidate();
}

int TStringGrid::VisibleRowCount() const {
    const int pitch = rowHeight_ + lineWidth_;
    // The last row fits even if its grid line does not, hence the added line width. With rows of
    // 24 and a line of 1, a height of 124 gives 125 / 25 = 5 rows, and 120 gives 4 whole ones. The
    // setters keep the height at 1 or more and the line at 0 or more, so pitch cannot be zero; the
    // minimum of 1 keeps page moves from standing still.
    return std::max(1, (ClientHeight() + lineWidth_) / pitch);
}

void TStringGrid::SetTopRow(int r) {
    // The limit leaves the last page full: with 10 rows and 4 visible, the top row stops at 6.
    // Callers rely on this and pass values that are out of range.
    r = std::clamp(r, 0, std::max(0, rowCount_ - VisibleRowCount()));
    if (r == topRow_) return;
    topRow_ = r;
    UpdateBar();
    Invalidate();
}

int TStringGrid::ColLeft(int col) const {
    int x = 0;
    // Each column takes its grid line with it, so with the default sizes column 2 starts at 2 *
    // (64 + 1) = 130. The caller must keep col within the column count.
    for (int c = 0; c < col; ++c) x += colWidths_[static_cast<std::size_t>(c)] + lineWidth_;
    return x;
}

TRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < topRow_ || row >= rowCount_) return {};
    const int top = (row - topRow_) * (rowHeight_ + lineWidth_);
    if (top >= ClientHeight()) return {};
    const int left = ColLeft(col);
    // The grid lines lie outside the rectangle: with the default sizes and top row 0, column 1 of
    // row 2 is {65, 50, 129, 74}. A row cut off by the bottom edge still gets its full height.
    return {left, top, left + ColWidths(col), top + rowHeight_};
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = row = -1;
    if (x < 0 || y < 0) return;
    const int r = topRow_ + y / (rowHeight_ + lineWidth_);
    if (r >= rowCount_) return;
    for (int c = 0; c < ColCount(); ++c) {
        const int left = ColLeft(c);
        // A grid line belongs to the cell on its left or above it, so no gap between cells misses
        // a press: by default x = 64 is still column 0 and 65 is column 1. Column and row are set
        // together, so testing one for -1 is enough.
        if (x >= left && x < left + ColWidths(c) + lineWidth_) {
            col = c;
            row = r;
            return;
        }
    }
}

void TStringGrid::FocusCell(int col, int row) {
    col = std::clamp(col, 0, ColCount() - 1);
    row = std::clamp(row, 0, rowCount_ - 1);
    bool can = true;
    // The handler gets the limited cell, while Col() and Row() still give the old one. It is asked
    // even if the cell stays the same, as when Up is pressed in row 0. A refusal leaves both
    // selection and scrolling alone.
    if (OnSelectCell) OnSelectCell(this, col, row, can);
    if (!can) return;
    col_ = col;
    row_ = row;
    if (row_ < topRow_) SetTopRow(row_);
    else if (row_ >= topRow_ + VisibleRowCount()) SetTopRow(row_ - VisibleRowCount() + 1);
    Invalidate();
}

void TStringGrid::UpdateBar() {
    const int visible = VisibleRowCount();
    const bool need = rowCount_ > visible;
    // Limited here directly, because SetTopRow itself calls UpdateBar.
    topRow_ = std::clamp(topRow_, 0, std::max(0, rowCount_ - visible));
    const bool was = vbar_->Shown();
    // For 10 rows with 4 visible the range is 0 to 9 with a page of 4, so the furthest top row is
    // 6. If all rows fit, 0 to 0 with a page of 1 leaves nothing to scroll.
    vbar_->SetInfo(0, need ? rowCount_ - 1 : 0, need ? visible : 1, topRow_);
    // The margins depend on whether the bar shows, so the frame is renewed when that flips. This
    // frame, the one in NonClientMargins and the one in PaintNonClient must be built from the same
    // values, or the bar would not match the space kept for it.
    if (was != vbar_->Shown()) FrameChanged();
    plat::ScrollBarFrame{bsSingle, false, vbar_->Shown()}.Place(*hbar_, *vbar_, Width(), Height());
}

void TStringGrid::OnScroll(const TScrollMessage& m) {
    int top = topRow_;
    switch (m.ScrollCode) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= VisibleRowCount(); break;
        case SB_PAGEDOWN: top += VisibleRowCount(); break;
        case SB_THUMBTRACK:
            if (!thumbTracking_) return;
            top = m.Pos;
            break;
        case SB_THUMBPOSITION: top = m.Pos; break;
        case SB_TOP: top = 0; break;
        // One past the last row is fine, as SetTopRow brings it back to the last full page.
        case SB_BOTTOM: top = rowCount_; break;
        default: return;
    }
    SetTopRow(top);
}

TRect TStringGrid::NonClientMargins() const { return plat::ScrollBarFrame{bsSingle, false, vbar_->Shown()}.Margins(); }

void TStringGrid::PaintNonClient(TCanvas& c) {
    plat::ScrollBarFrame{bsSingle, false, vbar_->Shown()}.Paint(c, Width(), Height());
}

void TStringGrid::Resize() {
    TCustomControl::Resize();
    UpdateBar();
}

void TStringGrid::Paint() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(Color());
    c.FillRect(ClientRect());
    c.Font().Assign(Font());
    const int pitch = rowHeight_ + lineWidth_;
    // Draws a partly visible bottom row too, which VisibleRowCount leaves out. The bound matches
    // the one in CellRect, so no row drawn here gets an empty rectangle for being out of view.
    for (int row = topRow_; row < rowCount_ && (row - topRow_) * pitch < ClientHeight(); ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            const TRect r = CellRect(col, row);
            const bool selected = row == row_ && (rowSelect_ || col == col_);
            c.Brush().SetColor(selected ? clHighlight : Color());
            c.FillRect(r);
            c.Font().SetColor(selected ? clHighlightText : Font().Color());
            // A clear brush keeps the text from painting a background of its own; solid must be
            // restored for the fills that follow. TextOut gets a point but no width, so the
            // left-to-right order matters: the next column's fill covers text that runs past its
            // cell.
            c.Brush().SetStyle(bsClear);
            c.TextOut(r.Left + 2, r.Top + 2, Cells(col, row));
            c.Brush().SetStyle(bsSolid);
            if (lineWidth_ > 0) {
                c.Brush().SetColor(clSilver);
                c.FillRect({r.Right, r.Top, r.Right + lineWidth_, r.Bottom + lineWidth_});
                c.FillRect({r.Left, r.Bottom, r.Right + lineWidth_, r.Bottom + lineWidth_});
            }
        }
    }
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (CanFocus()) SetFocus();
    int col, row;
    MouseToCell(x, y, col, row);
    // The selection moves before the base call, so a mouse handler run from there already sees the
    // pressed cell. Other buttons take the focus but do not select.
    if (button == mbLeft && row >= 0) FocusCell(col, row);
    TCustomControl::MouseDown(button, shift, x, y);
}

void TStringGrid::KeyDown(std::uint16_t& key, TShiftState shift) {
    // The base goes first so that a handler can claim the key by setting it to 0, which then falls
    // to the default case.
    TCustomControl::KeyDown(key, shift);
    switch (key) {
        case VK_UP: FocusCell(col_, row_ - 1); break;
        case VK_DOWN: FocusCell(col_, row_ + 1); break;
        case VK_LEFT: FocusCell(col_ - 1, row_); break;
        case VK_RIGHT: FocusCell(col_ + 1, row_); break;
        case VK_PRIOR: FocusCell(col_, row_ - VisibleRowCount()); break;
        case VK_NEXT: FocusCell(col_, row_ + VisibleRowCount()); break;
        case VK_HOME: FocusCell(col_, 0); break;
        case VK_END: FocusCell(col_, rowCount_ - 1); break;
        default: return;
    }
    // Marks the key as used, even if the selection was at the edge or OnSelectCell refused the
    // move.
    key = 0;
}

void TStringGrid::wheelEvent(QWheelEvent* e) {
    wheel_.Take(e, [this](bool horizontal, int lines) {
        // Positive lines scroll towards the top: 3 lines at top row 5 give 2.
        if (!horizontal) SetTopRow(topRow_ - lines);
    });
}
