#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetrics>

#include <functional>
#include <limits>

#include "platform/forms/Graphics.h"
#include "platform/forms/UiFont.h"

namespace {
std::uint32_t Px(TColor c) { return plat::ColorToPixel(c); }

struct CanvasTest : ::testing::Test {
    TBitmap bmp{20, 20};
    TCanvas& c = bmp.Canvas();
    void SetUp() override {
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
    c.LineTo(2, 5);  // backwards: start drawn, end left out
    EXPECT_EQ(At(10, 5), 0u);
    EXPECT_EQ(At(3, 5), 0u);
    EXPECT_EQ(At(2, 5), 0xFFFFFFu);
    c.MoveTo(2, 8);
    c.LineTo(7, 13);
    EXPECT_EQ(At(6, 12), 0u);
    EXPECT_EQ(At(7, 13), 0xFFFFFFu);
    EXPECT_EQ(c.PenPos(), (TPoint{7, 13}));
}

// Coordinates anywhere in the ints: what falls on the bitmap is drawn as it would be, and
// nothing beyond it costs a loop (a line to 2^31 used to plot every pixel of the way).
TEST_F(CanvasTest, CoordinatesFarBeyondTheBitmapAreClippedBeforeAnythingLoops) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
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
        c.Brush().SetColor(clWhite);
        c.FillRect({0, 0, 20, 20});
        c.Pen().SetColor(clBlack);
        c.Brush().SetColor(clBlack);
        k.draw(c);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(At(x, y), k.painted(x, y) ? 0u : 0xFFFFFFu) << x << ", " << y;
    }
}

TEST_F(CanvasTest, RectanglesCoverLeftToRightMinusOne) {
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(clRed);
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
    EXPECT_EQ(c.Pixel(0, 0), RGB(192, 192, 192));
}

TEST_F(CanvasTest, TextIsMeasuredInThePinnedFace) {
    const QFont f = plat::UiFont(11);
    EXPECT_EQ(QFontInfo(f).family().toStdString(), plat::ProgramUiFace().family) << "the face is installed";
    EXPECT_EQ(f.pixelSize(), plat::ProgramUiFace().dialogPixels);
    EXPECT_EQ(plat::UiFont(-22).pixelSize(), 2 * plat::ProgramUiFace().dialogPixels) << "other sizes scale with it";
    QFontMetrics fm(f);
    EXPECT_EQ(c.TextWidth("SoundOut"), fm.horizontalAdvance("SoundOut"));
    EXPECT_EQ(c.TextHeight("Wg"), fm.height());
    c.Font().SetName("Marlett");
    c.Font().SetHeight(-9);
    EXPECT_EQ(c.TextExtent("v"), (TSize{9, 9}));
}

TEST_F(CanvasTest, EdgesUseThePaletteAndAdjust) {
    TRect r{2, 2, 12, 12};
    plat::DrawEdge(c, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, (TRect{4, 4, 10, 10}));
    EXPECT_EQ(At(2, 5), Px(cl3DLight));
    EXPECT_EQ(At(11, 5), Px(cl3DDkShadow));
    EXPECT_EQ(At(3, 5), Px(clBtnHighlight));
    EXPECT_EQ(At(10, 5), Px(clBtnShadow));
    TRect s{2, 2, 12, 12};
    plat::DrawEdge(c, s, BDR_SUNKENOUTER, BF_RECT);
    EXPECT_EQ(At(2, 5), Px(clBtnShadow));
    EXPECT_EQ(At(11, 5), Px(clBtnHighlight));
}

TEST(Bitmap, GrowsKeepingItsPictureAndDrawsOntoOthers) {
    TBitmap a(4, 4);
    a.Canvas().Brush().SetColor(clRed);
    a.Canvas().FillRect({0, 0, 4, 4});
    a.SetSize(8, 8);
    EXPECT_EQ(a.PixelRGB(3, 3), 0xFF0000u);
    EXPECT_EQ(a.PixelRGB(6, 6), 0xFFFFFFu);
    TBitmap b(8, 8);
    b.Canvas().Draw(2, 2, a);
    EXPECT_EQ(b.PixelRGB(2, 2), 0xFF0000u);
    EXPECT_EQ(b.PixelRGB(1, 1), 0xFFFFFFu);
    a.Canvas().Draw(4, 4, a);  // onto itself
    EXPECT_EQ(a.PixelRGB(5, 5), 0xFF0000u);
}

// A PNG file's bytes give its picture, transparent pixels black as a bitmap
// has no transparency; bytes that hold no picture leave an empty one.
TEST(Bitmap, LoadsThePictureOfAPngFile) {
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgb(10, 20, 30));
    img.setPixel(2, 1, qRgb(200, 100, 50));
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QByteArray png;
    QBuffer file(&png);
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&file, "PNG"));
    TBitmap b;
    ASSERT_TRUE(b.LoadFromPng(std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), png.size())));
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.PixelRGB(1, 0), 0x0A141Eu);
    EXPECT_EQ(b.PixelRGB(2, 1), 0xC86432u);
    EXPECT_EQ(b.PixelRGB(0, 0), 0x000000u);
    const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(b.LoadFromPng(junk));
    EXPECT_TRUE(b.Empty());
}
