/*
 * Shows a square matrix of gates as black and white cells, with a field for the fade time. The
 * inlet count, read once in the constructor, sets the grid's size and picks one of two fixed
 * layouts. The cells keep no state of their own: drawing reads the gate's property, while a click
 * or the space bar inverts it and has that cell redrawn. Gate is the one place that turns a row
 * and a column into a property index.
 */
#include "modules/matrices/MatrixFrm.h"

#include <string>

#include "controls/KWNumberEdit.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"
#include "platform/forms/Grids.h"
#include "modules/common/EditorParts.h"

namespace {

constexpr int kCell = 16;
constexpr int kGridLeft = 22, kGridTop = 34;

}  // namespace

TMatrixForm::TMatrixForm(TComponent* owner, SWContraption* contraption) : TContraptionForm(owner, contraption) {
    // The inlet count serves for rows and columns alike, so the processor must have as many
    // outlets as inlets.
    size_ = GetProcessor()->GetInletCount();
    const bool small = size_ == 4;
    SetClientWidth(small ? 184 : 166);
    SetClientHeight(small ? 123 : 225);

    // With grid lines one pixel wide, four cells take 4 * 17 = 68 of the 71 pixels, and eight take
    // 136 of the 140.
    GatesDrawGrid = editorparts::Add<TDrawGrid>(*this, "", kGridLeft, kGridTop, small ? 71 : 140, small ? 72 : 140);
    GatesDrawGrid->SetColCount(size_);
    GatesDrawGrid->SetRowCount(size_);
    GatesDrawGrid->SetDefaultColWidth(kCell);
    GatesDrawGrid->SetDefaultRowHeight(kCell);
    GatesDrawGrid->SetTabOrder(1);
    GatesDrawGrid->OnDrawCell = [this](TObject*, int c, int r, const TRect& rect, TGridDrawState) {
        GatesDrawGridDrawCell(c, r, rect);
    };
    GatesDrawGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        GatesDrawGridMouseDown(x, y);
    };
    GatesDrawGrid->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) { GatesDrawGridKeyDown(key); };

    // "In:" over the inlet numbers at the left, "out:" and the outlet numbers below.
    const int pitch = kCell + GatesDrawGrid->GridLineWidth();
    // One pixel under the grid: 34 + 72 + 1 = 107 in the small layout.
    const int below = kGridTop + GatesDrawGrid->Height() + 1;
    editorparts::AddLabel(*this, "In:", 4, 20);
    editorparts::AddLabel(*this, "out:", 0, below);
    for (int k = 0; k < size_; ++k) {
        editorparts::AddLabel(*this, std::to_string(k + 1), 12, kGridTop + 4 + k * pitch);
        editorparts::AddLabel(*this, std::to_string(k + 1), kGridLeft + 6 + k * pitch, below);
    }

    // The edit is three pixels wider than laid out: "100000.0" shows whole.
    if (small) {
        FadeTimeEdit = editorparts::Add<KWNumberEdit>(*this, "", 102, 41, 78, 21);
        editorparts::AddLabel(*this, "Fade time (ms):", 102, 25);
    } else {
        FadeTimeEdit = editorparts::Add<KWNumberEdit>(*this, "", 87, 200, 78, 21);
        editorparts::AddLabel(*this, "Fade time (ms):", 5, 203);
    }
    FadeTimeEdit->SetMin(1);
    FadeTimeEdit->SetMax(100000);
    FadeTimeEdit->SetValue(50);
    FadeTimeEdit->SetIncrement(1);
    FadeTimeEdit->SetEditTabStop(true);
    FadeTimeEdit->SetTabOrder(2);

    BindNumberEdit(FadeTimeEdit, "FadeTime", 0);
}

MGProperty& TMatrixForm::Gate(int row, int column) const {
    // Index 0 is not a gate; the gates follow row by row. In a 4 by 4 matrix, row 2 and column 3
    // give 1 + 8 + 3 = 12. The processor's table must keep this order.
    return GetProcessor()->GetPropertyTable().GetProperty(1 + row * size_ + column);
}

// The gates are not bound to controls, so a refresh repaints the whole grid and each visible cell
// reads its property again.
void TMatrixForm::AfterRefresh() { GatesDrawGrid->Invalidate(); }

void TMatrixForm::GatesDrawGridDrawCell(int column, int row, const TRect& rect) {
    // The grid passes column before row, but Gate takes the row first. The cast relies on every
    // property from index 1 on being a boolean.
    auto& gate = static_cast<MGBoolProperty&>(Gate(row, column));
    TCanvas& c = GatesDrawGrid->Canvas();
    c.Brush().SetColor(gate.GetValue() ? clBlack : clWhite);
    c.FillRect(rect.Inflated(-1, -1));
}

void TMatrixForm::GatesDrawGridMouseDown(int x, int y) {
    int column, row;
    GatesDrawGrid->MouseToCell(x, y, column, row);
    // A negative cell must not reach Gate: in a 4 by 4 matrix, row 1 with column -1 gives index 4,
    // which is the last gate of row 0.
    if (column < 0 || row < 0) return;
    auto& gate = static_cast<MGBoolProperty&>(Gate(row, column));
    gate.SetValue(!gate.GetValue());
    GatesDrawGrid->InvalidateCell(column, row);
}

void TMatrixForm::GatesDrawGridKeyDown(std::uint16_t& key) {
    if (key != VK_SPACE) return;
    const int pitch = kCell + GatesDrawGrid->GridLineWidth();
    // Turns the selected cell into a point 4 pixels inside it, so that the keyboard shares the
    // mouse's path. At a pitch of 17, column 2 gives 38, within its 34 to 50.
    GatesDrawGridMouseDown(GatesDrawGrid->Col() * pitch + 4, GatesDrawGrid->Row() * pitch + 4);
}
