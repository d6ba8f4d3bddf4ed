// The wave shaper's editor: the weights drawn as bars in four edit modes, and the view of the
// shaping function.
#include <gtest/gtest.h>

#include "controls/KWDWSlider.h"
#include "modules/ModuleMakers.h"
#include "modules/shaper/ShaperFrm.h"
#include "platform/forms/PaintBox.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
class ShaperFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("Shaper");
        s = static_cast<SWShaper*>(c->GetProcessor());
        e = OpenAs<TShaperForm>(c);
        ASSERT_NE(e, nullptr);
        view = e->HarmonicsPaintBox;
    }
    // A drag over the bars from one (bar, value) to another, with the keys held.
    void Drag(TShiftState keys, int fromBar, double fromValue, int toBar, double toValue) {
        plat::ScopedKeyState held(keys);
        const int x0 = e->BarX(fromBar), y0 = e->ValueY(fromValue);
        const int x1 = e->BarX(toBar), y1 = e->ValueY(toValue);
        view->SimulateMouse(QEvent::MouseMove, mbLeft, keys, x0, y0);
        Press(view, mbLeft, x0, y0);
        view->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft | keys.bits, x1, y1);
        Release(view, mbLeft, x1, y1);
    }
    double W(int i) const { return s->weight[i].GetValue(); }
    // What a point's height stands for, as the editor reads it.
    float At(double value) { return e->HitTest(e->BarX(0), e->ValueY(value)).value; }

    SWContraption* c = nullptr;
    SWShaper* s = nullptr;
    TShaperForm* e = nullptr;
    TPaintBox* view = nullptr;
};
}  // namespace

TEST_F(ShaperFormTest, OpensWithTheBarsAndTheCurveOfTheWeights) {
    EXPECT_EQ(e->ClientWidth() / 10, 280 / 10);
    EXPECT_EQ(e->Label2->Caption(), "Harmonic weightings");
    EXPECT_EQ(e->Label3->Caption(), "Shaping function");
    EXPECT_EQ(view->Width(), 127);
    EXPECT_EQ(e->LeftMargin(), 7);
    EXPECT_EQ(e->BarX(0), 9);
    EXPECT_EQ(e->BarX(27), 27 * 4 + 9);
    EXPECT_EQ(e->Baseline(), 127 - view->Canvas().TextHeight("99") - 2);
    EXPECT_EQ(e->ValueY(1.0), 7);
    EXPECT_EQ(e->EditModeTimer->Interval(), 50u);
    EXPECT_FALSE(e->EditModeTimer->Enabled());

    // Weight 0 (the identity) is a blue bar to the top; the others lie on the baseline.
    TBitmap& bars = e->HarmonicsBitmap();
    EXPECT_EQ(bars.PixelRGB(9, 40), plat::ColorToPixel(clBlue));
    EXPECT_EQ(bars.PixelRGB(e->BarX(1), 40), plat::ColorToPixel(clWindow));
    EXPECT_EQ(bars.PixelRGB(60, e->Baseline()), plat::ColorToPixel(clWindowText));
    // The identity from the bottom left to the top right, drawn lower for larger outputs.
    EXPECT_FLOAT_EQ(e->Preview()[0], 0.0f);
    EXPECT_FLOAT_EQ(e->Preview()[63], 0.5f);
    EXPECT_FLOAT_EQ(e->Preview()[126], 1.0f);
    EXPECT_EQ(e->FunctionBitmap().PixelRGB(64, 63), plat::ColorToPixel(clTeal));

    // A weight set from elsewhere (a preset, a controller) redraws both views.
    s->weight[1].SetValue(1.0);
    s->weight[0].SetValue(0.0);
    e->PropertyChanged(s->weight[1], true);
    e->PropertyChanged(s->weight[0], true);
    EXPECT_EQ(bars.PixelRGB(e->BarX(1), 40), plat::ColorToPixel(clRed));
    EXPECT_FLOAT_EQ(e->Preview()[63], 0.5f) << "2x^2 is 0 in the middle";
    EXPECT_FLOAT_EQ(e->Preview()[0], 1.0f);
    EXPECT_FLOAT_EQ(e->Preview()[126], 1.0f);
}

