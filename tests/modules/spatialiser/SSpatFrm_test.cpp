// The spatialiser's editor: the path drawn in the spline editor reaches the processor, the
// view shows it and moves, turns and scales it, and the sliders set the motion and the space.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "controls/KWDWSlider.h"
#include "controls/KWTrigSplineEdit.h"
#include "modules/ModuleMakers.h"
#include "modules/spatialiser/SSpatFrm.h"
#include "modules/spatialiser/SWSSpat.h"
#include "platform/forms/PaintBox.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
class SSpatFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("SSpat");
        p = static_cast<SWSSpat*>(c->GetProcessor());
    }
    SWContraption* c = nullptr;
    SWSSpat* p = nullptr;
};

// The view's pixel of a point of the plane.
TPoint ViewPixel(int w, int h, float x, float y) { return {int(w / 2 + w / 2 * x), int(h / 2 - h / 2 * y)}; }
}  // namespace

TEST_F(SSpatFormTest, OpensOnTheProcessorsPath) {
    const std::string path = "0,0.8, -0.6,-0.4, 0.2,-0.5, 0.7,0.1";
    p->pathSegments.SetValue(path);
    p->pathScale.SetValue(0.5);
    p->speakerSeparation.SetValue(4.0);
    MarkSaved();
    TSSpatForm* e = OpenAs<TSSpatForm>(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ClientWidth() / 10, 552 / 10);
    EXPECT_EQ(e->Label2->Caption(), "Trajectory:");
    EXPECT_EQ(e->Label8->Caption(), "Reverb Scaling:");
    EXPECT_EQ(e->KWTrigSplineEdit1->Width(), 151);
    EXPECT_EQ(e->PaintBox1->Width(), 151);
    EXPECT_EQ(e->KWTrigSplineEdit1->CommaText(), path);
    EXPECT_EQ(e->RateSlider->Min(), -3.0);
    EXPECT_DOUBLE_EQ(e->SeparationSlider->Value(), 4.0);

    // The view's path is the processor's, placed as its properties say.
    MGTrigSplinePath expected(SWSSpat::kPathResolution);
    ASSERT_TRUE(expected.SetPoints(path));
    expected.SetScale(0.5);
    for (double at : {0.0, 0.3, 0.77}) {
        EXPECT_EQ(e->DisplayPath().Evaluate(at).x, expected.Evaluate(at).x) << at;
        EXPECT_EQ(e->DisplayPath().Evaluate(at).y, expected.Evaluate(at).y) << at;
    }
    EXPECT_FALSE(doc->IsModified()) << "opening is no edit";
}

// A new path drawn in the spline editor goes to the processor, under the signal-context
// lock: it waits for a block under way.
TEST_F(SSpatFormTest, ThePathEditorsChangeReachesTheProcessorBetweenBlocks) {
    TSSpatForm* e = OpenAs<TSSpatForm>(c);
    c->StorePreset(0);
    KWTrigSplineEdit* edit = e->KWTrigSplineEdit1;
    const TPoint top = edit->PixelOf({0.0f, 0.5f});

    std::atomic<bool> locked{false}, released{false};
    std::thread block([&] {
        std::lock_guard<MGDynSigContext> hold(doc->GetContext());
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
    });
    while (!locked) std::this_thread::yield();
    Press(edit, mbLeft, top.x, top.y);
    edit->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, top.x + 15, top.y);
    Release(edit, mbLeft, top.x + 15, top.y);
    EXPECT_TRUE(released) << "the text was replaced only once the block was over";
    block.join();

    EXPECT_EQ(p->pathSegments.GetValue(), edit->CommaText());
    EXPECT_NE(p->pathSegments.GetValue(), SWSSpat::kDefaultPath);
    EXPECT_TRUE(p->pathSegments.IsChanged());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    MGTrigSplinePath expected(SWSSpat::kPathResolution);
    ASSERT_TRUE(expected.SetPoints(edit->CommaText()));
    EXPECT_EQ(e->DisplayPath().Evaluate(0.5).x, expected.Evaluate(0.5).x);
}

