#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "controls/KWRangeSlider.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
struct RangeSliderTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    KWRangeSlider* rs = nullptr;
    std::vector<std::pair<double, double>> changes;
    void SetUp() override {
        rs = new KWRangeSlider(form);
        rs->SetParent(form);
        rs->SetBounds(10, 10, 35, 111);  // vertical, 95 px of travel
        rs->OnChange = [this](TObject* s, double a, double b) {
            EXPECT_EQ(s, static_cast<TObject*>(rs));
            changes.emplace_back(a, b);
        };
    }
    void TearDown() override { delete form; }
    // d: pixels above the bottom edge (Height - Y).
    void Press(int d, TShiftState keys = 0, TMouseButton b = mbLeft) {
        rs->SimulateMouse(QEvent::MouseButtonPress, b, keys, 17, 111 - d);
    }
    void MoveTo(int d, TShiftState keys = 0) { rs->SimulateMouse(QEvent::MouseMove, mbLeft, keys.bits | ssLeft, 17, 111 - d); }
    void Release(int d, TShiftState keys = 0) { rs->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, keys, 17, 111 - d); }
    void Drag(int from, int to, TShiftState keys = 0) {
        Press(from, keys);
        MoveTo(to, keys);
        Release(to, keys);
    }
    void Set(double p0, double p1) {
        rs->SetValue0(p0);
        rs->SetValue1(p1);
    }
};
}  // namespace

TEST_F(RangeSliderTest, PressGrabsTheUpperThumbWhereZonesOverlap) {
    Set(0, 0);
    struct {
        int d;
        kw::RangeGrab grab;
    } cases[] = {{0, kw::RangeGrab::Lower}, {6, kw::RangeGrab::Lower}, {7, kw::RangeGrab::Upper},
                 {8, kw::RangeGrab::Upper}, {15, kw::RangeGrab::Upper}, {16, kw::RangeGrab::None}};
    for (auto& c : cases) {
        Press(c.d);
        EXPECT_EQ(rs->Grabbed(), c.grab) << "d " << c.d;
        Release(c.d);
    }
}

TEST_F(RangeSliderTest, DragsStopAtTheOtherThumbAndAtTheEnds) {
    // The lower thumb dragged up past the upper one stops at it.
    Set(0.2, 0.5);
    Drag(23, 83);
    EXPECT_DOUBLE_EQ(rs->Position0(), 0.5);
    EXPECT_DOUBLE_EQ(rs->Position1(), 0.5);
    // The track dragged up while the range touches the top moves neither thumb.
    Set(0.3, 1.0);
    changes.clear();
    Drag(40, 50);
    EXPECT_DOUBLE_EQ(rs->Position0(), 0.3);
    EXPECT_DOUBLE_EQ(rs->Position1(), 1.0);
    ASSERT_EQ(changes.size(), 1u) << "a move reports even when nothing moved";
    EXPECT_DOUBLE_EQ(changes[0].first, 0.3);
    EXPECT_DOUBLE_EQ(changes[0].second, 1.0);
    // Dragged down on the track, the whole range moves until it reaches the bottom, keeping its width.
    Set(0.2, 0.6);
    Drag(45, -200);
    EXPECT_DOUBLE_EQ(rs->Position0(), 0.0);
    EXPECT_NEAR(rs->Position1(), 0.4, 1e-12);
}

TEST_F(RangeSliderTest, ShiftAltNarrowsSymmetricallyAndMeetsInTheMiddle) {
    Set(0.3, 0.5);
    Drag(45, 15, ssShift | ssAlt);  // on the track, 30 px down: more than the gap
    EXPECT_DOUBLE_EQ(rs->Position0(), 0.4);
    EXPECT_DOUBLE_EQ(rs->Position1(), 0.4);
    Set(0.4, 0.5);
    Drag(70, 70 + 19, ssShift | ssAlt);  // 19 px up widens by 0.2 each way
    EXPECT_NEAR(rs->Position0(), 0.2, 1e-12);
    EXPECT_NEAR(rs->Position1(), 0.7, 1e-12);
    // Ctrl gives a tenth.
    Set(0.4, 0.5);
    Drag(70, 70 + 19, ssShift | ssAlt | ssCtrl);
    EXPECT_NEAR(rs->Position0(), 0.38, 1e-12);
    EXPECT_NEAR(rs->Position1(), 0.52, 1e-12);
}

TEST_F(RangeSliderTest, SettersAreSilentAndDoNotReorder) {
    rs->SetMin(10);
    rs->SetMax(1000);
    rs->SetScale(rscLogarithmic);
    rs->SetValue0(500);
    rs->SetValue1(100);  // stored as given: the thumbs overlap until the user drags
    EXPECT_NEAR(rs->Value0(), 500, 1e-9);
    EXPECT_NEAR(rs->Value1(), 100, 1e-9);
    EXPECT_NEAR(rs->Position1(), 0.5, 1e-12);
    rs->SetValue0(5000);
    EXPECT_EQ(rs->Position0(), 1.0);
    rs->SetMax(200);  // both values kept, clamped into the new range
    EXPECT_EQ(rs->Position0(), 1.0);
    EXPECT_NEAR(rs->Position1(), 1.0 / std::log10(20.0), 1e-12);
    EXPECT_TRUE(changes.empty());
    (void)testwin::ClientPicture(*rs);  // overlapping thumbs paint without trouble
}

