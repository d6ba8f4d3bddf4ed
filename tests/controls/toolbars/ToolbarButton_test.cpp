// Toolbar buttons: states, groups, dropdowns, hover, repeat and glyph pictures.
#include <gtest/gtest.h>

#include "controls/toolbars/ToolbarGlyphs.h"
#include "platform/forms/Exceptions.h"
#include "tests/controls/toolbars/ToolbarTestKit.h"

using namespace toolkit;
using testwin::Pixel;
using testwin::Px;

namespace {
struct ButtonTest : ::testing::Test {
    DockForm f;
    TDockToolbar* bar = f.MakeToolbar("Bar", {4}, f.top);
    TToolbarButton* b[4];
    int clicks[4] = {0, 0, 0, 0};
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            b[i] = static_cast<TToolbarButton*>(bar->Controls(i));
            b[i]->OnClick = [this, i](TObject*) { ++clicks[i]; };
        }
    }
    void Ev(TToolbarButton* x, QEvent::Type t, int px, int py, unsigned held = 0) {
        x->SimulateMouse(t, mbLeft, held, px, py);
    }
    void ClickOn(TToolbarButton* x) {
        Ev(x, QEvent::MouseButtonPress, 5, 5);
        Ev(x, QEvent::MouseButtonRelease, 5, 5);
    }
};

// A 16 x 16 glyph on an olive ground (the bottom-left pixel) with a black
// square at 6..9 and, when asked, a white one at 2..3.
void MakeGlyph(TBitmap& g, int pictures = 1, bool white = false) {
    g.SetSize(16 * pictures, 16);
    g.Canvas().Brush().SetColor(clOlive);
    g.Canvas().FillRect({0, 0, 16 * pictures, 16});
    for (int p = 0; p < pictures; ++p) {
        g.Canvas().Brush().SetColor(clBlack);
        g.Canvas().FillRect({16 * p + 6, 6, 16 * p + 10, 10});
        if (white) {
            g.Canvas().Brush().SetColor(clWhite);
            g.Canvas().FillRect({16 * p + 2, 2, 16 * p + 4, 4});
        }
    }
}
}  // namespace

TEST_F(ButtonTest, PressedItFollowsTheMouseAndClicksOnlyWhenReleasedInside) {
    TToolbarButton* x = b[0];
    EXPECT_EQ(x->Width(), 23);
    EXPECT_EQ(x->Height(), 22);
    Ev(x, QEvent::MouseButtonPress, 5, 5);
    EXPECT_EQ(x->State(), stDown);
    EXPECT_TRUE(x->Tracking());
    Ev(x, QEvent::MouseMove, 40, 5, ssLeft);
    EXPECT_EQ(x->State(), stUp) << "dragged out, it rises";
    Ev(x, QEvent::MouseMove, 5, 5, ssLeft);
    EXPECT_EQ(x->State(), stDown) << "and sinks again";
    Ev(x, QEvent::MouseButtonRelease, 5, 5);
    EXPECT_EQ(clicks[0], 1);
    EXPECT_FALSE(x->Tracking());
    Ev(x, QEvent::MouseButtonPress, 5, 5);
    Ev(x, QEvent::MouseMove, 40, 5, ssLeft);
    Ev(x, QEvent::MouseButtonRelease, 40, 5);
    EXPECT_EQ(clicks[0], 1) << "released outside: no click";
    EXPECT_EQ(x->State(), stUp);

    // Disabled: no press, no click; enabled again it is up.
    x->SetEnabled(false);
    EXPECT_EQ(x->State(), stDisabled);
    ClickOn(x);
    EXPECT_EQ(clicks[0], 1);
    x->SetEnabled(true);
    EXPECT_EQ(x->State(), stUp);

    // Clicking sets the form's modal result to the button's.
    x->SetModalResult(mrOk);
    ClickOn(x);
    EXPECT_EQ(f.form->ModalResult(), mrOk);
}

