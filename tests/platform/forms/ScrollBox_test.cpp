#include <gtest/gtest.h>

#include <vector>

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

// Children that come while the box holds its updates leave its range, bars and scrolling as
// they are, and are not repainted one by one; the last EndUpdate leaves the box, and every
// child, where bringing each into view as it came would have left them. Children that go
// while it holds them: the same.
TEST_F(ScrollBoxTest, HeldUpdatesEndWhereBringingEachChildIntoViewInTurnEnds) {
    struct Place {
        int left, top, width, height;  // in the content
    };
    const std::vector<std::vector<Place>> cases = {
        {{20, 10, 50, 50}, {500, 20, 40, 40}, {30, 400, 60, 30}, {10, 20, 30, 30}},  // out and back again
        {{0, 0, 50, 50}, {600, 0, 500, 10}},                                         // wider than the view
        {{250, 150, 20, 20}, {100, 50, 20, 20}},                                     // the last in view already
        {{10, 300, 20, 20}, {10, 600, 20, 20}, {10, 900, 20, 20}, {300, 40, 20, 20}},
        {{150, 10, 40, 40}, {10, 85, 20, 20}},  // the second needs the bar the first brought
    };
    auto makeBox = [this](int top) {
        auto* b = new TScrollBox(form);
        b->SetParent(form);
        b->SetBorderStyle(bsNone);
        b->SetBounds(0, top, 200, 100);
        return b;
    };
    auto add = [this](TScrollBox* b, const Place& p) {
        auto* c = new TPanel(form);
        c->SetParent(b);
        c->SetBounds(p.left - b->HorzScrollBar().Position(), p.top - b->VertScrollBar().Position(), p.width,
                     p.height);
        return c;
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        TScrollBox* one = makeBox(0);
        TScrollBox* held = makeBox(120);
        Child(5, 5, 10, 10)->SetParent(one);  // one child there from the start in each
        Child(5, 5, 10, 10)->SetParent(held);
        held->BeginUpdate();
        held->BeginUpdate();  // nested: only the last end counts
        std::vector<TPanel*> ones, helds;
        for (const Place& p : cases[k]) {
            ones.push_back(add(one, p));
            one->ScrollInView(ones.back());
            helds.push_back(add(held, p));
            held->ScrollInView(helds.back());
            EXPECT_EQ(held->HorzScrollBar().Range(), 15) << "held: the range waits";
            EXPECT_EQ(held->HorzScrollBar().Position(), 0) << "held: nothing scrolls";
            EXPECT_EQ(held->VertScrollBar().Position(), 0);
            EXPECT_FALSE(helds.back()->updatesEnabled()) << "held: nothing repaints";
        }
        held->EndUpdate();
        EXPECT_EQ(held->HorzScrollBar().Range(), 15) << "the inner end changes nothing";
        held->EndUpdate();
        EXPECT_TRUE(held->Redraw());
        EXPECT_TRUE(helds.back()->updatesEnabled());
        auto same = [&] {
            EXPECT_EQ(held->HorzScrollBar().Position(), one->HorzScrollBar().Position());
            EXPECT_EQ(held->VertScrollBar().Position(), one->VertScrollBar().Position());
            EXPECT_EQ(held->HorzScrollBar().Range(), one->HorzScrollBar().Range());
            EXPECT_EQ(held->VertScrollBar().Range(), one->VertScrollBar().Range());
            EXPECT_EQ(held->HorzScrollBar().IsScrollBarVisible(), one->HorzScrollBar().IsScrollBarVisible());
            EXPECT_EQ(held->VertScrollBar().IsScrollBarVisible(), one->VertScrollBar().IsScrollBarVisible());
            for (std::size_t i = 0; i < ones.size(); ++i) {
                EXPECT_EQ(helds[i]->Left(), ones[i]->Left()) << i;
                EXPECT_EQ(helds[i]->Top(), ones[i]->Top()) << i;
            }
        };
        same();
        // Going, the last first, as a patch's editors go: the same.
        held->BeginUpdate();
        const int hPosition = held->HorzScrollBar().Position(), vRange = held->VertScrollBar().Range();
        while (ones.size() > 1) {
            delete ones.back();
            ones.pop_back();
            delete helds.back();
            helds.pop_back();
            EXPECT_EQ(held->VertScrollBar().Range(), vRange) << "held: the range waits";
            EXPECT_EQ(held->HorzScrollBar().Position(), hPosition) << "held: nothing scrolls";
        }
        held->EndUpdate();
        same();
        delete one;
        delete held;
    }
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
