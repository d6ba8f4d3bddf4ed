// Docks and toolbars in a form: arrangement, sizes, frames and what may not be done.
#include <gtest/gtest.h>

#include "platform/forms/Exceptions.h"
#include "tests/controls/toolbars/ToolbarTestKit.h"

using namespace toolkit;
using testwin::Pixel;
using testwin::Px;

TEST(Dock, BarsLineUpInRowsAndTheDockTakesTheirThickness) {
    DockForm f;
    EXPECT_EQ(f.top->Height(), 0) << "a dock without bars takes no room";
    TDockToolbar* standard = f.Standard(f.top);
    // 196 x 22 of buttons and separators, a 2-pixel border and the 9-pixel handle.
    EXPECT_EQ(standard->ClientWidth(), 196);
    EXPECT_EQ(standard->ClientHeight(), 22);
    EXPECT_EQ(standard->BoundsRect(), Bounds(0, 0, 209, 26));
    EXPECT_EQ(f.top->Height(), 28) << "one row and the two bound lines";
    EXPECT_EQ(f.top->Width(), f.form->ClientWidth());

    // A second bar asked for at 100 starts where the first ends.
    TDockToolbar* second = f.MakeToolbar("Second", {4}, f.top, 100);
    EXPECT_EQ(second->DockPos(), 209);
    EXPECT_EQ(second->Left(), 209);
    // One more row below.
    TDockToolbar* third = f.MakeToolbar("Third", {2}, f.top, 0, 1);
    EXPECT_EQ(third->Top(), 26);
    EXPECT_EQ(f.top->Height(), 54);
    EXPECT_EQ(f.top->BarList().size(), 3u);
    EXPECT_EQ(f.top->RowThicknesses(), (std::vector<int>{22, 22}));

    // A hidden bar leaves its dock, which shrinks again; shown, it comes back.
    third->Hide();
    EXPECT_EQ(f.top->BarList().size(), 2u);
    EXPECT_EQ(f.top->Height(), 28);
    third->Show();
    EXPECT_EQ(f.top->Height(), 54);

    // A vertical dock stacks its rows left to right and grows across.
    TDockToolbar* side = f.MakeToolbar("Side", {3, 3, 2}, f.left);
    EXPECT_EQ(side->ClientWidth(), 23);
    EXPECT_EQ(side->ClientHeight(), 188);
    EXPECT_EQ(side->Width(), 27);
    EXPECT_EQ(side->Height(), 201) << "the handle runs across the top";
    EXPECT_EQ(f.left->Width(), 27);
    EXPECT_EQ(f.left->Top(), f.top->Height()) << "the form's alignment puts the side dock below the top one";
}

TEST(Dock, ArrangementWaitsWhileSuspendedAndRunsOnce) {
    DockForm f;
    TDockToolbar* a = f.Standard(f.top);
    TDockToolbar* b = f.MakeToolbar("B", {2}, f.top, 300);
    int inserts = 0;
    EXPECT_EQ(b->Left(), 300);
    f.top->BeginArrange();
    b->SetDockPos(0);
    a->SetDockPos(50);
    EXPECT_EQ(b->Left(), 300) << "nothing moves while suspended";
    f.top->EndArrange();
    EXPECT_EQ(b->Left(), 0);
    EXPECT_EQ(a->Left(), 59) << "pushed past b's 2 buttons, border and handle";
    // Equal places keep the list order (b comes first now): the later one moves on.
    a->SetDockPos(0);
    EXPECT_EQ(b->Left(), 0);
    EXPECT_EQ(a->Left(), 59);
    int removes = 0;
    f.top->OnInsertRemoveBar = [&](TObject*, bool inserting, TCustomToolWindow* bar) {
        if (bar == b) ++(inserting ? inserts : removes);
    };
    b->Hide();
    b->Show();
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(inserts, 1);

    // A full-size bar spans the dock and keeps a row to itself.
    b->SetFullSize(true);
    EXPECT_EQ(b->Width(), f.top->ClientWidth());
    EXPECT_NE(a->DockRow(), b->DockRow());
    f.form->SetBounds(f.form->Left(), f.form->Top(), 500, 300);
    EXPECT_EQ(b->Width(), 500) << "and follows the dock's length";
}

