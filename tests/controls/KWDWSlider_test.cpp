/*
 * Checks a slider in both directions by dragging it with simulated mouse events and by reading
 * single pixels of its picture. The position runs from 0 to 1 along the thumb's travel, and the
 * value follows from it through Min, Max and the scale. Only drags report to OnChange, which the
 * fixture records in a shared list; SetValue and changes of the range are silent. A picture is a
 * snapshot, so it is taken again after each change of value or button state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controls/KWDWSlider.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
struct SliderTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    KWDWSlider* slider = nullptr;
    std::vector<double> changes;
    void SetUp() override {
        slider = new KWDWSlider(form);
        slider->SetParent(form);
        slider->SetOrientation(soHorizontal);
        slider->SetBounds(10, 10, 140, 20);
        slider->OnChange = [this](TObject* s, double v) {
            EXPECT_EQ(s, static_cast<TObject*>(slider));
            changes.push_back(v);
        };
    }
    void TearDown() override { delete form; }
    // Plays a press, any number of moves and a release with one button. With no moves the release
    // comes at the press point.
    void Drag(TPoint from, std::vector<TPoint> to, TShiftState keys = 0, TMouseButton b = mbLeft) {
        // A move names no button of its own, so the one that is down has to be in its state bits.
        unsigned held = b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle;
        slider->SimulateMouse(QEvent::MouseButtonPress, b, keys, from.x, from.y);
        for (TPoint p : to) slider->SimulateMouse(QEvent::MouseMove, b, keys.bits | held, p.x, p.y);
        TPoint end = to.empty() ? from : to.back();
        slider->SimulateMouse(QEvent::MouseButtonRelease, b, keys, end.x, end.y);
    }
};
}  // namespace

TEST_F(SliderTest, DragMovesOnePixelPerPixelAndATenthWithCtrl) {
    // 140 px wide: the thumb travels 129 px.
    Drag({5, 10}, {{134, 10}});
    EXPECT_DOUBLE_EQ(slider->Position(), 1.0);
    EXPECT_EQ(changes, (std::vector<double>{1.0}));
    slider->SetValue(0);
    Drag({5, 10}, {{134, 10}}, ssCtrl);
    EXPECT_NEAR(slider->Position(), 0.1, 1e-12);
    // With Ctrl the full range takes 1290 pixels. The slider already stands at 0.1, that is 129 of
    // them, so the remaining 1161 bring it to 1.0.
    Drag({5, 10}, {{5 + 1290 - 129, 10}}, ssCtrl);
    EXPECT_NEAR(slider->Position(), 1.0, 1e-12);
    // Vertical movement does nothing on a horizontal slider; moves past the end keep reporting Max.
    changes.clear();
    // The first move changes only the height and the second goes past the end, yet both report, as
    // a move does during a drag even when the position stays.
    Drag({5, 10}, {{5, -50}, {400, 10}});
    EXPECT_EQ(changes, (std::vector<double>{1.0, 1.0}));
}

TEST_F(SliderTest, VerticalDragUpRaisesTheValue) {
    slider->SetOrientation(soVertical);
    slider->SetBounds(10, 10, 20, 111);  // travel 100
    // 25 pixels up out of 100 give 0.25, and the 10 pixels down in the next drag take 0.1 off
    // again. The drag is relative, so it does not matter that the second press is elsewhere.
    Drag({10, 100}, {{10, 75}});
    EXPECT_NEAR(slider->Position(), 0.25, 1e-12);
    Drag({10, 50}, {{10, 60}});
    EXPECT_NEAR(slider->Position(), 0.15, 1e-12);
}

TEST_F(SliderTest, OnlyALeftPressDrags) {
    // A right press followed by moves must not jump by the distance since the last left press.
    Drag({5, 10}, {{25, 10}});
    double p = slider->Position();
    // If these moves were measured from the left press at x 5, the thumb would jump by more than
    // 100 pixels.
    Drag({100, 10}, {{120, 10}}, 0, mbRight);
    Drag({100, 10}, {{120, 10}}, 0, mbMiddle);
    EXPECT_EQ(slider->Position(), p);
}

TEST_F(SliderTest, SetValueIsSilentAndClamps) {
    slider->SetValue(5);
    EXPECT_EQ(slider->Position(), 1.0);
    slider->SetValue(-5);
    EXPECT_EQ(slider->Position(), 0.0);
    // Max goes first: with Max still at 1, a Min of 20 would turn the range round for a moment.
    slider->SetMax(20480);
    slider->SetMin(20);
    slider->SetScale(scOctave);
    // 20480 is 20 doubled ten times and 640 is 20 doubled five times, hence the middle on the
    // octave scale.
    slider->SetValue(640);
    EXPECT_NEAR(slider->Position(), 0.5, 1e-12);
    EXPECT_NEAR(slider->Value(), 640, 1e-9);
    slider->SetScale(scLogarithmic);  // the position stays, the value follows the new law
    EXPECT_NEAR(slider->Position(), 0.5, 1e-12);
    EXPECT_NEAR(slider->Value(), std::sqrt(20.0 * 20480.0), 1e-6);
    slider->SetValue(1000);
    // 1000 now lies below the range of 2000 to 20480, so the position falls to the start.
    slider->SetMin(2000);  // the value is kept, clamped into the new range
    EXPECT_EQ(slider->Position(), 0.0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, ThumbIsPaintedAtItsOffsetNormalOrPressed) {
    auto at = [&](double v) {
        slider->SetValue(v);
        return testwin::ClientPicture(*slider);
    };
    using testwin::Pixel, testwin::Px;
    QImage img = at(0);  // thumb at columns 1..9
    // The offset runs against the thumb: 130 puts its first column at 1, and the offset of 1
    // further down puts it at 130. The two add up to 131 both times, and they differ by the travel
    // of 129.
    EXPECT_EQ(slider->ThumbOffsetX(), 130);
    EXPECT_EQ(slider->StripSize(), (TSize{2 * 140 - 9, 20}));
    EXPECT_EQ(Pixel(img, 0, 10), Px(clBtnShadow)) << "the channel's end";
    EXPECT_EQ(Pixel(img, 1, 10), Px(clBtnHighlight)) << "the thumb's lit edge";
    EXPECT_EQ(Pixel(img, 5, 10), Px(clBtnFace));
    EXPECT_EQ(Pixel(img, 9, 10), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 60, 0), Px(clBtnShadow)) << "the channel's long edges";
    EXPECT_EQ(Pixel(img, 60, 1), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 60, 19), Px(clBtnHighlight));
    img = at(1);  // thumb at columns 130..138
    EXPECT_EQ(slider->ThumbOffsetX(), 1);
    EXPECT_EQ(Pixel(img, 1, 10), Px(cl3DDkShadow)) << "the channel's inner end edge shows again";
    EXPECT_EQ(Pixel(img, 130, 10), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 138, 10), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 139, 10), Px(clBtnHighlight));
    // 134 is the middle column of the thumb at 130 to 138, so the pixel that shows the pressed
    // look is under the pointer.
    slider->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 134, 10);
    EXPECT_TRUE(slider->ThumbPressed());
    img = testwin::ClientPicture(*slider);
    EXPECT_EQ(Pixel(img, 134, 10), Px(clBtnHighlight)) << "pressed: the inside is lit";
    slider->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 134, 10);
    EXPECT_FALSE(slider->ThumbPressed());
    img = testwin::ClientPicture(*slider);
    EXPECT_EQ(Pixel(img, 134, 10), Px(clBtnFace));
}

TEST_F(SliderTest, VerticalThumbAndTicks) {
    slider->SetOrientation(soVertical);
    slider->SetBounds(10, 10, 20, 140);
    slider->SetTickStyle(tsAuto);
    slider->SetFrequency(0.25);
    slider->SetValue(0);
    QImage img = testwin::ClientPicture(*slider);
    EXPECT_EQ(slider->StripSize(), (TSize{20 - 10, 2 * 140 - 9})) << "5-px tick margins on both sides";
    using testwin::Pixel, testwin::Px;
    // Thumb at the bottom: rows 130..138, across the track (x 5..14).
    EXPECT_EQ(Pixel(img, 10, 130), Px(clBtnHighlight));
    EXPECT_EQ(Pixel(img, 10, 138), Px(cl3DDkShadow));
    EXPECT_EQ(Pixel(img, 10, 139), Px(clBtnHighlight));
    // Auto ticks at offsets 32, 64, 96 of 129: y = 140 - 6.5 - k, etched.
    for (int k : {32, 64, 96}) {
        // The half pixel is cut off, so the offsets 32, 64 and 96 fall on rows 101, 69 and 37. The
        // offsets themselves are quarters of 129 rounded down, as 32.25 becomes 32.
        int y = static_cast<int>(140 - 6.5 - k);
        EXPECT_EQ(Pixel(img, 1, y), Px(clBtnShadow)) << k;
        EXPECT_EQ(Pixel(img, 1, y + 1), Px(clBtnHighlight)) << k;
        EXPECT_EQ(Pixel(img, 18, y), Px(clBtnShadow)) << k;
        EXPECT_NE(Pixel(img, 0, y), Px(clBtnShadow)) << "only end ticks reach the edge";
    }
    // The same sum for the ends: 133.5 at offset 0 gives row 133, and 4.5 at offset 129 gives row
    // 4.
    EXPECT_EQ(Pixel(img, 0, 133), Px(clBtnShadow)) << "end tick at Min";
    EXPECT_EQ(Pixel(img, 19, 4), Px(clBtnShadow)) << "end tick at Max";
    slider->SetValue(1);
    img = testwin::ClientPicture(*slider);
    EXPECT_EQ(Pixel(img, 10, 1), Px(clBtnHighlight)) << "thumb at the top";
    // A frequency that would never end draws no automatic ticks and returns.
    slider->SetFrequency(0);
    (void)testwin::ClientPicture(*slider);
    slider->SetFrequency(-3);
    (void)testwin::ClientPicture(*slider);
}

TEST_F(SliderTest, TinySlidersNeverDivideByZero) {
    // Eight pixels are fewer than the thumb and its edges need, 11 in all, so there is no travel
    // left to divide a drag by.
    slider->SetBounds(10, 10, 8, 8);
    Drag({2, 2}, {{6, 2}});
    EXPECT_FALSE(std::isnan(slider->Position()));
    (void)testwin::ClientPicture(*slider);
    slider->SetOrientation(soVertical);
    (void)testwin::ClientPicture(*slider);
}
