/*
 * Checks the piano control at two levels: first the free functions that turn a height and a key
 * range into pixel sizes, then the live control driven by simulated mouse events on a test form.
 * The fixture fixes a 65 px height, which makes white keys 10 px wide, and its click helpers and
 * the expected widths rest on that. Clicks go through the control's own scroll offset to find a
 * key, and the selection is read back afterwards. A shared counter tells user actions, which
 * report a change, from setters, which don't.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/KWPianoKeyboard.h"
#include "controls/PianoGeometry.h"
#include "tests/platform/forms/TestWindows.h"

TEST(PianoGeometry, SizesFromTheHeight) {
    kw::PianoKeys k = kw::PianoKeysForHeight(65);
    EXPECT_EQ(k.whiteWidth, 10);
    EXPECT_EQ(k.blackWidth, 7);
    EXPECT_EQ(k.blackHeight, 37);
    // Offsets run over the twelve semitones of an octave: white keys fall on multiples of 10, and
    // a black key straddles a seam. Semitone 1 starts at 6 and is 7 wide, so it covers the seam at
    // 10.
    EXPECT_EQ(k.keyOffset, (std::array<int, 12>{0, 6, 10, 18, 20, 30, 36, 40, 47, 50, 58, 60}));
    EXPECT_EQ(kw::PianoKeysForHeight(5).whiteWidth, 1) << "never zero wide";
    // Key 12 has seven white keys below it, so the view scrolls by 7 * 10 = 70. Key 13 is black
    // and gives the same scroll.
    EXPECT_EQ(kw::PianoScrollX(12, 10), 70);
    EXPECT_EQ(kw::PianoScrollX(13, 10), 70) << "the white key at or below";
}

TEST(PianoGeometry, AutoWidthHoldsEveryWhiteKeyShown) {
    // Keys 12 (C) to 77 (F): 39 white keys.
    kw::PianoAutoSize a = kw::PianoAutoWidth(12, 65, 10);
    EXPECT_EQ(a.keyRange, 65);
    // Five octaves above key 12 hold 35 white keys, and C, D, E and F add four, so the width is
    // 393.
    EXPECT_EQ(a.width, 39 * 10 + 3);
    a = kw::PianoAutoWidth(12, 66, 10);  // a range ending on a black key ends on the white key below
    EXPECT_EQ(a.keyRange, 65);
    a = kw::PianoAutoWidth(100, 64, 10);  // never beyond key 127
    // 100 + 64 would be key 164, so the range is cut to 127 - 100 = 27, which spans 17 white keys.
    EXPECT_EQ(a.keyRange, 27);
    EXPECT_EQ(a.width, (kw::WhiteNumber(127) - kw::WhiteNumber(100) + 1) * 10 + 3);
}

namespace {
// The form is the keyboard's owner and parent, so TearDown deletes only the form. OnChange is
// attached last, after the setters have put the control in its starting state.
struct PianoTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm(600, 200);
    KWPianoKeyboard* kb = nullptr;
    int changes = 0;
    void SetUp() override {
        kb = new KWPianoKeyboard(form);
        kb->SetParent(form);
        kb->SetBounds(10, 10, 100, 65);
        kb->SetBottomKey(12);
        kb->SetKeyRange(65);
        kb->SetAutoSize(true);
        kb->OnChange = [this](TObject*) { ++changes; };
    }
    void TearDown() override { delete form; }
    // The middle of a white key (low on the key) and of a black key.
    TPoint WhiteAt(int key) { return {kw::WhiteKeyLeft(key, kb->ScrollX(), 10) + 5, 55}; }
    // Black keys are 37 px tall here, so y 20 hits one while y 55 in WhiteAt passes below them.
    // The 3 is half of the 7 px width.
    TPoint BlackAt(int key) { return {kw::BlackKeyLeft(key, kb->ScrollX(), kb->Keys()) + 3, 20}; }
    void Click(TPoint p, TMouseButton b = mbLeft) {
        kb->SimulateMouse(QEvent::MouseButtonPress, b, 0, p.x, p.y);
        kb->SimulateMouse(QEvent::MouseButtonRelease, b, 0, p.x, p.y);
    }
    // Keys come back in ascending order, whatever order they were selected in.
    std::vector<int> Selected() {
        std::vector<int> v;
        for (int i = 0; i < kb->SelectedKeysCount(); ++i) v.push_back(kb->SelectedKeys(i));
        return v;
    }
};
}  // namespace

TEST_F(PianoTest, AutoSizeShowsKeys12To77AndTheTopKeyCanBeClicked) {
    EXPECT_EQ(kb->KeyRange(), 65);
    EXPECT_EQ(kb->Width(), 393);
    EXPECT_EQ(kb->SelectedKey(), 12) << "key 1 was below the new bottom; single mode keeps one";
    Click(WhiteAt(77));
    EXPECT_EQ(kb->SelectedKey(), 77);
    Click(WhiteAt(12));
    EXPECT_EQ(kb->SelectedKey(), 12);
    Click(BlackAt(13));
    EXPECT_EQ(kb->SelectedKey(), 13);
    Click(BlackAt(75));
    EXPECT_EQ(kb->SelectedKey(), 75);
    EXPECT_EQ(changes, 4);
    // With F sharp shown, its left part would cover the right edge of F at this height. Since the
    // range ends at 77, that strip belongs to F.
    EXPECT_EQ(kb->KeyAt(kb->Width() - 6, 20), 77) << "the top of F: F sharp is not shown";
    // The picture: a selected white key is highlighted, others white; black keys black.
    QImage img = testwin::ClientPicture(*kb);
    TPoint w = WhiteAt(12), b = BlackAt(75), s = BlackAt(73);
    EXPECT_EQ(testwin::Pixel(img, w.x, w.y), testwin::Px(clWhite));
    EXPECT_EQ(testwin::Pixel(img, b.x, b.y), testwin::Px(clHighlight));
    EXPECT_EQ(testwin::Pixel(img, s.x, s.y), testwin::Px(clBlack));
    TPoint top = WhiteAt(77);
    EXPECT_EQ(testwin::Pixel(img, top.x, top.y), testwin::Px(clWhite)) << "the whole top key is drawn";
}

TEST_F(PianoTest, PressesOffTheKeysDoNothing) {
    int downs = 0;
    kb->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    // These x values lie at the outer edges of the 393 px control, beyond the keys. Such a press
    // is swallowed: even OnMouseDown stays silent.
    for (int x : {0, 1, kb->Width() - 3}) Click({x, 50});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(kb->SelectedKey(), 12);
}

TEST_F(PianoTest, ModesSelectAsTheyShould) {
    // Switching to multiple keeps the current selection, so key 12 is still there after the two
    // clicks.
    kb->SetInputMode(kbMultiple);
    Click(WhiteAt(60));
    Click(WhiteAt(40));
    EXPECT_EQ(Selected(), (std::vector<int>{12, 40, 60}));
    // SelectedKey answers 0 when several keys are selected, so 0 doesn't mean that the selection
    // is empty.
    EXPECT_EQ(kb->SelectedKey(), 0);
    Click(WhiteAt(40));
    EXPECT_EQ(Selected(), (std::vector<int>{12, 60})) << "a second press deselects";
    EXPECT_EQ(changes, 3);
    kb->SetSelectedKey(30);  // more than one selected: nothing
    EXPECT_EQ(Selected(), (std::vector<int>{12, 60}));
    kb->SetInputMode(kbSingle);  // keeps the lowest
    EXPECT_EQ(Selected(), (std::vector<int>{12}));
    kb->SetInputMode(kbMomentary);
    EXPECT_EQ(kb->SelectedKeysCount(), 0);
    // Momentary: held while pressed, following the pointer, released with the button.
    changes = 0;
    TPoint a = WhiteAt(48), b = WhiteAt(50);
    kb->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, a.x, a.y);
    EXPECT_EQ(Selected(), (std::vector<int>{48}));
    // Sliding from 48 to 50 swaps the held key and reports once, so press, move and release make
    // three changes.
    kb->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, b.x, b.y);
    EXPECT_EQ(Selected(), (std::vector<int>{50}));
    kb->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, b.x, b.y);
    EXPECT_EQ(kb->SelectedKeysCount(), 0);
    EXPECT_EQ(changes, 3);
    kb->SetInputMode(kbSingle);
    EXPECT_EQ(kb->SelectedKey(), 12) << "nothing selected: the bottom key";
}

TEST_F(PianoTest, RaisingTheBottomKeyDeselectsKeysBelowIt) {
    kb->SetInputMode(kbMultiple);
    kb->DeselectKey(12);
    kb->SelectKey(13);
    kb->SelectKey(30);
    kb->SelectKey(13);  // already selected
    kb->SelectKey(0);   // outside 1..127
    kb->SelectKey(128);
    EXPECT_EQ(Selected(), (std::vector<int>{13, 30}));
    kb->SetBottomKey(24);
    EXPECT_EQ(Selected(), (std::vector<int>{30}));
    // 0 is no valid key, so the bottom key stays at 24.
    kb->SetBottomKey(0);
    EXPECT_EQ(kb->BottomKey(), 24);
    // An index outside the selection gives 0 instead of failing.
    EXPECT_EQ(kb->SelectedKeys(5), 0);
    EXPECT_EQ(kb->SelectedKeys(-1), 0);
    kb->SetInputMode(kbSingle);
    kb->SetSelectedKey(40);
    EXPECT_EQ(kb->SelectedKey(), 40);
    EXPECT_EQ(changes, 0) << "setters never report";
}
