// The matrix editors: the gate grid (rows are inlets, columns outlets) and the fade time.
#include <gtest/gtest.h>

#include "modules/ModuleMakers.h"
#include "modules/matrices/MatrixFrm.h"
#include "modules/matrices/SWMatrix.h"
#include "platform/forms/Grids.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {

class MatrixFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Contraptions are created by type name below, so the makers have to be registered before
        // a test body runs.
        RegisterModuleMakers();
    }
    template <int N>
    TMatrixForm* Open(SWMatrix<N>*& matrix) {
        // N comes from the pointer passed in and picks the type name to match, which the unchecked
        // cast on the next line relies on. c is replaced, so it stands for the matrix opened last.
        c = doc->CreateContraptionByType(N == 4 ? "4x4Matrix" : "8x8Matrix");
        matrix = static_cast<SWMatrix<N>*>(c->GetProcessor());
        return OpenAs<TMatrixForm>(c);
    }
    // A press in the middle of a cell.
    static void PressCell(TMatrixForm* e, int column, int row) {
        // Cells are addressed column first but gates inlet first: PressCell(e, 0, 3) belongs to
        // Gate(3, 0). Cells are about 17 pixels wide, so 8 is near the middle.
        const TRect r = e->GatesDrawGrid->CellRect(column, row);
        ClickOn(e->GatesDrawGrid, mbLeft, r.Left + 8, r.Top + 8);
    }
    SWContraption* c = nullptr;
};

TEST_F(MatrixFormTest, ThePressedCellTogglesTheGateOfItsRowsInletAndItsColumnsOutlet) {
    SW4x4Matrix* small;
    TMatrixForm* e = Open(small);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GatesDrawGrid->ColCount(), 4);
    EXPECT_EQ(e->GatesDrawGrid->Left(), 22);
    EXPECT_EQ(e->GatesDrawGrid->Width(), 71);
    c->StorePreset(2);
    PressCell(e, 0, 3);
    EXPECT_TRUE(small->Gate(3, 0).GetValue());
    EXPECT_EQ(c->GetCurrentPreset(), 2) << "the grid leaves the current preset";
    PressCell(e, 0, 3);
    EXPECT_FALSE(small->Gate(3, 0).GetValue());
    // No gate is open at this point, so a toggle anywhere in the grid would show in the loop that
    // follows.
    ClickOn(e->GatesDrawGrid, mbRight, 68, 5);  // right of the last column
    for (int i = 0; i < 4; ++i)
        for (int o = 0; o < 4; ++o) EXPECT_FALSE(small->Gate(i, o).GetValue());

    SW8x8Matrix* large;
    e = Open(large);
    EXPECT_EQ(e->GatesDrawGrid->RowCount(), 8);
    EXPECT_EQ(e->GatesDrawGrid->Width(), 140);
    PressCell(e, 0, 7);
    EXPECT_TRUE(large->Gate(7, 0).GetValue());
    PressCell(e, 5, 2);
    EXPECT_TRUE(large->Gate(2, 5).GetValue());
    EXPECT_FALSE(large->Gate(5, 2).GetValue());
}

TEST_F(MatrixFormTest, SpaceTogglesTheFocusedCell) {
    SW8x8Matrix* large;
    TMatrixForm* e = Open(large);
    PressCell(e, 1, 1);
    ASSERT_TRUE(large->Gate(1, 1).GetValue());
    // The press left cell (1, 1) focused; one step down and one to the right lead to (2, 2).
    testwin::SendKey(e->GatesDrawGrid, Qt::Key_Down);
    testwin::SendKey(e->GatesDrawGrid, Qt::Key_Right);
    testwin::SendKey(e->GatesDrawGrid, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(large->Gate(2, 2).GetValue());
    testwin::SendKey(e->GatesDrawGrid, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(large->Gate(2, 2).GetValue());
    testwin::SendKey(e->GatesDrawGrid, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(large->Gate(2, 2).GetValue());
    EXPECT_TRUE(large->Gate(1, 1).GetValue());
}

TEST_F(MatrixFormTest, ShowsOpenGatesBlackAndTheFadeTime) {
    SW4x4Matrix* small;
    TMatrixForm* e = Open(small);
    small->Gate(1, 2).SetValue(true);
    small->fadeTime.SetValue(250.0);
    // The properties were set directly and not through the editor, so the controls need this
    // refresh before they are read or pictured.
    e->UpdateAllControls(true);
    EXPECT_DOUBLE_EQ(e->FadeTimeEdit->Value(), 250.0);
    EXPECT_EQ(e->FadeTimeEdit->Min(), 0.0) << "the binding's range";
    EXPECT_EQ(e->FadeTimeEdit->Max(), 100000.0);
    const QImage img = testwin::ClientPicture(*e->GatesDrawGrid);
    // shut is the mirror image of open across the diagonal: column 1, row 2 is Gate(2, 1). A grid
    // drawn with rows and columns swapped would show the two colours exchanged.
    const TRect open = e->GatesDrawGrid->CellRect(2, 1), shut = e->GatesDrawGrid->CellRect(1, 2);
    EXPECT_EQ(testwin::Pixel(img, open.Left + 8, open.Top + 8), testwin::Px(clBlack));
    EXPECT_EQ(testwin::Pixel(img, shut.Left + 8, shut.Top + 8), testwin::Px(clWhite));

    e->FadeTimeEdit->Edit().SetText("12");
    EXPECT_DOUBLE_EQ(small->fadeTime.GetValue(), 12.0);
}

}  // namespace
