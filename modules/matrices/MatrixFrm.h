#pragma once
// TMatrixForm: the editor of both matrices, a grid of gates (rows are inlets,
// columns outlets; black is open) and the fade time. The grid writes the gates
// without clearing the current preset.
#include "app/ContraptionForm.h"

class KWNumberEdit;
class TDrawGrid;

class TMatrixForm : public TContraptionForm {
public:
    TMatrixForm(TComponent* owner, SWContraption* contraption);

    TDrawGrid* GatesDrawGrid = nullptr;
    KWNumberEdit* FadeTimeEdit = nullptr;

    // The gate of inlet row and outlet column.
    MGProperty& Gate(int row, int column) const;

protected:
    void AfterRefresh() override;

private:
    void GatesDrawGridDrawCell(int column, int row, const TRect& rect);
    void GatesDrawGridMouseDown(int x, int y);
    void GatesDrawGridKeyDown(std::uint16_t& key);

    int size_ = 0;
};