TEST(Dock, MisuseRaisesTheFixedTexts) {
    DockForm f;
    TDockToolbar* bar = f.Standard(f.top);
    auto* stray = new TDock(f.form);
    try {
        stray->SetParent(bar);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "A TDock control cannot be placed inside a tool window or another TDock");
    }
    EXPECT_THROW(stray->SetParent(f.top), EInvalidOperation);
    try {
        f.top->SetPosition(dpLeft);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot change Position of a TDock if it already contains controls");
    }
    EXPECT_EQ(f.top->Position(), dpTop);
    try {
        bar->SetParent(new TPanel(f.form));
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "A tool window can only be placed on a TDock or directly on the form");
    }
    EXPECT_EQ(bar->DockedTo(), f.top) << "a refused parent changes nothing";
    auto* sep = new TToolbarSep(f.form);
    try {
        sep->SetParent(f.form);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "TToolbarSep can only be placed on a TDockToolbar");
    }
    auto* lone = new TDockToolbar(nullptr);
    lone->SetName("Lone");
    try {
        lone->SetDockedTo(nullptr);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Control 'Lone' has no parent window");
    }
    delete lone;
}

TEST(Dock, FramesHandlesAndBoundLines) {
    DockForm f;
    TDockToolbar* bar = f.Standard(f.top);
    f.form->Repaint();
    QImage dock = f.top->grab().toImage();
    EXPECT_EQ(Pixel(dock, 300, 0), Px(clBtnShadow)) << "top bound line";
    EXPECT_EQ(Pixel(dock, 300, 27), Px(clBtnHighlight)) << "bottom bound line";
    QImage img = bar->grab().toImage();
    // Raised edge, then the double handle: raised bars at x 4..7 and 7..10.
    EXPECT_EQ(Pixel(img, 0, 10), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 208, 10), Px(clBtnShadow));
    EXPECT_EQ(Pixel(img, 4, 10), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 6, 10), Px(clBtnShadow));
    EXPECT_EQ(Pixel(img, 7, 10), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 9, 10), Px(clBtnShadow));
    EXPECT_EQ(Pixel(img, 4, 23), Px(clBtnHighlight)) << "the lit pixel at the handle's bottom-left";
    // Separators draw a shadow and a highlight line down their middle.
    EXPECT_EQ(Pixel(img, 11 + 69 + 2, 10), Px(clBtnShadow));
    EXPECT_EQ(Pixel(img, 11 + 69 + 3, 10), Px(clBtnHighlight));

    // A dock that does not allow dragging shows no handle (and loses its line only when empty).
    f.top->SetAllowDrag(false);
    EXPECT_EQ(bar->Width(), 200);
    bar->SetDragHandleStyle(dhSingle);
    EXPECT_EQ(bar->Width(), 200);
    f.top->SetAllowDrag(true);
    EXPECT_EQ(bar->Width(), 2 + 6 + 196 + 2);
    bar->Hide();
    f.form->Repaint();
    EXPECT_EQ(f.top->Height(), 0) << "an empty dock takes no room, bound lines or not";
    f.top->SetFixAlign(true);
    EXPECT_EQ(f.top->Height(), 1) << "unless it keeps its alignment";
}

TEST(Dock, BackgroundTilesRunOnAcrossTheBars) {
    DockForm f;
    TDockToolbar* bar = f.MakeToolbar("Bar", {}, f.top);
    TBitmap tile(4, 4);
    tile.Canvas().Brush().SetColor(clYellow);
    tile.Canvas().FillRect({0, 0, 4, 4});
    tile.Canvas().SetPixel(0, 0, clRed);
    f.top->SetBackground(tile);
    ASSERT_TRUE(f.top->HasBackground());
    f.form->Repaint();
    // The pattern lines up on the form's client origin, on the dock and inside the bar.
    QImage dock = testwin::ClientPicture(*f.top);
    TPoint dockOrigin = f.top->ClientToScreen({0, 0});
    TPoint formOrigin = f.form->ClientToScreen({0, 0});
    int dx = dockOrigin.x - formOrigin.x, dy = dockOrigin.y - formOrigin.y;
    for (int x = 40; x < 44; ++x) {
        bool red = (x + dx) % 4 == 0 && dy % 4 == 0;
        EXPECT_EQ(Pixel(dock, x, 0), red ? Px(clRed) : Px(clYellow)) << x;
    }
    QImage inside = testwin::ClientPicture(*bar);
    TPoint barOrigin = bar->ClientToScreen({0, 0});
    int bx = barOrigin.x - formOrigin.x, by = barOrigin.y - formOrigin.y;
    for (int x = 0; x < 4; ++x) {
        bool red = (x + bx) % 4 == 0 && by % 4 == 0;
        EXPECT_EQ(Pixel(inside, x, 0), red ? Px(clRed) : Px(clYellow)) << x;
    }
    // The bottom-left colour shows the dock's colour when transparent.
    f.top->SetBackgroundTransparent(true);
    f.form->Repaint();
    dock = testwin::ClientPicture(*f.top);
    EXPECT_EQ(Pixel(dock, 21, 1), Px(clBtnFace));
}