TEST_F(ShaperFormTest, APlainDragSetsTheWeightWhereItStarted) {
    c->StorePreset(0);
    Drag(0, 3, 0.5, 10, 0.8);
    EXPECT_DOUBLE_EQ(W(3), At(0.8));
    for (int i : {2, 4, 9, 10}) EXPECT_EQ(W(i), 0.0) << i;
    EXPECT_EQ(W(0), 1.0);
    EXPECT_TRUE(s->weight[3].IsChanged());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
}

// With Ctrl the odd weights follow the mouse, with Shift the even ones, with both all of them;
// a move that skips bars fills them on the line between the two points.
TEST_F(ShaperFormTest, CtrlShiftAndBothDrawLinesAcrossTheBars) {
    Drag(ssCtrl, 1, 0.2, 9, 1.0);
    const double v = At(1.0), start = At(0.2), step = (start - v) / 8;
    EXPECT_DOUBLE_EQ(W(1), start);
    EXPECT_DOUBLE_EQ(W(9), v);
    EXPECT_NEAR(W(7), v + 2 * step, 1e-12);
    EXPECT_NEAR(W(5), v + 4 * step, 1e-12);
    EXPECT_NEAR(W(3), v + 6 * step, 1e-12);
    for (int i : {2, 4, 6, 8}) EXPECT_EQ(W(i), 0.0) << "only the odd ones, " << i;

    Drag(ssShift, 20, 0.6, 12, 0.2);  // leftwards, even bars only
    EXPECT_DOUBLE_EQ(W(20), At(0.6));
    EXPECT_DOUBLE_EQ(W(12), At(0.2));
    EXPECT_NEAR(W(16), (At(0.6) + At(0.2)) / 2, 1e-6);
    for (int i : {13, 15, 17, 19}) EXPECT_EQ(W(i), 0.0) << i;

    Drag(ssShift | ssCtrl, 22, 0.0, 26, 0.8);
    for (int i = 22; i <= 26; ++i) EXPECT_NEAR(W(i), At(0.8) * (i - 22) / 4.0, 1e-6) << i;
}

// The guides show what a drag would change: over the bars with Shift, every even bar.
TEST_F(ShaperFormTest, TheGuidesFollowTheModeAndTheCursor) {
    TBitmap& bars = e->HarmonicsBitmap();
    const std::uint32_t lightBlue = plat::ColorToPixel(RGB(215, 215, 255));
    const std::uint32_t lightRed = plat::ColorToPixel(RGB(255, 215, 215));
    {
        plat::ScopedKeyState shift(ssShift);
        view->SimulateMouse(QEvent::MouseMove, mbLeft, ssShift, e->BarX(5), 50);
    }
    EXPECT_EQ(e->EditMode(), 3);
    EXPECT_TRUE(e->EditModeTimer->Enabled());
    EXPECT_EQ(bars.PixelRGB(e->BarX(2), 20), lightBlue);
    EXPECT_EQ(bars.PixelRGB(e->BarX(26), 20), lightBlue);
    EXPECT_EQ(bars.PixelRGB(e->BarX(3), 20), plat::ColorToPixel(clWindow));

    view->SimulateMouse(QEvent::MouseMove, mbLeft, 0, e->BarX(5), 50);
    EXPECT_EQ(e->EditMode(), 1);
    EXPECT_EQ(bars.PixelRGB(e->BarX(5), 20), lightRed) << "one guide, on the bar under the cursor";
    EXPECT_EQ(bars.PixelRGB(e->BarX(2), 20), plat::ColorToPixel(clWindow));
}