TEST_F(RangeSliderTest, OnlyALeftPressDrags) {
    Set(0.2, 0.6);
    Press(0);  // grabs the lower thumb
    Release(0);
    rs->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 17, 60);
    rs->SimulateMouse(QEvent::MouseMove, mbRight, ssRight, 17, 10);
    rs->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 17, 10);
    EXPECT_DOUBLE_EQ(rs->Position0(), 0.2);
    EXPECT_DOUBLE_EQ(rs->Position1(), 0.6);
    EXPECT_TRUE(changes.empty());
}

TEST_F(RangeSliderTest, ModifierKeysDuringADragChangeThePressedLook) {
    Set(0, 1);
    Press(105);  // the upper thumb
    EXPECT_FALSE(rs->LowerPressed());
    EXPECT_TRUE(rs->UpperPressed());
    EXPECT_TRUE(rs->Focused()) << "takes the focus to see the keys";
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(rs, &shiftDown);
    EXPECT_TRUE(rs->LowerPressed());
    EXPECT_TRUE(rs->UpperPressed());
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::ShiftModifier);
    QApplication::sendEvent(rs, &altDown);  // Shift+Alt on the upper thumb: both, in opposite ways
    EXPECT_TRUE(rs->LowerPressed());
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::AltModifier);
    QApplication::sendEvent(rs, &shiftUp);  // Alt alone: the other thumb
    EXPECT_TRUE(rs->LowerPressed());
    EXPECT_FALSE(rs->UpperPressed());
    Release(105);
    EXPECT_FALSE(rs->LowerPressed());
    EXPECT_FALSE(rs->UpperPressed());
}

TEST_F(RangeSliderTest, ThumbsArePaintedAtTheirOffsets) {
    using testwin::Pixel, testwin::Px;
    Set(0, 1);
    QImage img = testwin::ClientPicture(*rs);
    EXPECT_EQ(rs->StripSize(), (TSize{35, 2 * 111 - 7}));
    // Lower thumb on rows 103..109 above the bottom edge; upper thumb on rows 1..7.
    EXPECT_EQ(Pixel(img, 17, 103), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 17, 106), Px(clBtnFace));
    EXPECT_EQ(Pixel(img, 17, 109), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 17, 110), Px(clBtnHighlight)) << "the channel's bottom edge";
    EXPECT_EQ(Pixel(img, 17, 1), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 17, 7), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 17, 50), Px(clBtnFace)) << "bare track between";
    EXPECT_EQ(Pixel(img, 1, 50), Px(cl3DDkShadow)) << "the channel's long edge";
    // At equal positions the upper thumb sits right above the lower; pressed thumbs are lit inside.
    Set(0.5, 0.5);
    Press(47 + 4);
    img = testwin::ClientPicture(*rs);
    EXPECT_TRUE(rs->LowerPressed());
    EXPECT_EQ(Pixel(img, 17, 56), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 17, 59), Px(clBtnHighlight)) << "pressed lower thumb";
    EXPECT_EQ(Pixel(img, 17, 62), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 17, 49), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 17, 52), Px(clBtnFace)) << "the upper thumb is not pressed";
    EXPECT_EQ(Pixel(img, 17, 55), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 17, 1), Px(cl3DDkShadow)) << "no thumb at the top: the channel's inner edge";
    Release(47 + 4);
}

TEST_F(RangeSliderTest, HorizontalTicks) {
    using testwin::Pixel, testwin::Px;
    rs->SetOrientation(rsHorizontal);
    rs->SetBounds(10, 10, 116, 30);  // travel 100
    rs->SetTickStyle(tsManual);
    rs->SetEndTicks(false);
    rs->AddTick(0.5);
    rs->AddTick(0.25);
    QImage img = testwin::ClientPicture(*rs);
    EXPECT_EQ(rs->StripSize(), (TSize{2 * 116 - 7, 30 - 10}));
    for (int k : {25, 50}) {
        EXPECT_EQ(Pixel(img, k + 7, 1), Px(clBtnShadow)) << k;
        EXPECT_EQ(Pixel(img, k + 8, 1), Px(clBtnHighlight)) << k;
        EXPECT_EQ(Pixel(img, k + 7, 28), Px(clBtnShadow)) << k;
    }
    EXPECT_NE(Pixel(img, 7, 1), Px(clBtnShadow)) << "no end ticks";
    // Horizontal drags go by X.
    rs->SetValue0(0);
    rs->SetValue1(0.2);
    rs->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 4, 15);  // the lower thumb
    rs->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 14, 15);
    rs->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 14, 15);
    EXPECT_NEAR(rs->Position0(), 0.1, 1e-12);
    EXPECT_NEAR(rs->Position1(), 0.2, 1e-12);
}