// A path text that is no ring of points (a damaged preset) is refused with a message; the
// editor and the processor keep the path they had.
TEST_F(SSpatFormTest, AGarbledPathIsRefusedWithAMessage) {
    TSSpatForm* e = OpenAs<TSSpatForm>(c);
    const std::string shown = e->KWTrigSplineEdit1->CommaText();
    for (const char* garbled : {"", "0,1, 2", "a,b, c,d, e,f", "0,1, 1e39,0, 1,1"}) {
        messages.clear();
        p->pathSegments.SetValue(garbled);
        e->UpdateAllControls(true);
        ASSERT_EQ(messages.shown().size(), 1u) << garbled;
        EXPECT_EQ(messages.shown()[0].text, SWSSpat::RefusedPathMessage(garbled));
        EXPECT_EQ(e->KWTrigSplineEdit1->CommaText(), shown);
        EXPECT_EQ(p->pathSegments.GetValue(), shown) << "the path there was goes back";
    }
}

// Dragging in the view moves the path; with Ctrl it turns it, with Shift it scales it. The
// current preset stays.
TEST_F(SSpatFormTest, DraggingTheViewMovesTurnsAndScalesThePath) {
    TSSpatForm* e = OpenAs<TSSpatForm>(c);
    c->StorePreset(2);
    TPaintBox* view = e->PaintBox1;
    const int w = view->Width(), h = view->Height();
    auto drag = [&](TShiftState keys, int dx, int dy) {
        plat::ScopedKeyState held(keys);
        Press(view, mbLeft, 70, 70);
        view->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft | keys.bits, 70 + dx, 70 + dy);
        Release(view, mbLeft, 70 + dx, 70 + dy);
    };
    drag(0, 30, -15);
    EXPECT_NEAR(p->pathOriginX.GetValue(), 30.0 * 2 / w, 1e-6);
    EXPECT_NEAR(p->pathOriginY.GetValue(), 15.0 * 2 / h, 1e-6);
    drag(0, 500, 500);  // the centre stays within -1 .. 1
    EXPECT_NEAR(p->pathOriginX.GetValue(), 1.0, 1e-6);
    EXPECT_NEAR(p->pathOriginY.GetValue(), -1.0, 1e-6);

    drag(ssCtrl, 0, -20);
    EXPECT_NEAR(p->pathRotation.GetValue(), 20.0 * 2 / h * 6.283, 1e-5);
    drag(ssCtrl, 0, -200);  // turned more than a whole turn: brought back within one
    EXPECT_LE(std::fabs(p->pathRotation.GetValue()), 6.2831852);

    drag(ssShift, 0, -30);
    EXPECT_NEAR(p->pathScale.GetValue(), 1.0 + 30.0 * 2 / h, 1e-5);
    drag(ssShift, 0, 500);
    EXPECT_NEAR(p->pathScale.GetValue(), 0.1, 1e-6);
    EXPECT_EQ(e->DragMode(), 0);
    EXPECT_EQ(c->GetCurrentPreset(), 2);
}

// The view: black, the path in teal, its start in red and the centre as a blue cross.
TEST_F(SSpatFormTest, TheViewShowsThePathItsStartAndItsCentre) {
    TSSpatForm* e = OpenAs<TSSpatForm>(c);
    p->pathOriginX.SetValue(0.2);
    e->UpdateAllControls(true);
    const int w = 151, h = 151;
    TBitmap bmp(w, h);
    e->DrawView(bmp.Canvas(), w, h);
    const MGTrigSplinePath::Point start = e->DisplayPath().Evaluate(0.0);
    const TPoint s = ViewPixel(w, h, start.x, start.y);
    EXPECT_EQ(bmp.PixelRGB(s.x, s.y), plat::ColorToPixel(clRed));
    EXPECT_EQ(bmp.PixelRGB(s.x + 1, s.y + 1), plat::ColorToPixel(clRed));
    const TPoint centre = ViewPixel(w, h, 0.2f, 0.0f);
    EXPECT_EQ(bmp.PixelRGB(centre.x + 3, centre.y), plat::ColorToPixel(clBlue));
    EXPECT_EQ(bmp.PixelRGB(centre.x, centre.y - 3), plat::ColorToPixel(clBlue));
    EXPECT_EQ(bmp.PixelRGB(2, 2), plat::ColorToPixel(clBlack));
    const MGTrigSplinePath::Point mid = e->DisplayPath().Evaluate(0.4);
    const TPoint m = ViewPixel(w, h, mid.x, mid.y);
    bool teal = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) teal |= bmp.PixelRGB(m.x + dx, m.y + dy) == plat::ColorToPixel(clTeal);
    EXPECT_TRUE(teal);
}