TEST_F(ButtonTest, GroupsKeepOneDownAndAllowAllUpLetsItRise) {
    // A group of one AllowAllUp button toggles on every click.
    b[0]->SetGroupIndex(1);
    b[0]->SetAllowAllUp(true);
    ClickOn(b[0]);
    EXPECT_TRUE(b[0]->Down());
    EXPECT_EQ(b[0]->State(), stExclusive) << "a button the click left down looks down";
    ClickOn(b[0]);
    EXPECT_FALSE(b[0]->Down());
    EXPECT_EQ(clicks[0], 2);

    // Three in a group without AllowAllUp: one stays down.
    for (int i = 1; i < 4; ++i) b[i]->SetGroupIndex(2);
    ClickOn(b[1]);
    EXPECT_TRUE(b[1]->Down());
    ClickOn(b[2]);
    EXPECT_TRUE(b[2]->Down());
    EXPECT_FALSE(b[1]->Down()) << "the one that was down rises";
    EXPECT_EQ(b[1]->State(), stUp);
    ClickOn(b[2]);
    EXPECT_TRUE(b[2]->Down()) << "clicked again it stays down";
    b[2]->SetDown(false);
    EXPECT_TRUE(b[2]->Down()) << "nor can code raise it";
    // AllowAllUp set on one member goes to all.
    b[3]->SetAllowAllUp(true);
    EXPECT_TRUE(b[1]->AllowAllUp());
    EXPECT_TRUE(b[2]->AllowAllUp());
    b[2]->SetDown(false);
    EXPECT_FALSE(b[2]->Down());
    // Without a group a button is never down.
    b[0]->SetGroupIndex(0);
    b[0]->SetDown(true);
    EXPECT_FALSE(b[0]->Down());

    // A double click reaches the button only while it is down.
    int doubles = 0;
    b[1]->OnDblClick = [&](TObject*) { ++doubles; };
    b[1]->SetDown(true);
    Ev(b[1], QEvent::MouseButtonDblClick, 5, 5);
    Ev(b[1], QEvent::MouseButtonRelease, 5, 5);
    EXPECT_EQ(doubles, 1);
    b[1]->SetDown(false);
    Ev(b[1], QEvent::MouseButtonDblClick, 5, 5);
    Ev(b[1], QEvent::MouseButtonRelease, 5, 5);
    EXPECT_EQ(doubles, 1);
}

TEST_F(ButtonTest, DropdownMenusOpenOnThePressBesideTheButton) {
    auto* menu = new TPopupMenu(f.form);
    struct Shown {
        TPopupAlignment align;
        int x, y;
        TComponent* by;
    };
    std::vector<Shown> shown;
    plat::ScopedMenuPresenter presenter([&](TPopupMenu& m, int x, int y) {
        shown.push_back({m.Alignment(), x, y, m.PopupComponent()});
        return nullptr;
    });
    // A split button: the arrow part opens the menu without a click, the rest clicks.
    TToolbarButton* split = b[1];
    split->SetDropdownMenu(menu);
    split->SetDropdownCombo(true);
    EXPECT_EQ(split->Width(), 34);
    Ev(split, QEvent::MouseButtonPress, 28, 5);
    Ev(split, QEvent::MouseButtonRelease, 28, 5);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(clicks[1], 0);
    TPoint bottomLeft = split->ClientToScreen({0, split->Height()});
    EXPECT_EQ(shown[0].x, bottomLeft.x);
    EXPECT_EQ(shown[0].y, bottomLeft.y);
    EXPECT_EQ(shown[0].align, paLeft);
    EXPECT_EQ(shown[0].by, split);
    ClickOn(split);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_EQ(shown.size(), 1u);

    // A whole-button dropdown clicks, then shows its menu; OnDropdown may keep it shut.
    TToolbarButton* whole = b[2];
    whole->SetDropdownMenu(menu);
    ClickOn(whole);
    EXPECT_EQ(clicks[2], 1);
    EXPECT_EQ(shown.size(), 2u);
    whole->OnDropdown = [](TObject*, bool& show, bool&) { show = false; };
    ClickOn(whole);
    EXPECT_EQ(shown.size(), 2u);
    whole->OnDropdown = nullptr;

    // On a bar docked at the right the menu opens to the left of the button,
    // at the left it opens to the right of it.
    bar->SetDockedTo(f.right);
    ClickOn(whole);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].align, paRight);
    EXPECT_EQ(shown[2].x, whole->ClientToScreen({0, 0}).x);
    EXPECT_EQ(shown[2].y, whole->ClientToScreen({0, 0}).y);
    EXPECT_EQ(menu->Alignment(), paLeft) << "the menu's own alignment comes back";
    bar->SetDockedTo(f.left);
    ClickOn(whole);
    EXPECT_EQ(shown[3].x, whole->ClientToScreen({whole->Width(), 0}).x);
    EXPECT_EQ(shown[3].align, paLeft);

    // A menu that goes away leaves a plain button.
    delete menu;
    EXPECT_FALSE(whole->UsesDropdown());
    ClickOn(whole);
    EXPECT_EQ(shown.size(), 4u);
}

