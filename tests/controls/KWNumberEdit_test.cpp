/*
 * Drives a number field, made of a text edit, a status strip and an up-down button, with simulated
 * keys and mouse, and checks that value, text, status and change events fit together. Typed text
 * is judged after each keystroke and may stay different from the value it yields, while keys and
 * drags step the value and rewrite the text. Changes made by the user land in the changes list
 * through OnChange; values and bounds set by code must add nothing to it. Several tests rest on
 * the initial Max of 100.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <vector>

#include "controls/KWNumberEdit.h"
#include "tests/platform/forms/TestWindows.h"

using testwin::SendKey;
using testwin::TypeText;

namespace {
struct NumberEditTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    KWNumberEdit* edit = nullptr;
    std::vector<double> changes;
    void SetUp() override {
        edit = new KWNumberEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 80, 30);
        edit->OnChange = [this](TObject*, double v) { changes.push_back(v); };
    }
    void TearDown() override { delete form; }
    QLineEdit* Line() { return edit->Edit().LineEdit(); }
    // Empties the field by key and types one character at a time, so each prefix is judged as a
    // number of its own. The emptied field adds no change.
    void Retype(const std::string& s) {
        Line()->selectAll();
        SendKey(Line(), Qt::Key_Delete);
        TypeText(Line(), s);
    }
    // Max has to be raised before the value is set: under the initial Max of 100, 120 would be
    // held to 100.
    void Tempo() {
        edit->SetMax(240);
        edit->SetMin(1);
        edit->SetValue(120);
    }
};
}  // namespace

// The height of 30 asked for in SetUp is held to 21. Of the 76 px inside, the button takes the
// last 13, from 63, and the strip the 10 before it, from 53.
TEST_F(NumberEditTest, LayoutIsFixedAt21High) {
    EXPECT_EQ(edit->Height(), 21);
    EXPECT_EQ(edit->ClientWidth(), 76);
    EXPECT_EQ(edit->Edit().BoundsRect(), Bounds(1, 1, 53, 16));
    EXPECT_EQ(edit->StatusRect(), (TRect{53, 0, 63, 17}));
    EXPECT_EQ(edit->Button().BoundsRect(), Bounds(63, 0, 13, 17));
    EXPECT_EQ(edit->Edit().Text(), "0");
}

TEST_F(NumberEditTest, TypingAboveMaxTakesMaxOnceAndKeepsTheText) {
    Tempo();
    EXPECT_EQ(edit->Edit().Text(), "120.0");
    Retype("250");
    EXPECT_EQ(edit->Value(), 240);
    // The prefixes 2 and 25 are within range and fire as they are typed; only the last digit
    // passes Max.
    EXPECT_EQ(changes, (std::vector<double>{2, 25, 240})) << "250 counts as 240, once";
    EXPECT_EQ(edit->Edit().Text(), "250");
    EXPECT_EQ(edit->Status(), kw::EditStatus::AboveMax);
    QImage img = testwin::ClientPicture(*edit);
    TRect s = edit->StatusRect();
    int cx = (s.Left + s.Right) / 2, cy = (s.Top + s.Bottom) / 2;
    EXPECT_EQ(testwin::Pixel(img, cx, cy), 0xFF0000u) << "the plus mark";
    // A point above the centre tells the plus from a plain horizontal bar.
    EXPECT_EQ(testwin::Pixel(img, cx, cy - 2), 0xFF0000u);
    changes.clear();
    SendKey(Line(), Qt::Key_Up);  // only rewrites the value
    EXPECT_EQ(edit->Edit().Text(), "240.0");
    EXPECT_EQ(edit->Status(), kw::EditStatus::Accepted);
    EXPECT_TRUE(changes.empty());
    img = testwin::ClientPicture(*edit);
    EXPECT_EQ(testwin::Pixel(img, cx, cy), testwin::Px(clWindow));
}

TEST_F(NumberEditTest, BadTextLeavesTheValueAndShowsACross) {
    edit->SetValue(5);
    changes.clear();
    Retype("1.2.3");
    EXPECT_EQ(edit->Edit().Text(), "1.2.3");
    EXPECT_EQ(edit->Status(), kw::EditStatus::NotANumber);
    EXPECT_EQ(edit->Value(), 1.2) << "1.2 was accepted on the way";
    changes.clear();
    // The first Backspace leaves "1.2.", which is still no number; the second leaves 1.2.
    SendKey(Line(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    SendKey(Line(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->Edit().Text(), "1.2");
    EXPECT_EQ(edit->Status(), kw::EditStatus::Accepted);
    EXPECT_TRUE(changes.empty()) << "1.2 is the value already";
    // Pasted text skips the key filter: "nan" and "inf" are still refused.
    for (const char* bad : {"nan", "inf", "-inf", "0x1A"}) {
        // The C function strtod would accept all four texts, so a plain conversion does not
        // suffice to refuse them.
        Line()->setText(bad);
        EXPECT_EQ(edit->Status(), kw::EditStatus::NotANumber) << bad;
        EXPECT_EQ(edit->Value(), 1.2);
    }
}

TEST_F(NumberEditTest, KeysStepOnTheGridAndTheFilterDropsLetters) {
    edit->SetValue(37.3);
    // The step of 1 is added first and the sum then rounded to the grid: 37.3 + 1 = 38.3 gives 38.
    // Down gives 37.3 - 1 = 36.3, so 36 and not 37.
    SendKey(Line(), Qt::Key_Up);
    EXPECT_EQ(edit->Value(), 38);
    EXPECT_EQ(Line()->selectedText(), "38.0");
    edit->SetValue(37.3);
    SendKey(Line(), Qt::Key_Down);
    EXPECT_EQ(edit->Value(), 36);
    // Ctrl makes the step a tenth as large, from 36 to 36.1.
    SendKey(Line(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(edit->Value(), 36.1);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], 38);
    EXPECT_EQ(changes[1], 36);
    edit->SetMin(-30);
    edit->SetMax(30);
    // The step follows the width of the range: 60 gives 0.5, and the finer step brings a second
    // decimal to the text below.
    EXPECT_EQ(edit->AutoStep(), 0.5);
    edit->SetValue(-1);
    SendKey(Line(), Qt::Key_Down);
    EXPECT_EQ(edit->Edit().Text(), "-1.50");
    SendKey(Line(), Qt::Key_Up);
    EXPECT_EQ(edit->Value(), -1.0);
    Line()->clear();
    TypeText(Line(), "a-2x.5");
    EXPECT_EQ(edit->Edit().Text(), "-2.5");
    edit->SetIntegersOnly(true);
    Line()->clear();
    TypeText(Line(), "7.5");
    EXPECT_EQ(edit->Edit().Text(), "75") << "no point for integers";
}

TEST_F(NumberEditTest, CopyAndPasteKeysPassTheFilter) {
    QApplication::clipboard()->setText("42");
    Line()->clear();
    // The event carries the letter v, which the filter drops when typed plain; with Ctrl held it
    // has to reach the edit for the paste to happen.
    SendKey(Line(), Qt::Key_V, Qt::ControlModifier, "v");
    EXPECT_EQ(edit->Edit().Text(), "42");
    EXPECT_EQ(edit->Value(), 42);
}

TEST_F(NumberEditTest, SetValueFiresNothingEvenWhenTheTextReadsBackOtherwise) {
    edit->SetValue(500);
    EXPECT_EQ(edit->Value(), 100);
    EXPECT_EQ(edit->Edit().Text(), "100.0");
    // Reading the shown text back would turn the value into 0.3 and fire a change.
    edit->SetValue(0.1 + 0.2);  // shown as 0.3, which is not the value
    EXPECT_EQ(edit->Value(), 0.1 + 0.2);
    edit->SetMin(50);
    edit->SetMax(60);
    EXPECT_EQ(edit->Value(), 50);
    EXPECT_TRUE(changes.empty());
}

TEST_F(NumberEditTest, EqualBoundsNeverHang) {
    edit->SetMin(200);  // above Max: Max follows
    EXPECT_EQ(edit->Max(), 200);
    EXPECT_EQ(edit->Value(), 200);
    // A range of zero width still has to yield a usable step; both keys then end at 200, so no
    // change fires.
    EXPECT_EQ(edit->AutoStep(), 1.0);
    SendKey(Line(), Qt::Key_Up);
    SendKey(Line(), Qt::Key_Down);
    EXPECT_EQ(edit->Value(), 200);
    EXPECT_TRUE(changes.empty());
}

TEST_F(NumberEditTest, DraggingTheButtonStepsPerPixelWithTheResizeCursor) {
    edit->SetValue(37);
    KWEditUpDownButton& b = edit->Button();
    b.SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 6, 8);
    EXPECT_TRUE(b.Dragging());
    EXPECT_EQ(b.State(), 2);
    EXPECT_EQ(Screen().Cursor(), crSizeNS);
    b.SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 6, 7);
    EXPECT_EQ(edit->Value(), 38);
    // Ctrl counts for the move that carries it, so this pixel adds 0.1 although the one before
    // added 1.
    b.SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft | ssCtrl, 6, 6);
    EXPECT_DOUBLE_EQ(edit->Value(), 38.1);
    b.SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 6, 6);  // no vertical move, no step
    b.SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 6, 6);
    EXPECT_FALSE(b.Dragging());
    EXPECT_EQ(Screen().Cursor(), crDefault);
    EXPECT_TRUE(edit->Edit().Focused());
    edit->SetValue(37);
    // Only the distance matters: y 28 lies below the 17 px high button, which leaves room for 20
    // px upwards.
    b.SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 6, 28);
    // One move of 20 px makes a single change: 37 + 20 = 57, rounded to the nearest multiple of
    // 20, is 60.
    b.SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 6, 8);
    b.SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 6, 8);
    EXPECT_EQ(edit->Value(), 60) << "20 steps of 1 from 37, on the grid of 20";
    // The three are 38, 38.1 and 60; setting 37 in between adds none.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2], 60);
}

TEST_F(NumberEditTest, DisablingReachesTheEditAndTheButton) {
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->Edit().LineEdit()->isEnabled());
    EXPECT_FALSE(edit->Button().isEnabled());
    edit->SetEnabled(true);
    EXPECT_TRUE(edit->Button().isEnabled());
}

TEST_F(NumberEditTest, APressOnThePanelRewritesTheTextAndFocusesTheEdit) {
    edit->SetValue(12);
    // Refused text leaves the value at 12, and that is what the press has to bring back.
    Line()->setText("bad");
    edit->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 57, 5);  // the status strip
    edit->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 57, 5);
    EXPECT_EQ(edit->Edit().Text(), "12.0");
    EXPECT_TRUE(edit->Edit().Focused());
}
