/*
 * Draws with a canvas and compares the result with exact expected values. Most tests paint on a 20
 * by 20 bitmap that starts white and read single pixels back, which settles questions such as
 * whether an end point belongs to a line. Where the pixels cannot tell how much work was done, a
 * paint device that only counts calls takes the bitmap's place. Pen and brush settings stay on the
 * canvas from one drawing call to the next, so each loop over cases sets them again before it
 * draws.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/forms/Graphics.h"
#include "platform/forms/UiFont.h"

namespace {
// Gives a colour in the form PixelRGB returns, with red in the highest of the three bytes: RGB(1,
// 2, 3) becomes 0x010203. System colours are looked up on the way, so they can be compared with
// pixels too.
std::uint32_t Px(TColor c) { return plat::ColorToPixel(c); }

struct CanvasTest : ::testing::Test {
    TBitmap bmp{20, 20};
    // A reference into bmp, so bmp has to be declared before it: members are initialised in the
    // order of their declaration.
    TCanvas& c = bmp.Canvas();
    void SetUp() override {
        // FillRect paints with the brush, so every test also begins with a white brush, not just a
        // white picture.
        c.Brush().SetColor(clWhite);
        c.FillRect({0, 0, 20, 20});
    }
    std::uint32_t At(int x, int y) { return bmp.PixelRGB(x, y); }
};
}  // namespace

TEST_F(CanvasTest, LinesLeaveOutTheirEndPointWhicheverWayTheyRun) {
    c.Pen().SetColor(clBlack);
    c.MoveTo(2, 2);
    c.LineTo(10, 2);
    EXPECT_EQ(At(2, 2), 0u);
    EXPECT_EQ(At(9, 2), 0u);
    EXPECT_EQ(At(10, 2), 0xFFFFFFu);
    c.MoveTo(10, 5);
    // Backwards the drawn pixels are 10 down to 3. Swapping the ends to draw left to right would
    // paint 2 and miss 10.
    c.LineTo(2, 5);  // backwards: start drawn, end left out
    EXPECT_EQ(At(10, 5), 0u);
    EXPECT_EQ(At(3, 5), 0u);
    EXPECT_EQ(At(2, 5), 0xFFFFFFu);
    c.MoveTo(2, 8);
    // Five steps on both axes, from 2, 8 to 6, 12. The pen still moves on to 7, 13, so a next line
    // would start by drawing the pixel left out here.
    c.LineTo(7, 13);
    EXPECT_EQ(At(6, 12), 0u);
    EXPECT_EQ(At(7, 13), 0xFFFFFFu);
    EXPECT_EQ(c.PenPos(), (TPoint{7, 13}));
}

// Coordinates anywhere in the ints: what falls on the bitmap is drawn as it would be, and
// nothing beyond it costs a loop (a line to 2^31 used to plot every pixel of the way).
TEST_F(CanvasTest, CoordinatesFarBeyondTheBitmapAreClippedBeforeAnythingLoops) {
    // Spans between these two do not fit an int: kMax - kMin is 2^32 - 1. Code that subtracts such
    // coordinates needs a wider type. Being constexpr, both can be used in the lambdas below
    // without a capture.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // One drawing, and a rule that tells for each pixel of the bitmap whether the drawing must
    // have painted it.
    struct Case {
        const char* what;
        std::function<void(TCanvas&)> draw;
        std::function<bool(int, int)> painted;
    };
    const Case cases[] = {
        {"a diagonal across the ints", [](TCanvas& k) { k.MoveTo(kMin + 1, kMin + 1); k.LineTo(kMax, kMax); },
         [](int x, int y) { return x == y; }},
        {"a diagonal out to 2^30", [](TCanvas& k) { k.MoveTo(0, 0); k.LineTo(1 << 30, 1 << 30); },
         [](int x, int y) { return x == y; }},
        {"a diagonal in from the far corner", [](TCanvas& k) { k.MoveTo(kMax, kMax); k.LineTo(-1, -1); },
         [](int x, int y) { return x == y; }},
        {"a column from far above", [](TCanvas& k) { k.MoveTo(5, kMin); k.LineTo(5, 10); },
         [](int x, int y) { return x == 5 && y < 10; }},
        {"a row from far left to far right", [](TCanvas& k) { k.MoveTo(kMin, 7); k.LineTo(kMax, 7); },
         [](int, int y) { return y == 7; }},
        {"a polyline through far points",
         [](TCanvas& k) {
             // The first leg leaves out its end 10, 3 and the second begins with it, so the corner
             // is painted all the same.
             const TPoint p[] = {{kMin, 3}, {10, 3}, {10, kMax}};
             k.Polyline(p);
         },
         [](int x, int y) { return (y == 3 && x < 10) || (x == 10 && y >= 3); }},
        {"a rectangle over the ints", [](TCanvas& k) { k.FillRect({kMin, kMin, kMax, kMax}); },
         [](int, int) { return true; }},
        {"a frame with one corner on the bitmap", [](TCanvas& k) { k.FrameRect({kMin, 4, 12, kMax}); },
         [](int x, int y) { return (y == 4 && x < 12) || (x == 11 && y >= 4); }},
        {"an outlined rectangle reaching far", [](TCanvas& k) { k.Rectangle(3, 3, kMax, kMax); },
         [](int x, int y) { return x >= 3 && y >= 3; }},
        {"a polygon with far corners",
         [](TCanvas& k) {
             // The outline lies on the corner coordinates themselves, so row 9 is painted too,
             // unlike the bottom of a rectangle.
             const TPoint p[] = {{kMin, kMin}, {kMax, kMin}, {kMax, 9}, {kMin, 9}};
             k.Polygon(p);
         },
         [](int, int y) { return y <= 9; }},
        {"an ellipse far outside", [](TCanvas& k) { k.Ellipse({kMax - 100, kMax - 100, kMax, kMax}); },
         [](int, int) { return false; }},
        {"a pixel far outside", [](TCanvas& k) { k.SetPixel(kMin, kMax, clBlack); }, [](int, int) { return false; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The picture of the case before is wiped first. Then pen and brush are both black, so
        // outline and inside count alike as painted.
        c.Brush().SetColor(clWhite);
        c.FillRect({0, 0, 20, 20});
        c.Pen().SetColor(clBlack);
        c.Brush().SetColor(clBlack);
        k.draw(c);
        // ASSERT leaves the test at the first wrong pixel, where EXPECT could report up to 400 for
        // a single case.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(At(x, y), k.painted(x, y) ? 0u : 0xFFFFFFu) << x << ", " << y;
    }
}

// A one-pixel line covers one pixel for each step along its longer axis, from its start up to
// its end left out, whichever of the eight ways it runs; drawn in XOR, no pixel is hit twice.
TEST_F(CanvasTest, AOnePixelLineTakesOneStepOfItsLongerAxisAtATimeFromItsStartUpToItsEnd) {
    struct Case {
        TPoint from, to;
    };
    // Flat, steep, diagonal, leftward, level and upright lines. The loop below adds each one
    // reversed, which makes twelve cases.
    const Case forward[] = {
        {{3, 2}, {15, 9}}, {{4, 1}, {9, 17}}, {{2, 2}, {17, 17}}, {{17, 3}, {2, 11}}, {{1, 6}, {18, 6}}, {{7, 1}, {7, 18}},
    };
    std::vector<Case> cases;
    for (const Case& k : forward) {
        cases.push_back(k);
        cases.push_back({k.to, k.from});
    }
    // The pen's 128 in each channel turns white 255 into 127, which is 0x7F, and a second pass
    // turns 127 back into 255. A pixel hit twice therefore looks untouched.
    constexpr std::uint32_t kWhite = 0xFFFFFFu, kMarked = 0x7F7F7Fu;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "(" << k.from.x << ", " << k.from.y << ") to (" << k.to.x << ", " << k.to.y
                                        << ")");
        c.Pen().SetMode(pmXor);
        c.Pen().SetColor(RGB(128, 128, 128));
        c.Brush().SetColor(clWhite);
        // The fill goes by the brush and ignores the pen's XOR mode. If it did not, white over
        // white would give black.
        c.FillRect({0, 0, 20, 20});
        c.MoveTo(k.from.x, k.from.y);
        c.LineTo(k.to.x, k.to.y);
        const int dx = k.to.x - k.from.x, dy = k.to.y - k.from.y;
        const bool steep = std::abs(dy) > std::abs(dx);
        // From 3, 2 to 15, 9 the spans are 12 and 7, so x is the longer axis and 12 pixels are
        // expected, at x from 3 to 14. An exact diagonal counts as not steep, which changes
        // nothing as both spans are equal.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        EXPECT_EQ(At(k.from.x, k.from.y), kMarked) << "the start";
        EXPECT_EQ(At(k.to.x, k.to.y), kWhite) << "the end";
        int marked = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const std::uint32_t p = At(x, y);
                ASSERT_TRUE(p == kWhite || p == kMarked) << x << ", " << y;
                if (p == kWhite) continue;
                ++marked;
                // On the line, to the pixel, within the stretch it runs.
                const int along = steep ? (y - k.from.y) * (dy > 0 ? 1 : -1) : (x - k.from.x) * (dx > 0 ? 1 : -1);
                EXPECT_TRUE(along >= 0 && along < steps) << x << ", " << y;
                // Where the ideal line runs on the shorter axis. At x = 9 on the line from 3, 2 to
                // 15, 9 it is 2 + 6 * 7 / 12 = 5.5, so rows 5 and 6 both pass the tolerance of one
                // pixel. The cast to double keeps the division from cutting off the half.
                const double exact = steep ? k.from.x + double(y - k.from.y) * dx / dy
                                           : k.from.y + double(x - k.from.x) * dy / dx;
                EXPECT_LE(std::abs((steep ? x : y) - exact), 1.0) << x << ", " << y;
            }
        // Catches gaps as well as double hits: a pixel hit twice is white again and missing from
        // the count.
        EXPECT_EQ(marked, steps) << "one pixel a step";
        // The same line in the same direction must hit exactly the same pixels, or some marks
        // would stay behind.
        c.MoveTo(k.from.x, k.from.y);
        c.LineTo(k.to.x, k.to.y);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(At(x, y), kWhite) << "drawn twice, gone: " << x << ", " << y;
        c.Pen().SetMode(pmCopy);
    }
}

// Only what can show of a line is drawn, so a line from far away shows as the same line with
// its ends near: the same pixels, in both directions, one pixel wide and wider.
TEST_F(CanvasTest, ALineFromFarAwayShowsAsTheSameLineDrawnNear) {
    struct Case {
        TPoint through, step;  // a point on the line, and one step along it
        int width;
    };
    const Case cases[] = {
        {{10, 10}, {1, 2}, 1}, {{10, 10}, {4, 1}, 1}, {{10, 10}, {-3, 4}, 1}, {{10, 10}, {1, 1}, 1},
        {{10, 10}, {1, 2}, 2}, {{10, 10}, {-3, 4}, 3},
    };
    // Wipes the bitmap and sets every pen and brush value it depends on, so the near and the far
    // picture differ only in the line's ends.
    auto draw = [](TBitmap& b, TPoint from, TPoint to, int width) {
        TCanvas& k = b.Canvas();
        k.Brush().SetColor(clWhite);
        k.FillRect({0, 0, b.Width(), b.Height()});
        k.Pen().SetColor(clBlack);
        k.Pen().SetWidth(width);
        k.MoveTo(from.x, from.y);
        k.LineTo(to.x, to.y);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "through (" << k.through.x << ", " << k.through.y << ") by (" << k.step.x
                                        << ", " << k.step.y << "), " << k.width << " px");
        // Near: both ends a little beyond the bitmap; far: both ends far beyond the ints' middle.
        const int nearSteps = 12 / std::max(std::abs(k.step.x), std::abs(k.step.y)) + 1;
        // For a step of 1, 2 this gives 200000000 steps, which puts y about 400 million away from
        // the middle. Near takes 12 / 2 + 1 = 7 steps, from 3, -4 to 17, 24, already outside the
        // bitmap at both ends.
        const int farSteps = 400000000 / std::max(std::abs(k.step.x), std::abs(k.step.y));
        // Ends lie a whole number of steps from the point, so near and far have exactly the same
        // slope and both pass through it. Rounded ends would tilt the far line and make the pixels
        // differ.
        auto at = [&](int n) { return TPoint{k.through.x + n * k.step.x, k.through.y + n * k.step.y}; };
        for (bool backwards : {false, true}) {
            TBitmap nearBmp(20, 20), farBmp(20, 20);
            // Turning the sign swaps start and end, so the same stretch is drawn the other way
            // round.
            const int sign = backwards ? -1 : 1;
            draw(nearBmp, at(-sign * nearSteps), at(sign * nearSteps), k.width);
            draw(farBmp, at(-sign * farSteps), at(sign * farSteps), k.width);
            int inked = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    ASSERT_EQ(farBmp.PixelRGB(x, y), nearBmp.PixelRGB(x, y)) << (backwards ? "backwards " : "") << x
                                                                             << ", " << y;
                    inked += farBmp.PixelRGB(x, y) == 0u;
                }
            // Two blank bitmaps would also be equal, so this makes sure that there was a line to
            // compare.
            EXPECT_GE(inked, 19) << "the line crosses the bitmap";
        }
    }
}

namespace {
// A surface that only counts what the toolkit is asked to draw on it: a line drawn a pixel at
// a time shows as a call for every pixel.
class CountingEngine : public QPaintEngine {
public:
    // Claiming all features keeps the painter from emulating what an engine lacks, which could
    // turn one drawing into other calls.
    CountingEngine() : QPaintEngine(AllFeatures) {}
    int calls = 0;
    // The painter becomes active only if this returns true; otherwise nothing would be drawn and
    // the counts would stay at 0.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // Calls that carry a batch add its size, so a batch of n points counts as n and cannot hide a
    // line plotted pixel by pixel. A polygon or a path counts as one.
    void drawRects(const QRect*, int n) override { calls += n; }
    void drawRects(const QRectF*, int n) override { calls += n; }
    void drawLines(const QLine*, int n) override { calls += n; }
    void drawLines(const QLineF*, int n) override { calls += n; }
    void drawPoints(const QPoint*, int n) override { calls += n; }
    void drawPoints(const QPointF*, int n) override { calls += n; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++calls; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++calls; }
    void drawPath(const QPainterPath&) override { ++calls; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++calls; }
    Type type() const override { return User; }
};

// A 20 by 20 device without pixels. It holds its own engine, so the count starts at 0 with each
// new surface.
class CountingSurface : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable CountingEngine engine;

protected:
    // The painter asks for these values to learn the size and resolution. The width and height of
    // 20 are what the table of lines below relies on.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
            case PdmHeight: return 20;
            case PdmWidthMM:
            case PdmHeightMM: return 5;
            case PdmDepth: return 32;
            case PdmNumColors: return std::numeric_limits<int>::max();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            // The ratio of 1 once more, in the scaled integer form in which the toolkit also asks
            // for fractional ratios.
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return 0;
        }
    }
};
}  // namespace

// However far a line runs, the toolkit is asked to draw it once, and not at all where it
// cannot show (beside the surface, or past a corner of it).
TEST(CanvasLines, AreDrawnByTheToolkitOnlyWhereTheyCanShow) {
    // Large, yet 2 * kFar still fits an int, so the ends in the table are computed without
    // overflow.
    constexpr int kFar = 1000000000;
    struct Case {
        const char* what;
        TPoint from, to;
        int width;
        int calls;
    };
    // On the line past a corner, x + y is -20 all the way, so it never touches the surface
    // although the box around it does. Comparing boxes alone would draw it. The line from inside
    // costs two calls, since its start is drawn apart from the rest.
    const Case cases[] = {
        {"a steep line across from far away", {5 - kFar / 2, -kFar}, {5 + kFar / 2, kFar}, 1, 1},
        {"the same line the other way", {5 + kFar / 2, kFar}, {5 - kFar / 2, -kFar}, 1, 1},
        {"a line from inside running far away backwards: its start, then the rest", {10, 12}, {-kFar / 2, -kFar}, 1, 2},
        {"a wide line across from far away", {-kFar, 7}, {kFar, 9}, 2, 1},
        {"a line beside the surface", {-15, -10}, {-15, 35}, 1, 0},
        {"a line past a corner", {-30, 10}, {10, -30}, 1, 0},
        {"a line far away", {kFar, kFar}, {kFar / 2, kFar - 7}, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CountingSurface surface;
        // Declared after the surface, so it ends first and never outlives the engine it draws
        // with.
        QPainter painter(&surface);
        TControlCanvas canvas;
        canvas.Bind(&painter);
        canvas.Pen().SetWidth(k.width);
        canvas.MoveTo(k.from.x, k.from.y);
        canvas.LineTo(k.to.x, k.to.y);
        EXPECT_EQ(surface.engine.calls, k.calls);
        // The canvas lets go of the painter before the painter goes out of scope.
        canvas.Bind(nullptr);
    }
}

TEST_F(CanvasTest, RectanglesCoverLeftToRightMinusOne) {
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(clRed);
    // Covers columns 2 to 7 and rows 2 to 5, with the pen on the outermost pixels and the brush
    // inside. FillRect leaves out the same right and bottom edges but has no outline.
    c.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(At(2, 2), 0u);
    EXPECT_EQ(At(7, 5), 0u);
    EXPECT_EQ(At(8, 5), 0xFFFFFFu);
    EXPECT_EQ(At(7, 6), 0xFFFFFFu);
    EXPECT_EQ(At(4, 4), Px(clRed));
    c.Brush().SetColor(clBlue);
    c.FillRect({10, 10, 12, 12});
    EXPECT_EQ(At(11, 11), Px(clBlue));
    EXPECT_EQ(At(12, 11), 0xFFFFFFu);
}

TEST_F(CanvasTest, XorDrawnTwiceGivesTheOldPicture) {
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(RGB(128, 128, 128));
    // Without this the white brush would take part in the rectangle, and the test is about the
    // outline alone.
    c.Brush().SetStyle(bsClear);
    c.Rectangle(1, 1, 15, 15);
    EXPECT_EQ(At(1, 1), 0x7F7F7Fu);
    EXPECT_EQ(At(5, 5), 0xFFFFFFu) << "a clear brush leaves the inside";
    c.Rectangle(1, 1, 15, 15);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);
}

TEST_F(CanvasTest, SystemColoursComeFromOneFixedPalette) {
    EXPECT_EQ(Px(clBtnFace), 0xC0C0C0u);
    EXPECT_EQ(Px(clBtnShadow), 0x808080u);
    EXPECT_EQ(Px(clBtnHighlight), 0xFFFFFFu);
    EXPECT_EQ(Px(cl3DDkShadow), 0x000000u);
    EXPECT_EQ(Px(clWindow), 0xFFFFFFu);
    EXPECT_EQ(Px(clActiveCaption), 0x000080u);
    EXPECT_EQ(Px(RGB(1, 2, 3)), 0x010203u);
    c.Brush().SetColor(clBtnFace);
    c.FillRect({0, 0, 1, 1});
    // What is read back is the plain colour value, not the system colour's name that was set on
    // the brush.
    EXPECT_EQ(c.Pixel(0, 0), RGB(192, 192, 192));
}

TEST_F(CanvasTest, TextIsMeasuredInThePinnedFace) {
    const QFont f = plat::UiFont(11);
    // QFontInfo tells which face was really found. The toolkit replaces a missing face silently,
    // and then every width measured here would belong to another font.
    EXPECT_EQ(QFontInfo(f).family().toStdString(), plat::ProgramUiFace().family) << "the face is installed";
    EXPECT_EQ(f.pixelSize(), plat::ProgramUiFace().dialogPixels);
    // 22 is twice the 11 above, so the pixel size doubles too.
    EXPECT_EQ(plat::UiFont(-22).pixelSize(), 2 * plat::ProgramUiFace().dialogPixels) << "other sizes scale with it";
    QFontMetrics fm(f);
    // Nothing has set a font on this canvas yet, so this also shows which face and size it starts
    // with.
    EXPECT_EQ(c.TextWidth("SoundOut"), fm.horizontalAdvance("SoundOut"));
    EXPECT_EQ(c.TextHeight("Wg"), fm.height());
    c.Font().SetName("Marlett");
    c.Font().SetHeight(-9);
    EXPECT_EQ(c.TextExtent("v"), (TSize{9, 9}));
}

TEST_F(CanvasTest, EdgesUseThePaletteAndAdjust) {
    TRect r{2, 2, 12, 12};
    plat::DrawEdge(c, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // A raised edge is two pixels wide, one outer ring at 2 and 11 and one inner ring at 3 and 10.
    // BF_ADJUST moves the rectangle inside both: 2 + 2 = 4 and 12 - 2 = 10.
    EXPECT_EQ(r, (TRect{4, 4, 10, 10}));
    EXPECT_EQ(At(2, 5), Px(cl3DLight));
    EXPECT_EQ(At(11, 5), Px(cl3DDkShadow));
    EXPECT_EQ(At(3, 5), Px(clBtnHighlight));
    EXPECT_EQ(At(10, 5), Px(clBtnShadow));
    TRect s{2, 2, 12, 12};
    // One ring only, drawn over the outer ring from before, with dark and light on the opposite
    // sides.
    plat::DrawEdge(c, s, BDR_SUNKENOUTER, BF_RECT);
    EXPECT_EQ(At(2, 5), Px(clBtnShadow));
    EXPECT_EQ(At(11, 5), Px(clBtnHighlight));
}

TEST(Bitmap, GrowsKeepingItsPictureAndDrawsOntoOthers) {
    TBitmap a(4, 4);
    a.Canvas().Brush().SetColor(clRed);
    a.Canvas().FillRect({0, 0, 4, 4});
    // The old 4 by 4 picture stays at the top left, and the room gained is white.
    a.SetSize(8, 8);
    EXPECT_EQ(a.PixelRGB(3, 3), 0xFF0000u);
    EXPECT_EQ(a.PixelRGB(6, 6), 0xFFFFFFu);
    TBitmap b(8, 8);
    b.Canvas().Draw(2, 2, a);
    EXPECT_EQ(b.PixelRGB(2, 2), 0xFF0000u);
    EXPECT_EQ(b.PixelRGB(1, 1), 0xFFFFFFu);
    // Source and target share their pixels here. Pixel 5, 5 was white and must receive the red of
    // 1, 1.
    a.Canvas().Draw(4, 4, a);  // onto itself
    EXPECT_EQ(a.PixelRGB(5, 5), 0xFF0000u);
}

// A PNG file's bytes give its picture, transparent pixels black as a bitmap
// has no transparency; bytes that hold no picture leave an empty one.
TEST(Bitmap, LoadsThePictureOfAPngFile) {
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgb(10, 20, 30));
    img.setPixel(2, 1, qRgb(200, 100, 50));
    // Fully transparent, so this pixel tests how a picture with transparency is turned into one
    // without.
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray png;
    QBuffer file(&png);
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&file, "PNG"));
    TBitmap b;
    ASSERT_TRUE(b.LoadFromPng(std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), png.size())));
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    // 10, 20, 30 is 0A, 14, 1E in hexadecimal, which also shows that red and blue were not
    // swapped.
    EXPECT_EQ(b.PixelRGB(1, 0), 0x0A141Eu);
    EXPECT_EQ(b.PixelRGB(2, 1), 0xC86432u);
    EXPECT_EQ(b.PixelRGB(0, 0), 0x000000u);
    // Begins like a PNG file and then breaks off. The bitmap still holds the 3 by 2 picture, so
    // Empty() proves that a failed load drops the old one.
    const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(b.LoadFromPng(junk));
    EXPECT_TRUE(b.Empty());
}
