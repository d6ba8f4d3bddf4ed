/*
 * Drives a splitter bar with simulated mouse input on a real form and checks what it does to the
 * panel it resizes. A press starts the split, moves shift just a drawn line, and the release gives
 * the target its new size, after which the form's alignment moves the bar and the remaining panel.
 * The fixture puts a left panel, the bar and a client-filling panel side by side and records the
 * bar's events in a log. The tests then cover size limits, refused targets, a target deleted in
 * mid-drag and a horizontal bar.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/WinSplit.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
struct SplitTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm(400, 300);
    TPanel* left = nullptr;
    TPanel* rest = nullptr;
    TWinSplit* split = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        left = new TPanel(form);
        left->SetParent(form);
        left->SetBounds(0, 0, 100, 300);
        left->SetAlign(alLeft);
        split = new TWinSplit(form);
        split->SetParent(form);
        // The bar starts at the target's right edge. Its alignment is not set here; it comes from
        // the target given below.
        split->SetLeft(100);
        split->SetBevelOuter(bvNone);
        split->SetTargetControl(left);
        split->SetMinTargetSize(30);
        split->SetMaxTargetSize(250);
        rest = new TPanel(form);
        rest->SetParent(form);
        rest->SetAlign(alClient);
        split->OnBeginSplit = [this](TObject*) { log.push_back("begin"); };
        split->OnMoveSplit = [this](TObject*) { log.push_back("move"); };
        split->OnEndSplit = [this](TObject*) { log.push_back("end"); };
    }
    // The form owns the panels and the bar, so deleting it frees them too.
    void TearDown() override { delete form; }
    // Coordinates are relative to the bar, not to the form.
    void Press(int x, int y, TShiftState s = 0) { split->SimulateMouse(QEvent::MouseButtonPress, mbLeft, s, x, y); }
    void Move(int x, int y) { split->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, x, y); }
    void Release(int x, int y) { split->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, x, y); }
};
}  // namespace

TEST_F(SplitTest, SitsBesideItsTargetAndResizesItOnRelease) {
    EXPECT_TRUE(split->Vertical());
    EXPECT_EQ(split->Align(), alLeft);
    EXPECT_EQ(split->Cursor(), crHSplit);
    EXPECT_EQ(split->BoundsRect(), Rect(100, 0, 103, 300));
    Press(1, 50);
    EXPECT_TRUE(split->Splitting());
    EXPECT_EQ(split->SplitLine(), Rect(100, 0, 103, 300));
    Move(50, 60);  // the offset is the pointer's x in the bar
    EXPECT_EQ(split->SplitOffset(), (TPoint{50, 0}));
    EXPECT_EQ(split->SplitLine(), Rect(150, 0, 153, 300));
    EXPECT_EQ(left->Width(), 100) << "nothing moves until the release";
    // The line inverts what lies under it.
    QImage img = testwin::ClientPicture(*form);
    // XOR with white equals the complement within 24 bits. x 151 is the middle of the line at
    // 150..153, over the panel that fills the rest of the form.
    EXPECT_EQ(testwin::Pixel(img, 151, 100), 0xFFFFFFu & ~testwin::Px(clBtnFace));
    Release(50, 60);
    EXPECT_FALSE(split->Splitting());
    EXPECT_TRUE(split->SplitLine().IsEmpty());
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(split->Left(), 150);
    // The bar keeps its width of 3, so the remaining panel starts at 150 + 3.
    EXPECT_EQ(rest->Left(), 153);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "move", "end"}));
    // A press and release without a move changes nothing.
    Press(1, 50);
    Release(1, 50);
    EXPECT_EQ(left->Width(), 150);
    // The pointer is at x 1 in the bar, yet the offset is 0: the press must not take over its own
    // x, nor keep the 50 of the previous drag, or a mere click would resize the target.
    EXPECT_EQ(split->SplitOffset(), (TPoint{0, 0}));
}

TEST_F(SplitTest, TheLineStopsAtTheLimits) {
    Press(1, 50);
    Move(-500, 50);
    EXPECT_EQ(split->SplitLine().Left, 30) << "where the target would be 30 wide";
    Release(-500, 50);
    EXPECT_EQ(left->Width(), 30);
    // The bar now stands at 30, so moving to 900 asks for 930 and is held at 250.
    Press(1, 50);
    Move(900, 50);
    EXPECT_EQ(split->SplitLine().Left, 250);
    Release(900, 50);
    EXPECT_EQ(left->Width(), 250);
}

// The limit being set gives way to the other one: with the maximum at 50 a minimum of 100 becomes
// 50, and with the minimum at 30 a maximum of 10 becomes 30.
TEST_F(SplitTest, LimitsHoldEachOther) {
    split->SetMaxTargetSize(50);
    split->SetMinTargetSize(100);
    EXPECT_EQ(split->MinTargetSize(), 50);
    split->SetMaxTargetSize(0);
    split->SetMinTargetSize(30);
    split->SetMaxTargetSize(10);
    EXPECT_EQ(split->MaxTargetSize(), 30);
    split->SetMaxTargetSize(-20);  // a client narrower than its margin
    EXPECT_EQ(split->MaxTargetSize(), 30);
    split->SetMinTargetSize(-5);
    EXPECT_EQ(split->MinTargetSize(), 0);
}

TEST_F(SplitTest, OnlyAPlainLeftPressSplits) {
    Press(1, 50, ssShift);
    EXPECT_FALSE(split->Splitting());
    Release(1, 50);
    split->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 1, 50);
    EXPECT_FALSE(split->Splitting());
    split->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 1, 50);
    // A refused press raises no begin, and the release after it no end.
    EXPECT_TRUE(log.empty());
}

TEST_F(SplitTest, TargetsWithoutAnEdgeAreRefused) {
    // This panel lives on the stack and is destroyed before TearDown deletes the form. It has no
    // alignment, so no edge for a bar to follow.
    TPanel free(form);
    free.SetParent(form);
    split->SetTargetControl(&free);
    // The refused target also replaces the earlier one: the bar lets go of the left panel and
    // loses its alignment.
    EXPECT_EQ(split->TargetControl(), nullptr);
    EXPECT_EQ(split->Align(), alNone);
    split->SetTargetControl(rest);  // alClient
    EXPECT_EQ(split->TargetControl(), nullptr);
    Press(1, 50);
    EXPECT_FALSE(split->Splitting()) << "no target: nothing to do";
    Release(1, 50);
    split->SetTargetControl(split);
    EXPECT_EQ(split->TargetControl(), nullptr);
}

TEST_F(SplitTest, RemovingTheTargetWhileDraggingEndsWithoutResizing) {
    Press(1, 50);
    Move(40, 50);
    int restLeft = rest->Left();
    delete left;
    // The form no longer holds this panel, and the pointer must not be used again.
    left = nullptr;
    EXPECT_FALSE(split->Splitting());
    EXPECT_EQ(split->TargetControl(), nullptr);
    EXPECT_TRUE(split->SplitLine().IsEmpty());
    // The mouse button is still down for the user, so further moves and a release arrive after the
    // drag has ended and must do nothing.
    Move(80, 50);
    Release(80, 50);
    EXPECT_EQ(log.back(), "end");
    EXPECT_LE(rest->Left(), restLeft);
}

TEST_F(SplitTest, HorizontalBarsResizeByHeight) {
    TPanel top(form);
    top.SetParent(form);
    top.SetBounds(0, 0, 400, 80);
    top.SetAlign(alTop);
    // Declared after its target, the bar is destroyed first and never outlives it.
    TWinSplit bar(form);
    bar.SetParent(form);
    bar.SetTop(80);
    bar.SetTargetControl(&top);
    EXPECT_FALSE(bar.Vertical());
    EXPECT_EQ(bar.Cursor(), crVSplit);
    bar.SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 50, 1);
    // The pointer also moves 250 sideways, which a horizontal bar ignores; y 20 makes the height
    // 80 + 20 = 100.
    bar.SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 300, 20);
    bar.SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 300, 20);
    EXPECT_EQ(top.Height(), 100);
}