TEST_F(ButtonTest, TheHoverLookFollowsTheMouseAcrossButtonsAndTheApplication) {
    Ev(b[0], QEvent::MouseMove, 5, 5);
    EXPECT_EQ(TToolbarButton::HoverButton(), b[0]);
    EXPECT_TRUE(b[0]->MouseIn());
    EXPECT_EQ(b[0]->State(), stHot);
    QImage img = testwin::ClientPicture(*b[0]);
    EXPECT_EQ(Pixel(img, 0, 0), Px(clBtnHighlight)) << "a flat button shows its edge while hot";
    EXPECT_EQ(Pixel(testwin::ClientPicture(*b[1]), 0, 0), Px(clBtnFace)) << "and none otherwise";

    int exits = 0;
    b[0]->OnMouseExit = [&](TObject*) { ++exits; };
    Ev(b[1], QEvent::MouseMove, 5, 5);
    EXPECT_EQ(TToolbarButton::HoverButton(), b[1]);
    EXPECT_FALSE(b[0]->MouseIn());
    EXPECT_EQ(b[0]->State(), stUp);
    EXPECT_EQ(exits, 1);
    // A move anywhere else in the application takes the look away.
    f.form->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 300, 300);
    EXPECT_EQ(TToolbarButton::HoverButton(), nullptr);
    EXPECT_FALSE(b[1]->MouseIn());
    // So does the hover timer finding the cursor elsewhere.
    Ev(b[2], QEvent::MouseMove, 5, 5);
    ASSERT_EQ(TToolbarButton::HoverButton(), b[2]);
    ASSERT_TRUE(TToolbarButton::HoverTimer()->Enabled());
    EXPECT_EQ(TToolbarButton::HoverTimer()->Interval(), 125u);
    TToolbarButton::HoverTimer()->OnTimer(nullptr);
    EXPECT_EQ(TToolbarButton::HoverButton(), b[2]) << "still over it";
    plat::TrackCursor(f.form->ClientToScreen({300, 300}));
    TToolbarButton::HoverTimer()->OnTimer(nullptr);
    EXPECT_EQ(TToolbarButton::HoverButton(), nullptr);
    EXPECT_FALSE(TToolbarButton::HoverTimer()->Enabled());
    // And the application going inactive, unless the button shows its border anyway.
    Ev(b[3], QEvent::MouseMove, 5, 5);
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(b[3]->MouseIn());
    Ev(b[3], QEvent::MouseMove, 6, 5);
    EXPECT_FALSE(b[3]->MouseIn()) << "no hover look while another application is active";
    b[3]->SetShowBorderWhenInactive(true);
    Ev(b[3], QEvent::MouseMove, 5, 5);
    EXPECT_TRUE(b[3]->MouseIn());
    QApplication::setActiveWindow(f.form);
    QApplication::setActiveWindow(nullptr);
    EXPECT_TRUE(b[3]->MouseIn());
    QApplication::setActiveWindow(f.form);
}

TEST_F(ButtonTest, AfterAClickTheHoverLookStillFollowsTheMouse) {
    for (TToolbarButton* x : {b[0], b[1]}) {  // a plain button and a toggle
        if (x == b[1]) {
            x->SetGroupIndex(1);
            x->SetAllowAllUp(true);
        }
        Ev(x, QEvent::MouseMove, 5, 5);
        ClickOn(x);
        EXPECT_EQ(TToolbarButton::HoverButton(), x) << "the mouse stayed on it";
        EXPECT_TRUE(x->MouseIn());
        EXPECT_TRUE(TToolbarButton::HoverTimer()->Enabled());
        // The very next move leaves it.
        f.form->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 300, 300);
        EXPECT_EQ(TToolbarButton::HoverButton(), nullptr);
        EXPECT_FALSE(x->MouseIn());
        EXPECT_EQ(Pixel(testwin::ClientPicture(*x), 0, 0), Px(x->Down() ? clBtnShadow : clBtnFace))
            << "no raised border stays behind";
    }
}

