// Speed buttons, group boxes, paint boxes and the symbol face's arrows.
#include <gtest/gtest.h>

#include <memory>

#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/SpeedButton.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
// A press and release at the control's corner.
void Click(TControl* c) {
    c->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
    c->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 3);
}
// The parent serves both as the constructor's argument and as the control's parent. The tests keep
// the raw pointer and never delete it.
template <class C>
C* On(TWinControl* parent, const TRect& bounds) {
    auto* c = new C(parent);
    c->SetParent(parent);
    c->SetBoundsRect(bounds);
    return c;
}
// Googletest builds a new fixture for each test, so each starts with an active form of its own and
// no controls left from another test.
struct EditorPiecesTest : ::testing::Test {
    std::unique_ptr<TForm> form{testwin::MakeActiveForm()};
};
}  // namespace

TEST_F(EditorPiecesTest, SpeedButtonsOfAGroupStayDownOneAtATime) {
    auto* saw = On<TSpeedButton>(form.get(), {10, 10, 32, 32});
    auto* square = On<TSpeedButton>(form.get(), {40, 10, 62, 32});
    auto* loose = On<TSpeedButton>(form.get(), {70, 10, 92, 32});
    saw->SetGroupIndex(1);
    square->SetGroupIndex(1);
    int clicks = 0;
    // All three buttons share one counter, so the totals below add up clicks on any of them.
    saw->OnClick = square->OnClick = loose->OnClick = [&](TObject*) { ++clicks; };

    saw->SetDown(true);
    EXPECT_TRUE(saw->Down());
    square->SetDown(true);
    EXPECT_FALSE(saw->Down()) << "the group is exclusive";
    EXPECT_EQ(clicks, 0) << "Down from code is silent";

    // Square is down at this point, so this one click must both press saw and release square.
    Click(saw);
    EXPECT_TRUE(saw->Down());
    EXPECT_FALSE(square->Down());
    // Saw is already down and does not change, yet OnClick still runs: this is the second click
    // counted.
    Click(saw);
    EXPECT_TRUE(saw->Down()) << "a click leaves a down button down without AllowAllUp";
    EXPECT_EQ(clicks, 2);
    saw->SetAllowAllUp(true);
    Click(saw);
    EXPECT_FALSE(saw->Down());

    Click(loose);
    EXPECT_FALSE(loose->Down()) << "an ungrouped button springs back";
    // Two clicks on saw before AllowAllUp, one after it and one on loose make 4.
    EXPECT_EQ(clicks, 4);
    // A press released off the button is no click.
    loose->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
    // The move carries ssLeft, as in a drag with the button held. The point 300, 300 is far
    // outside the 22 by 22 button.
    loose->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 300, 300);
    loose->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 300, 300);
    EXPECT_EQ(clicks, 4);
}

