/*
 * Checks a rotary knob by setting its value, dragging it with simulated mouse events and reading
 * pixels back from its picture. The knob keeps a position from 0 to 1, and its value follows from
 * that through Min, Max and the scale. The fixture records what OnChange reports in a shared list,
 * which tests clear once their setup has fired. Both SetValue and drags fire it, but SetValue only
 * when the position moves, while a drag reports on each move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controls/KWDWKnob.h"
#include "controls/KnobGeometry.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
struct KnobTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    KWDWKnob* knob = nullptr;
    std::vector<double> changes;
    void SetUp() override {
        knob = new KWDWKnob(form);
        knob->SetParent(form);
        knob->SetBounds(10, 10, 35, 35);
        knob->OnChange = [this](TObject* s, double v) {
            EXPECT_EQ(s, static_cast<TObject*>(knob));
            changes.push_back(v);
        };
    }
    void TearDown() override { delete form; }
    // Plays a whole drag at a fixed x, since only the height matters. Moves carry the held left
    // button in their state as real ones do, and with no moves the release comes where the press
    // was.
    void Drag(int fromY, std::vector<int> ys, TShiftState keys = 0) {
        knob->SimulateMouse(QEvent::MouseButtonPress, mbLeft, keys, 17, fromY);
        for (int y : ys) knob->SimulateMouse(QEvent::MouseMove, mbLeft, keys.bits | ssLeft, 17, y);
        knob->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, keys, 17, ys.empty() ? fromY : ys.back());
    }
};
}  // namespace

TEST_F(KnobTest, SetValueFiresWithTheValuePassedWhenThePositionMoves) {
    // The position stops at 1.0, yet the handler is given the 2.0 that was passed, not the clamped
    // value.
    knob->SetValue(2.0);
    EXPECT_EQ(knob->Position(), 1.0);
    knob->SetValue(2.0);
    EXPECT_EQ(changes, (std::vector<double>{2.0})) << "the second call moves nothing";
    knob->SetValue(0.25);
    // Raising Min applies the old 0.25 again. It now lies below the range, so the position drops
    // from 0.25 to 0 and the handler gets 0.25, while Value reads 0.5.
    knob->SetMin(0.5);  // the old value again, clamped to the start
    EXPECT_EQ(knob->Position(), 0.0);
    EXPECT_EQ(changes, (std::vector<double>{2.0, 0.25, 0.25}));
    EXPECT_EQ(knob->Value(), 0.5);
}

TEST_F(KnobTest, NothingFiresWhileTheFormLoads) {
    form->BeginLoading();
    knob->SetValue(0.7);
    form->EndLoading();
    EXPECT_TRUE(changes.empty());
    EXPECT_DOUBLE_EQ(knob->Position(), 0.7);
}

TEST_F(KnobTest, LogarithmicScale) {
    knob->SetMin(20);
    knob->SetMax(20000);
    knob->SetScale(ksLogarithmic);
    changes.clear();
    // The square root of 20 * 20000, which is the middle of the range on a logarithmic scale.
    knob->SetValue(632.455532);
    EXPECT_NEAR(knob->Position(), 0.5, 1e-9);
    EXPECT_NEAR(knob->Value(), 632.455532, 1e-6);
    knob->SetMin(0);  // a log scale needs positive bounds: no NaN, the linear law instead
    EXPECT_FALSE(std::isnan(knob->Position()));
    knob->SetMax(0);
    EXPECT_FALSE(std::isnan(knob->Position()));
}

TEST_F(KnobTest, DraggingUpRaisesThePositionCtrlGivesATenth) {
    knob->SetValue(0.5);
    changes.clear();
    // A hundred pixels cover the whole range whatever the knob's size, so 10 pixels up add 0.1,
    // and with Ctrl 0.01.
    Drag(20, {10});
    EXPECT_NEAR(knob->Position(), 0.6, 1e-12);
    Drag(20, {10}, ssCtrl);
    EXPECT_NEAR(knob->Position(), 0.61, 1e-12);
    Drag(20, {20}, 0);  // a move without vertical change still reports
    EXPECT_EQ(changes.size(), 3u);
    changes.clear();
    // The first move is already 100 pixels above the press and reaches the end from 0.61. The next
    // two cannot raise the position but still report it.
    Drag(20, {-80, -90, -100});  // past the end
    EXPECT_EQ(knob->Position(), 1.0);
    EXPECT_EQ(changes, (std::vector<double>{1.0, 1.0, 1.0}));
    // Without a press the knob does not hold the mouse: moves change nothing.
    knob->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 17, 200);
    EXPECT_EQ(knob->Position(), 1.0);
}

TEST_F(KnobTest, MouseEventsFireAroundTheDrag) {
    std::vector<std::string> log;
    knob->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("down"); };
    knob->OnMouseMove = [&](TObject*, TShiftState, int, int) { log.push_back("move"); };
    knob->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    knob->OnChange = [&](TObject*, double) { log.push_back("change"); };
    Drag(20, {15});
    // OnMouseMove runs before the position changes, so a handler there still sees the old one.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "move", "change", "up"}));
}

TEST_F(KnobTest, PointerIsPaintedWhereThePositionSays) {
    knob->SetBounds(10, 10, 100, 100);
    for (double p : {0.0, 0.5, 1.0}) {
        knob->SetValue(p);
        QImage img = testwin::ClientPicture(*knob);
        TRect dial = knob->DialRect();
        EXPECT_EQ(dial, Bounds(2, 2, 96, 96)) << "the client square less the ring";
        auto poly = kw::PointerPolygon(p, dial);
        EXPECT_EQ(knob->PointerPolygon(), poly);
        // The middle of the pointer is dark; the dial's centre is the face colour.
        int cx = (poly[0].x + poly[1].x + poly[2].x + poly[3].x) / 4;
        int cy = (poly[0].y + poly[1].y + poly[2].y + poly[3].y) / 4;
        EXPECT_EQ(testwin::Pixel(img, cx, cy), testwin::Px(cl3DDkShadow)) << "p " << p;
        EXPECT_EQ(testwin::Pixel(img, 50, 50), testwin::Px(clBtnFace));
    }
}

TEST_F(KnobTest, TicksShrinkTheDialAndNeverLoop) {
    knob->SetBounds(10, 10, 60, 60);
    knob->SetTickStyle(tsAuto);
    knob->SetFrequency(0);  // would never end
    (void)testwin::ClientPicture(*knob);
    // Ticks take 4 + 3 pixels and the ring 2, so 9 on each side, and 60 - 18 leaves 42.
    EXPECT_EQ(knob->DialRect(), Bounds(9, 9, 42, 42)) << "shrunk by the tick length + 3, then the ring";
    knob->SetFrequency(-1);
    knob->SetMin(20);
    knob->SetMax(20000);
    // Positive, but far too small to change 20 when added to it, so a check for zero or negative
    // steps alone would not end a loop over the ticks.
    knob->SetFrequency(1e-300);
    (void)testwin::ClientPicture(*knob);
    knob->SetTickStyle(tsManual);
    knob->AddTick(0.5);
    knob->AddTick(0.25);
    EXPECT_EQ(knob->Ticks(), (std::vector<double>{0.25, 0.5})) << "added at the front";
    knob->ClearTicks();
    EXPECT_TRUE(knob->Ticks().empty());
}