TEST_F(ButtonTest, RepeatingClicksAtThePressThenOnItsTimerWhileHeldInside) {
    TToolbarButton* x = b[0];
    x->SetRepeating(true);
    Ev(x, QEvent::MouseButtonPress, 5, 5);
    EXPECT_EQ(clicks[0], 1) << "at the press";
    ASSERT_NE(x->RepeatTimer(), nullptr);
    EXPECT_EQ(x->RepeatTimer()->Interval(), 400u);
    EXPECT_TRUE(x->RepeatTimer()->Enabled());
    x->RepeatTimer()->OnTimer(nullptr);
    EXPECT_EQ(clicks[0], 2);
    EXPECT_EQ(x->RepeatTimer()->Interval(), 100u);
    x->RepeatTimer()->OnTimer(nullptr);
    EXPECT_EQ(clicks[0], 3);
    Ev(x, QEvent::MouseMove, 40, 5, ssLeft);
    x->RepeatTimer()->OnTimer(nullptr);
    EXPECT_EQ(clicks[0], 3) << "outside: the timer stops";
    EXPECT_FALSE(x->RepeatTimer()->Enabled());
    Ev(x, QEvent::MouseMove, 5, 5, ssLeft);
    EXPECT_TRUE(x->RepeatTimer()->Enabled()) << "back inside it runs again";
    x->RepeatTimer()->OnTimer(nullptr);
    EXPECT_EQ(clicks[0], 4);
    Ev(x, QEvent::MouseButtonRelease, 5, 5);
    EXPECT_EQ(clicks[0], 4) << "the release adds no click";
    EXPECT_EQ(x->RepeatTimer(), nullptr);
}

TEST_F(ButtonTest, GlyphStripsHoldWholeSquaresAndAnEmptyGlyphNeverDivides) {
    struct {
        int w, h, pictures;
    } cases[] = {{64, 16, 4}, {48, 16, 3}, {100, 16, 1}, {96, 16, 1}, {16, 16, 1}, {0, 0, 1}, {30, 0, 1}};
    for (auto& c : cases) {
        TBitmap g(c.w, c.h);
        b[0]->SetGlyph(g);
        EXPECT_EQ(b[0]->NumGlyphs(), c.pictures) << c.w << " x " << c.h;
    }
    b[0]->SetNumGlyphs(0);
    EXPECT_EQ(b[0]->NumGlyphs(), 1);
    b[0]->SetNumGlyphs(9);
    EXPECT_EQ(b[0]->NumGlyphs(), 5);
    // An empty glyph paints nothing and breaks nothing.
    TBitmap none;
    b[0]->SetGlyph(none);
    testwin::ClientPicture(*b[0]);
}

TEST_F(ButtonTest, GlyphsDrawTransparentAndDisabledOnesAreEmbossed) {
    TToolbarButton* x = b[0];
    TBitmap g;
    MakeGlyph(g);
    x->SetGlyph(g);
    // Centred in the 21 x 20 inside of the border: at (4, 3); the square at (10..13, 9..12).
    QImage img = testwin::ClientPicture(*x);
    EXPECT_EQ(Pixel(img, 10, 9), Px(clBlack));
    EXPECT_EQ(Pixel(img, 13, 12), Px(clBlack));
    EXPECT_EQ(Pixel(img, 5, 5), Px(clBtnFace)) << "the olive ground is transparent";
    // Pressed, the picture moves one pixel down and right.
    Ev(x, QEvent::MouseButtonPress, 5, 5);
    img = testwin::ClientPicture(*x);
    EXPECT_EQ(Pixel(img, 14, 13), Px(clBlack));
    EXPECT_EQ(Pixel(img, 10, 9), Px(clBtnFace));
    Ev(x, QEvent::MouseButtonRelease, 40, 5);

    // Disabled without a picture of its own: the shape in shadow, and in
    // highlight one pixel down and right, one pixel larger than the glyph.
    x->SetEnabled(false);
    img = testwin::ClientPicture(*x);
    EXPECT_EQ(Pixel(img, 10, 9), Px(clBtnShadow));
    EXPECT_EQ(Pixel(img, 13, 12), Px(clBtnShadow));
    EXPECT_EQ(Pixel(img, 14, 13), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 14, 10), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 9, 9), Px(clBtnFace));

    // A strip with a disabled picture: white becomes highlight, the rest stays.
    TBitmap two;
    MakeGlyph(two, 2, true);
    x->SetGlyph(two);
    EXPECT_EQ(x->NumGlyphs(), 2);
    img = testwin::ClientPicture(*x);
    EXPECT_EQ(Pixel(img, 10, 9), Px(clBlack));
    EXPECT_EQ(Pixel(img, 6, 5), Px(clBtnHighlight));
    // An image list serves the picture when it holds the index.
    x->SetEnabled(true);
    auto* list = new TImageList(f.form, 16, 16);
    TBitmap red(16, 16);
    red.Canvas().Brush().SetColor(clRed);
    red.Canvas().FillRect({0, 0, 16, 16});
    list->Add(red);
    x->SetImages(list);
    x->SetImageIndex(0);
    img = testwin::ClientPicture(*x);
    EXPECT_EQ(Pixel(img, 5, 5), Px(clRed));
    delete list;
    EXPECT_EQ(x->Images(), nullptr);
}

