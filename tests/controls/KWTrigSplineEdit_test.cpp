/*
 * Exercises the closed-curve editor from its arithmetic up to its mouse handling. The first tests
 * cover the spline weights, the text form of a curve and segment intersection without a window;
 * the rest simulate gestures on a 151 px square control and read back points, text, pixels and the
 * change count. Curve coordinates have their origin at the centre with y upwards, so helpers
 * convert them to pixels before a press. What a press does depends on where it lands and on Shift
 * or Ctrl: it drags a point, inserts one, moves the figure, picks the start or deletes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/KWTrigSplineEdit.h"
#include "platform/forms/Exceptions.h"
#include "tests/platform/forms/TestWindows.h"

TEST(TrigSplineMath, BasisSumsToOneAndSegmentsRunFromCTowardsB) {
    const auto& B = kw::SplineBasis();
    for (int i = 0; i < kw::kSplineSteps; i += 17) {
        auto k = static_cast<std::size_t>(i);
        // Weights that add up to one keep a sample in step with its control points: shifting all
        // four points shifts the curve by the same amount.
        EXPECT_NEAR(B[0][k] + B[1][k] + B[2][k] + B[3][k], 1.0f, 1e-6f) << i;
    }
    // At step 0 the third weight is 1, so the sample is exactly c. Step 255 only comes close to b,
    // hence the 0.01 tolerance.
    EXPECT_FLOAT_EQ(B[2][0], 1.0f);
    TFloatPoint a{0, 0}, b{-0.5f, -0.2f}, c{0.5f, -0.2f}, d{0, 0.5f};
    EXPECT_EQ(kw::SplineSample(a, b, c, d, 0), c);
    TFloatPoint last = kw::SplineSample(a, b, c, d, 255);
    EXPECT_NEAR(last.x, b.x, 0.01f);
    EXPECT_NEAR(last.y, b.y, 0.01f);
}

TEST(TrigSplineMath, CurveTextReadsWithOrWithoutBlanksAndRoundTrips) {
    std::vector<TFloatPoint> want{{0, 0.5f}, {-0.5f, -0.2f}, {0.5f, -0.2f}};
    for (const char* text : {"0,0.5, -0.5,-0.2, 0.5,-0.2", "0,0.5,-0.5,-0.2,0.5,-0.2", " 0 , 0.5 ,  -0.5,-0.2,0.5 ,-0.2 "})
        EXPECT_EQ(kw::ParseCurveText(text), want) << text;
    EXPECT_EQ(kw::FormatCurveText(want, 0), "0,0.5, -0.5,-0.2, 0.5,-0.2");
    // The second argument picks the point written first, and the list wraps around: from index 2
    // the order is 2, 0, 1.
    EXPECT_EQ(kw::FormatCurveText(want, 2), "0.5,-0.2, 0,0.5, -0.5,-0.2");
    std::vector<TFloatPoint> odd{{0.1234567f, -1e-7f}, {12.5f, 1.0f / 3}, {-0.98f, 0.98f}, {10, 20}};
    std::string text = kw::FormatCurveText(odd, 1);
    EXPECT_EQ(text, "12.5,0.333333, -0.98,0.98, 10,20, 0.123457,-1e-07");
    // The first write rounds to six significant digits, as 0.1234567 becomes 0.123457. Comparing
    // text with text therefore holds where comparing with the original floats would not.
    EXPECT_EQ(kw::FormatCurveText(kw::ParseCurveText(text), 0), text) << "six digits survive a round trip";
    // Readable numbers in the wrong amount are a shape error: two points are too few for a ring,
    // and five numbers leave an x without its y.
    EXPECT_THROW(kw::ParseCurveText("0,0.5, -0.5,-0.2"), kw::CurveShapeError);
    EXPECT_THROW(kw::ParseCurveText("0,0.5, -0.5,-0.2, 0.5"), kw::CurveShapeError);
    EXPECT_THROW(kw::ParseCurveText(""), kw::CurveNumberError);
    EXPECT_THROW(kw::ParseCurveText("0,0.5, -0.5,x, 0.5,-0.2"), kw::CurveNumberError);
    EXPECT_THROW(kw::ParseCurveText("0,0.5, -0.5,nan, 0.5,-0.2"), kw::CurveNumberError);
    EXPECT_THROW(kw::ParseCurveText("0,0.5, -0.5,1e300, 0.5,-0.2"), kw::CurveNumberError) << "not finite as a single";
    // The trailing comma announces another number, and the blank after it can't be read as one.
    EXPECT_THROW(kw::ParseCurveText("0,0.5, -0.5,-0.2, 0.5,-0.2, "), kw::CurveNumberError);
}

TEST(TrigSplineMath, SegmentsMeetIncludingTouches) {
    EXPECT_TRUE(kw::SegmentsMeet({0, 0}, {10, 10}, {0, 10}, {10, 0}));
    EXPECT_FALSE(kw::SegmentsMeet({0, 0}, {10, 0}, {0, 1}, {10, 1}));
    EXPECT_TRUE(kw::SegmentsMeet({0, 0}, {10, 0}, {10, 0}, {10, 5})) << "touching ends";
    EXPECT_TRUE(kw::SegmentsMeet({0, 0}, {10, 0}, {5, 0}, {20, 0})) << "collinear overlap";
    // On the same line but with a gap from 10 to 11, so being collinear isn't enough to meet.
    EXPECT_FALSE(kw::SegmentsMeet({0, 0}, {10, 0}, {11, 0}, {20, 0}));
}

namespace {
struct SplineTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    KWTrigSplineEdit* ed = nullptr;
    int changes = 0;
    void SetUp() override {
        ed = new KWTrigSplineEdit(form);
        ed->SetParent(form);
        ed->SetBounds(10, 10, 151, 151);
        ed->OnChange = [this](TObject*) { ++changes; };
    }
    void TearDown() override { delete form; }
    // Looks the point up anew at each call, so it follows earlier edits. The name hides
    // testwin::Px inside the fixture's tests, which is why colours there are written with the
    // namespace.
    TPoint Px(int i) { return ed->PixelOf(ed->Points()[static_cast<std::size_t>(i)]); }
    // One press, one move and one release. The move carries ssLeft because a real drag has the
    // button held, while the press and release pass only the modifier keys.
    void Drag(TPoint from, TPoint to, TShiftState keys = 0) {
        ed->SimulateMouse(QEvent::MouseButtonPress, mbLeft, keys, from.x, from.y);
        ed->SimulateMouse(QEvent::MouseMove, mbLeft, keys.bits | ssLeft, to.x, to.y);
        ed->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, keys, to.x, to.y);
    }
    void Click(TPoint p, TShiftState keys = 0) { Drag(p, p, keys); }
};
}  // namespace

TEST_F(SplineTest, GeometryAndDefaultFigure) {
    EXPECT_EQ(ed->ScaleX(), 74.0f);
    EXPECT_EQ(ed->ScaleY(), 74.0f);
    EXPECT_EQ(ed->CentreX(), 75);
    EXPECT_EQ(ed->CentreY(), 75);
    // y is flipped: 0.5 * 74 = 37 px above the centre row 75 gives row 38.
    EXPECT_EQ(Px(0), (TPoint{75, 38}));
    EXPECT_EQ(ed->CommaText(), "0,0.5, -0.5,-0.2, 0.5,-0.2");
    EXPECT_EQ(ed->SegmentCount(), 3);
    QImage img = testwin::ClientPicture(*ed);
    using testwin::Pixel;
    // Two pixels up and left of the point at (75, 38), on its marker. The other points have lime
    // there.
    EXPECT_EQ(Pixel(img, 73, 36), testwin::Px(clRed)) << "the starting point";
    TPoint p1 = Px(1);
    EXPECT_EQ(Pixel(img, p1.x - 2, p1.y - 2), testwin::Px(clLime));
    EXPECT_EQ(Pixel(img, p1.x, p1.y), testwin::Px(clBlack));
    EXPECT_EQ(Pixel(img, 75, 75), testwin::Px(clBlue)) << "the centre cross";
    EXPECT_EQ(Pixel(img, 0, 0), testwin::Px(clTeal)) << "the border";
    TPoint mid = ed->PixelOf(kw::SplineSample(ed->Points()[0], ed->Points()[1], ed->Points()[2], ed->Points()[0], 128));
    EXPECT_EQ(Pixel(img, mid.x, mid.y), testwin::Px(clTeal)) << "the curve";
}

TEST_F(SplineTest, ShiftPicksTheStartCtrlDeletes) {
    Click(Px(1), ssShift);
    EXPECT_EQ(ed->FirstIndex(), 1);
    // Picking a start leaves the stored order alone and only changes where the text begins, so
    // Px(1) still finds the same point below.
    EXPECT_EQ(ed->CommaText(), "-0.5,-0.2, 0.5,-0.2, 0,0.5");
    Click(Px(1), ssCtrl);
    EXPECT_EQ(ed->SegmentCount(), 3) << "a ring keeps at least three points";
    ed->SetCommaText("0,0.5, -0.5,-0.2, 0,-0.6, 0.5,-0.2");
    // New text brings a new figure, so the start picked earlier goes back to the first point.
    EXPECT_EQ(ed->FirstIndex(), 0);
    Click(Px(3), ssShift);
    Click(Px(1), ssCtrl);
    EXPECT_EQ(ed->SegmentCount(), 3);
    // The start was index 3. Deleting index 1 moves the later points down by one, so the index
    // must drop to 2 to stay on the point (0.5, -0.2).
    EXPECT_EQ(ed->FirstIndex(), 2) << "the starting point keeps its place";
    EXPECT_EQ(ed->CommaText(), "0.5,-0.2, 0,0.5, 0,-0.6");
}

TEST_F(SplineTest, DraggedPointsStopShortOfTheBorder) {
    Drag(Px(0), {Px(0).x + 500, Px(0).y - 500});
    EXPECT_FLOAT_EQ(ed->Points()[0].x, 0.98f);
    EXPECT_FLOAT_EQ(ed->Points()[0].y, 0.98f);
    Drag(Px(1), {Px(1).x - 10, Px(1).y + 500});
    // Each axis is limited on its own: x takes the full 10 px to the left, about -0.635, while y
    // stops at -0.98.
    EXPECT_NEAR(ed->Points()[1].x, -0.5f - 10 / 74.0f, 1e-6);
    EXPECT_FLOAT_EQ(ed->Points()[1].y, -0.98f);
    EXPECT_EQ(ed->EditMode(), emEdit);
}

TEST_F(SplineTest, DraggingEmptySpaceMovesTheFigureUntilItTouchesTheEdge) {
    // A copy of the points, to compare with after the drag.
    std::vector<TFloatPoint> before = ed->Points();
    Drag({140, 140}, {145, 140});
    EXPECT_EQ(ed->EditMode(), emMove);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(ed->Points()[i].x, before[i].x + 5 / 74.0f, 1e-6) << i;
        EXPECT_FLOAT_EQ(ed->Points()[i].y, before[i].y) << i;
    }
    Drag({140, 140}, {400, -400});
    // The figure halts when its bounds reach the control's edge, 151 on the right and 0 at the
    // top, however far the pointer goes on.
    EXPECT_EQ(ed->FigureBounds().Right, 151);
    EXPECT_EQ(ed->FigureBounds().Top, 0);
    Drag({140, 140}, {-400, 400});
    EXPECT_EQ(ed->FigureBounds().Left, 0);
    EXPECT_EQ(ed->FigureBounds().Bottom, 151);
}

TEST_F(SplineTest, PressOnTheCurveInsertsAPointAndDragsIt) {
    const auto& P = ed->Points();
    // Segment 0 runs from point 2 towards point 1.
    TPoint on = ed->PixelOf(kw::SplineSample(P[0], P[1], P[2], P[0], 128));
    ed->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, on.x, on.y);
    ASSERT_EQ(ed->SegmentCount(), 4);
    // The new point goes in at index 2 and the old point 2 moves to 3. The same press already
    // holds it, so the move that follows drags it.
    EXPECT_EQ(ed->DraggedIndex(), 2) << "between points 1 and 2";
    ed->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, on.x, on.y + 10);
    ed->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, on.x, on.y + 10);
    EXPECT_NEAR(ed->Points()[2].y, -(on.y + 10 - 75) / 74.0f, 1e-5);
    EXPECT_EQ(ed->FirstIndex(), 0);
    // Inserting and dragging are one gesture and report once, on release.
    EXPECT_EQ(changes, 1);
}

TEST_F(SplineTest, CommaTextIsSilentAndBadTextKeepsTheFigure) {
    ed->SetCommaText("0.1,0.2,0.3,0.4,0.5,0.6");  // no blanks: every x keeps its sign and digits
    EXPECT_EQ(ed->CommaText(), "0.1,0.2, 0.3,0.4, 0.5,0.6");
    // Text may place points beyond the 0.98 limit that holds for dragging; 10,-10 is stored as
    // given.
    ed->SetCommaText("-0.5,-0.5,-0.25,0.75,10,-10");
    EXPECT_EQ(ed->CommaText(), "-0.5,-0.5, -0.25,0.75, 10,-10");
    EXPECT_EQ(changes, 0);
    std::string kept = ed->CommaText();
    // A wrong number of values surfaces as Exception, an unreadable value as EConvertError. Either
    // way the old figure stays.
    EXPECT_THROW(ed->SetCommaText("0,0.5, -0.5,-0.2"), Exception);
    EXPECT_THROW(ed->SetCommaText("0,0.5, -0.5,oops, 0.5,-0.2"), EConvertError);
    EXPECT_THROW(ed->SetCommaText(""), EConvertError);
    EXPECT_EQ(ed->CommaText(), kept);
    (void)testwin::ClientPicture(*ed);  // a figure far outside the square paints safely
    Click({3, 148});  // a press that changes nothing still reports on release
    EXPECT_EQ(changes, 1);
    // The right button reports on release too, so the count goes from 1 to 2.
    ed->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 3, 148);
    ed->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 3, 148);
    EXPECT_EQ(changes, 2);
}
