#include <gtest/gtest.h>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ScrollBox.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
struct ScrollBoxTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm(400, 300);
    TScrollBox* box = nullptr;
    void SetUp() override {
        box = new TScrollBox(form);
        box->SetParent(form);
        box->SetBorderStyle(bsNone);
        box->SetBounds(0, 0, 200, 100);
        box->HorzScrollBar().SetIncrement(10);
        box->VertScrollBar().SetIncrement(10);
    }
    void TearDown() override { delete form; }
    TPanel* Child(int l, int t, int w, int h) {
        auto* p = new TPanel(form);
        p->SetParent(box);
        p->SetBounds(l, t, w, h);
        return p;
    }
};
}  // namespace

TEST_F(ScrollBoxTest, RangeFollowsTheChildren) {
    EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
    TPanel* a = Child(20, 10, 50, 50);
    EXPECT_EQ(box->HorzScrollBar().Range(), 70);
    EXPECT_FALSE(box->VertScrollBar().IsScrollBarVisible());
    a->SetBounds(300, 10, 50, 50);  // beyond the right edge
    EXPECT_EQ(box->HorzScrollBar().Range(), 350);
    EXPECT_TRUE(box->HorzScrollBar().IsScrollBarVisible());
    EXPECT_EQ(box->ClientHeight(), 100 - 16) << "the bar takes its room from the client area";
    TPanel* b = Child(0, 200, 10, 10);
    EXPECT_EQ(box->VertScrollBar().Range(), 210);
    EXPECT_TRUE(box->VertScrollBar().IsScrollBarVisible());
    b->Hide();
    EXPECT_EQ(box->VertScrollBar().Range(), 60);
    EXPECT_FALSE(box->VertScrollBar().IsScrollBarVisible());
    delete a;
    EXPECT_EQ(box->HorzScrollBar().Range(), 0);
    EXPECT_FALSE(box->HorzScrollBar().IsScrollBarVisible());
}

TEST_F(ScrollBoxTest, ScrollingMovesTheChildren) {
    TPanel* a = Child(20, 10, 50, 50);
    TPanel* far = Child(380, 250, 20, 20);
    box->HorzScrollBar().SetPosition(100);
    EXPECT_EQ(box->HorzScrollBar().Position(), 100);
    EXPECT_EQ(a->Left(), -80);
    EXPECT_EQ(far->Left(), 280);
    box->VertScrollBar().SetPosition(1000);  // held at the end
    int vmax = 270 - box->ClientHeight();
    EXPECT_EQ(box->VertScrollBar().Position(), vmax);
    EXPECT_EQ(a->Top(), 10 - vmax);
    EXPECT_EQ(box->HorzScrollBar().Range(), 400) << "scrolling does not change the range";
    box->HorzScrollBar().SetPosition(-5);
    EXPECT_EQ(box->HorzScrollBar().Position(), 0);
    EXPECT_EQ(a->Left(), 20);
    // Removing the far child shrinks the range and scrolls back so nothing is left hanging.
    delete far;
    EXPECT_EQ(box->VertScrollBar().Position(), 0);
    EXPECT_EQ(a->Top(), 10);
}

TEST_F(ScrollBoxTest, ScrollInViewShowsAChildWhole) {
    TPanel* a = Child(20, 10, 50, 50);
    TPanel* right = Child(500, 20, 40, 40);
    box->ScrollInView(right);
    EXPECT_EQ(right->Left() + right->Width(), box->ClientWidth());
    box->ScrollInView(a);
    EXPECT_EQ(a->Left(), 0);
    TPanel* wide = Child(600, 0, 500, 10);  // larger than the client area: its left edge shows
    box->ScrollInView(wide);
    EXPECT_EQ(wide->Left(), 0);
}

TEST_F(ScrollBoxTest, UserScrollsByIncrementsAndTheWheel) {
    TPanel* a = Child(0, 0, 50, 500);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &down);
    EXPECT_EQ(box->VertScrollBar().Position(), 10 * QApplication::wheelScrollLines());
    EXPECT_EQ(a->Top(), -box->VertScrollBar().Position());
}

TEST_F(ScrollBoxTest, ScrollingIsNoChangeOfBoundsForTheChildren) {
    // A child that adjusts every bounds change it is given (as the editors
    // snap theirs) must not hear of scrolling.
    struct Snapping : TPanel {
        using TPanel::TPanel;
        int calls = 0;
        void SetBounds(int l, int t, int w, int h) override {
            ++calls;
            TPanel::SetBounds(l, t, w, h);
        }
    };
    auto* s = new Snapping(form);
    s->SetParent(box);
    s->SetBounds(30, 40, 500, 300);
    s->calls = 0;
    box->HorzScrollBar().SetPosition(25);
    box->VertScrollBar().SetPosition(15);
    EXPECT_EQ(s->calls, 0);
    EXPECT_EQ(s->Left(), 5);
    EXPECT_EQ(s->Top(), 25);
}