TEST_F(ButtonTest, ADownButtonAwayFromTheMouseShowsTheDitherAndCaptionsFollowTheDisplayMode) {
    TToolbarButton* x = b[0];
    x->SetGroupIndex(3);
    x->SetDown(true);
    QImage img = testwin::ClientPicture(*x);
    EXPECT_EQ(Pixel(img, 0, 0), Px(clBtnShadow)) << "sunken";
    EXPECT_NE(Pixel(img, 3, 3), Pixel(img, 4, 3)) << "dithered";
    EXPECT_EQ(Pixel(img, 3, 3), Pixel(img, 4, 4));

    TToolbarButton* y = b[1];
    y->SetWidth(60);
    y->SetCaption("&Go");
    auto dark = [](const QImage& i) {
        int n = 0;
        for (int py = 0; py < i.height(); ++py)
            for (int px = 0; px < i.width(); ++px) n += qGray(i.pixel(px, py)) < 80;
        return n;
    };
    EXPECT_GT(dark(testwin::ClientPicture(*y)), 5);
    y->SetDisplayMode(dmGlyphOnly);
    EXPECT_EQ(dark(testwin::ClientPicture(*y)), 0);
    // The caption's accelerator clicks, but not on a glyph-only button.
    EXPECT_FALSE(y->DialogChar('g'));
    y->SetDisplayMode(dmBoth);
    EXPECT_TRUE(y->DialogChar('g'));
    EXPECT_FALSE(y->DialogChar('x'));
    EXPECT_EQ(clicks[1], 1);
    y->SetDefault(true);
    EXPECT_TRUE(y->DialogKey(VK_RETURN, 0));
    EXPECT_FALSE(y->DialogKey(VK_RETURN, ssShift));
    EXPECT_FALSE(y->DialogKey(VK_ESCAPE, 0));
    EXPECT_EQ(clicks[1], 2);
}

TEST(GlyphList, SlotsAreReusedAndSmallImagesRefused) {
    TGlyphList list(16, 16);
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::black);
    EXPECT_EQ(list.Add(img), 0);
    EXPECT_EQ(list.Add(img), 1);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Add(img), 0) << "the first free slot";
    int masked = list.AddMasked(img, 0x000000u);
    EXPECT_EQ(qAlpha(list.Image(masked).pixel(3, 3)), 0);
    try {
        list.AddMasked(QImage(8, 16, QImage::Format_RGB32), 0);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Invalid image size");
    }
}

TEST(ToolGlyphs, EveryPictureIsSixteenSquareOnItsTransparentGround) {
    for (int g = 0; g <= static_cast<int>(ToolGlyph::Tempo); ++g) {
        TBitmap bmp;
        DrawToolGlyph(static_cast<ToolGlyph>(g), bmp);
        ASSERT_EQ(bmp.Width(), 16);
        ASSERT_EQ(bmp.Height(), 16);
        EXPECT_EQ(bmp.PixelRGB(0, 15), Px(kToolGlyphGround)) << g;
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) drawn += bmp.PixelRGB(x, y) != Px(kToolGlyphGround);
        EXPECT_GT(drawn, 20) << g;
    }
}
