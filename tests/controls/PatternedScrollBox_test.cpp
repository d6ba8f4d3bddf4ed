#include <gtest/gtest.h>

#include <vector>

#include "controls/PatternedScrollBox.h"
#include "controls/TilePattern.h"
#include "platform/forms/ExtCtrls.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
std::vector<int> Xs(const std::vector<TPoint>& rows) {
    std::vector<int> v;
    for (TPoint p : rows) v.push_back(p.x);
    return v;
}
}  // namespace

TEST(TilePattern, BricksShiftRowByRow) {
    EXPECT_EQ(Xs(kw::TileRowStarts({0, 0}, 64, 64, 50, 256)), (std::vector<int>{0, -32, 0, -32}));
    EXPECT_EQ(Xs(kw::TileRowStarts({0, 0}, 64, 64, 0, 200)), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Xs(kw::TileRowStarts({0, 0}, 64, 64, 25, 256)), (std::vector<int>{0, -48, -32, -16}));
    // Shares outside 0..100 give the pattern they mean, never a gap at the left.
    EXPECT_EQ(Xs(kw::TileRowStarts({0, 0}, 64, 64, 150, 256)), Xs(kw::TileRowStarts({0, 0}, 64, 64, 50, 256)));
    EXPECT_EQ(Xs(kw::TileRowStarts({0, 0}, 64, 64, -25, 256)), Xs(kw::TileRowStarts({0, 0}, 64, 64, 75, 256)));
    EXPECT_TRUE(kw::TileRowStarts({0, 0}, 0, 64, 50, 256).empty());
    EXPECT_TRUE(kw::TileRowStarts({0, 0}, 64, 0, 50, 256).empty());
    // Scrolled 10 to the right and 70 down: the grid moves with the content, and the
    // first visible row is the unshifted one.
    auto rows = kw::TileRowStarts({-10, -70}, 64, 64, 50, 100);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TPoint{-10, -6}));
    EXPECT_EQ(rows[1], (TPoint{-42, 58}));
    // Far down the content the arithmetic stays exact and short.
    rows = kw::TileRowStarts({0, -64000000}, 64, 64, 50, 64);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].y, -64);
    EXPECT_EQ(rows[1].y, 0);
}

namespace {
struct PatternTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm(400, 300);
    TPatternedScrollBox* box = nullptr;
    void SetUp() override {
        box = new TPatternedScrollBox(form);
        box->SetParent(form);
        box->SetBorderStyle(bsNone);
        box->SetBounds(0, 0, 200, 150);
        box->SetColor(clWindow);
        TBitmap tile(16, 16);
        tile.Canvas().Brush().SetColor(clBlue);
        tile.Canvas().FillRect({0, 0, 16, 16});
        tile.Canvas().SetPixel(0, 0, clRed);  // marks each tile's corner
        box->SetTile(tile);
        box->SetTileShiftPercent(50);
    }
    void TearDown() override { delete form; }
    bool Corner(const QImage& img, int x, int y) { return testwin::Pixel(img, x, y) == testwin::Px(clRed); }
};
}  // namespace

TEST_F(PatternTest, TilesFormABrickPatternThatScrollsWithTheContent) {
    EXPECT_EQ(box->OriginMarker()->BoundsRect(), Bounds(-10, -10, 9, 9));
    EXPECT_EQ(box->HorzScrollBar().Range(), 0) << "the marker lies outside the content";
    QImage img = testwin::ClientPicture(*box);
    EXPECT_TRUE(Corner(img, 0, 0));
    EXPECT_TRUE(Corner(img, 16, 0));
    EXPECT_TRUE(Corner(img, 8, 16)) << "the second row shifted by half a tile";
    EXPECT_FALSE(Corner(img, 0, 16));
    EXPECT_TRUE(Corner(img, 0, 32));
    // Content beyond the client area lets it scroll; the pattern follows by as much.
    auto* far = new TPanel(form);
    far->SetParent(box);
    far->SetBounds(600, 600, 10, 10);
    box->HorzScrollBar().SetPosition(10);
    EXPECT_EQ(box->OriginMarker()->Left(), -20);
    img = testwin::ClientPicture(*box);
    EXPECT_TRUE(Corner(img, 6, 0));
    EXPECT_TRUE(Corner(img, 14, 16));
    box->HorzScrollBar().SetPosition(0);
    box->VertScrollBar().SetPosition(20);
    img = testwin::ClientPicture(*box);
    // Rows moved up by 20; the first visible row is unshifted, so the brick offset
    // alternates with the scroll position.
    EXPECT_TRUE(Corner(img, 0, 28));
    EXPECT_TRUE(Corner(img, 8, 12));
    EXPECT_FALSE(Corner(img, 0, 12));
    EXPECT_EQ(testwin::Pixel(img, 3, 3), testwin::Px(clBlue));
}

TEST_F(PatternTest, AnEmptyTileGivesThePlainBackground) {
    TBitmap empty;
    box->SetTile(empty);
    QImage img = testwin::ClientPicture(*box);
    EXPECT_EQ(testwin::Pixel(img, 0, 0), testwin::Px(clWindow));
    EXPECT_EQ(testwin::Pixel(img, 100, 100), testwin::Px(clWindow));
}