// Disabled, a speed button shows its picture greyed: the shape in the shadow
// colour, lit below and right, none of its own colours.
TEST_F(EditorPiecesTest, ADisabledSpeedButtonShowsItsPictureGreyed) {
    auto* play = On<TSpeedButton>(form.get(), {10, 10, 31, 30});
    TBitmap& glyph = play->Glyph();
    glyph.SetSize(15, 13);
    // The ground gets the button face colour, which the last check expects to leave no mark in the
    // greyed picture.
    glyph.Canvas().Brush().SetColor(clBtnFace);
    glyph.Canvas().FillRect({0, 0, 15, 13});
    glyph.Canvas().Brush().SetColor(clRed);
    glyph.Canvas().FillRect({4, 3, 10, 9});
    // The picture's place: centred inside the 2-pixel raised edge.
    const int gx = 2 + (17 - 15) / 2, gy = 2 + (16 - 13) / 2;
    // Counts over the whole picture, so a stray pixel of the colour anywhere on the button shows
    // up too.
    auto count = [&](const QImage& shot, TColor colour) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += testwin::Pixel(shot, x, y) == testwin::Px(colour);
        return n;
    };
    QImage shot = testwin::ClientPicture(*play);
    // The red square spans x 4 to 9 and y 3 to 8, as right and bottom are exclusive: 6 * 6 = 36
    // pixels, so the picture is drawn unscaled and uncut.
    EXPECT_EQ(count(shot, clRed), 36);
    EXPECT_EQ(testwin::Pixel(shot, gx + 4, gy + 3), testwin::Px(clRed));

    play->SetEnabled(false);
    // The earlier shot is a finished image, so the disabled look needs a new one.
    shot = testwin::ClientPicture(*play);
    EXPECT_EQ(count(shot, clRed), 0);
    EXPECT_EQ(testwin::Pixel(shot, gx + 4, gy + 3), testwin::Px(clBtnShadow));
    // The square's last pixel is 9, 8 in the picture; 10, 9 is one step further right and down,
    // where only the shifted highlight can show.
    EXPECT_EQ(testwin::Pixel(shot, gx + 10, gy + 9), testwin::Px(clBtnHighlight)) << "lit below and right";
    EXPECT_EQ(testwin::Pixel(shot, gx + 1, gy + 1), testwin::Px(clBtnFace)) << "the rest see-through";
}

TEST_F(EditorPiecesTest, AGroupBoxFramesItsControlsAndAPaintBoxIsPaintedByItsOwner) {
    auto* group = On<TGroupBox>(form.get(), {10, 10, 130, 90});
    group->SetCaption("Amplitudes");
    auto* label = On<TLabel>(group, {11, 16, 31, 29});
    label->SetCaption("f1");
    EXPECT_EQ(label->Parent(), group);
    auto* box = On<TPaintBox>(form.get(), {200, 10, 240, 40});
    int paints = 0;
    box->OnPaint = [&](TObject*) {
        ++paints;
        box->Canvas().Brush().SetColor(clBlack);
        box->Canvas().FillRect(box->ClientRect());
    };
    const QImage boxPicture = testwin::ClientPicture(*box);
    // How often the box paints is left open; only that it does is required.
    EXPECT_GT(paints, 0);
    EXPECT_EQ(testwin::Pixel(boxPicture, 20, 15), testwin::Px(clBlack));
    const QImage groupPicture = testwin::ClientPicture(*group);
    // Both points lie at the same height, below the label: one on the left edge, one in the middle
    // of the 120-pixel width.
    EXPECT_NE(testwin::Pixel(groupPicture, 0, 60), testwin::Pixel(groupPicture, 60, 60)) << "the frame's edge";
}

TEST_F(EditorPiecesTest, TheSymbolFaceDrawsLeftAndRightArrows) {
    TBitmap bmp(16, 16);
    TCanvas& c = bmp.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect({0, 0, 16, 16});
    c.Font().SetName("Marlett");
    c.Font().SetHeight(-12);
    c.Font().SetColor(clBlack);
    TRect r{0, 0, 16, 16};
    c.DrawText("3", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The left arrow's tip is left of the centre, its base right of it.
    int leftmost = 16, rightmost = -1;
    // Only pure black counts, so softened edge pixels are ignored. The starting values 16 and -1
    // lie outside the bitmap and in the wrong order.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (bmp.PixelRGB(x, y) == 0) leftmost = std::min(leftmost, x), rightmost = std::max(rightmost, x);
    // Fails when nothing black was drawn, since -1 is less than 16.
    EXPECT_GE(rightmost, leftmost);
    int heightAtLeft = 0, heightAtRight = 0;
    for (int y = 0; y < 16; ++y) {
        // Each comparison adds 0 or 1, giving the number of black pixels in the outermost columns:
        // few at a tip, many at a base.
        heightAtLeft += bmp.PixelRGB(leftmost, y) == 0;
        heightAtRight += bmp.PixelRGB(rightmost, y) == 0;
    }
    EXPECT_LT(heightAtLeft, heightAtRight) << "pointing left";
}
