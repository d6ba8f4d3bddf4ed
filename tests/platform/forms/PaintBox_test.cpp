/*
 * Checks that a paint box draws through its owner's handler and passes on mouse presses. Taking a
 * picture of the box makes it paint, and the pixels then show what the handler drew.
 */
#include <gtest/gtest.h>

#include "platform/forms/PaintBox.h"
#include "tests/platform/forms/TestWindows.h"

// The owner paints the box in its OnPaint; the mouse reaches it through the usual events.
TEST(PaintBox, TheOwnerPaintsItAndHearsTheMouse) {
    TForm* form = testwin::MakeActiveForm(200, 200);
    auto* box = new TPaintBox(form);
    box->SetParent(form);
    box->SetBounds(10, 20, 60, 40);
    int paints = 0;
    box->OnPaint = [&](TObject* sender) {
        ++paints;
        EXPECT_EQ(sender, box);
        TCanvas& c = box->Canvas();
        c.Brush().SetColor(clBlack);
        // The fill comes first, as it would cover the line if it came later.
        c.FillRect(box->ClientRect());
        c.Pen().SetColor(clRed);
        c.MoveTo(0, 5);
        c.LineTo(60, 5);
    };
    int down = 0;
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        ++down;
        // The position is relative to the box, not to the form, where it would be 17,29.
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 9);
    };
    const QImage img = testwin::ClientPicture(*box);
    EXPECT_GT(paints, 0);
    // 30,30 is clear of the line at y = 5, so it shows the fill.
    EXPECT_EQ(testwin::Pixel(img, 30, 30), testwin::Px(clBlack));
    EXPECT_EQ(testwin::Pixel(img, 30, 5), testwin::Px(clRed));
    box->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 7, 9);
    box->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 7, 9);
    EXPECT_EQ(down, 1);
    delete form;
}
