/*
 * Checks a flat button through the state it reports, the clicks it fires and the edges it paints.
 * Pointer moves, presses and releases take it between normal, hot, pressed and pressed outside,
 * and a click needs both the press and the release inside. The painted edge follows that state
 * unless the button is latched down, which wins over the pointer. The tests run as one sequence of
 * events on one button, so each step relies on the state the step before left.
 */
#include <gtest/gtest.h>

#include "controls/KWFlatButton.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
struct FlatButtonTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    KWFlatButton* btn = nullptr;
    int clicks = 0;
    void SetUp() override {
        btn = new KWFlatButton(form);
        btn->SetParent(form);
        btn->SetBounds(10, 10, 21, 13);
        btn->SetCaption("--");
        btn->OnClick = [this](TObject*) { ++clicks; };
    }
    void TearDown() override { delete form; }
    // Sends an event of the left button. Moves in the middle of a drag must pass ssLeft
    // themselves, because held defaults to no button.
    void Ev(QEvent::Type t, int x, int y, unsigned held = 0) { btn->SimulateMouse(t, mbLeft, held, x, y); }
};
}  // namespace

TEST_F(FlatButtonTest, StatesFollowThePointer) {
    using S = KWFlatButton::State;
    Ev(QEvent::MouseMove, 5, 5);
    EXPECT_EQ(btn->MouseState(), S::Hot);
    Ev(QEvent::MouseMove, 0, 5);  // x = 0 counts as outside
    EXPECT_EQ(btn->MouseState(), S::Normal);
    // The far edges count as inside although the last pixel is (20, 12), while the near edge at 0
    // does not.
    Ev(QEvent::MouseMove, 21, 13);  // x = Width counts as inside
    EXPECT_EQ(btn->MouseState(), S::Hot);
    Ev(QEvent::MouseButtonPress, 5, 5);
    EXPECT_EQ(btn->MouseState(), S::Pressed);
    Ev(QEvent::MouseMove, 40, 5, ssLeft);
    EXPECT_EQ(btn->MouseState(), S::PressedOutside);
    Ev(QEvent::MouseMove, 5, 5, ssLeft);
    EXPECT_EQ(btn->MouseState(), S::Pressed);
    // Released inside, the button goes to hot and not to normal, as the pointer is still over it,
    // and the click is counted.
    Ev(QEvent::MouseButtonRelease, 5, 5);
    EXPECT_EQ(btn->MouseState(), S::Hot);
    EXPECT_EQ(clicks, 1);
    // Pressed, dragged out and released outside: back to normal, no click.
    Ev(QEvent::MouseButtonPress, 5, 5);
    // While the button is held, leaving only suspends the press, which coming back would restore.
    // The release out here is what drops it.
    Ev(QEvent::MouseMove, 40, 5, ssLeft);
    Ev(QEvent::MouseButtonRelease, 40, 5);
    EXPECT_EQ(btn->MouseState(), S::Normal);
    EXPECT_EQ(clicks, 1);
    // Leaving a hot button makes it normal again.
    Ev(QEvent::MouseMove, 5, 5);
    QEvent leave(QEvent::Leave);
    // The event goes straight to the widget because a leave has no position or button for the
    // mouse helper to pass.
    QApplication::sendEvent(btn, &leave);
    EXPECT_EQ(btn->MouseState(), S::Normal);
    // A right press presses nothing.
    btn->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 5, 5);
    EXPECT_NE(btn->MouseState(), S::Pressed);
    btn->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 5, 5);
}

TEST_F(FlatButtonTest, LooksFlatRaisedSunkenAndLatched) {
    using testwin::Pixel, testwin::Px;
    QImage img = testwin::ClientPicture(*btn);
    EXPECT_EQ(Pixel(img, 0, 0), Px(cl3DLight)) << "normal: no edge";
    Ev(QEvent::MouseMove, 5, 5);
    img = testwin::ClientPicture(*btn);
    // The tests read the two opposite corners (0, 0) and (20, 12): light above and dark below
    // means raised, the reverse means sunken.
    EXPECT_EQ(Pixel(img, 0, 0), Px(clBtnHighlight)) << "hot: raised";
    EXPECT_EQ(Pixel(img, 20, 12), Px(clBtnShadow));
    EXPECT_EQ(Pixel(img, 1, 1), Px(clBtnFace));
    Ev(QEvent::MouseButtonPress, 5, 5);
    img = testwin::ClientPicture(*btn);
    EXPECT_EQ(Pixel(img, 0, 0), Px(clBtnShadow)) << "pressed: sunken";
    EXPECT_EQ(Pixel(img, 20, 12), Px(clBtnHighlight));
    Ev(QEvent::MouseButtonRelease, 5, 5);
    btn->SetDown(true);
    EXPECT_TRUE(btn->Down());
    // Latching must not hold the mouse, or the button would go on taking events meant for other
    // controls.
    EXPECT_FALSE(btn->MouseCapture());
    img = testwin::ClientPicture(*btn);
    EXPECT_EQ(Pixel(img, 0, 0), Px(clBtnShadow)) << "latched down: sunken whatever the pointer does";
    // Outside the button, where an unlatched one would lose its edge.
    Ev(QEvent::MouseMove, 40, 5);
    img = testwin::ClientPicture(*btn);
    EXPECT_EQ(Pixel(img, 0, 0), Px(clBtnShadow));
    btn->SetDown(false);
    btn->CancelMode();
    img = testwin::ClientPicture(*btn);
    EXPECT_EQ(Pixel(img, 0, 0), Px(cl3DLight));
    // Symbol captions draw their glyph in the middle.
    btn->Font().SetName("Marlett");
    btn->Font().SetHeight(9);
    btn->SetCaption("r");
    img = testwin::ClientPicture(*btn);
    // Counts black pixels over the whole picture, so the check shows that a glyph was drawn
    // without depending on its exact shape or place.
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) dark += Pixel(img, x, y) == Px(clBlack);
    EXPECT_GT(dark, 5);
}
