/*
 * Checks a segmented level meter in two stages: first the pure functions that turn a level into
 * lit segments, colour bands and rectangles, then the control that draws with them. The control
 * tests put a horizontal meter of 14 segments and two channels on a form, set levels, take a
 * picture and read single pixels at places the layout functions give. Those functions are
 * therefore pinned to literal numbers first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/KWMeter.h"
#include "controls/MeterLogic.h"
#include "tests/platform/forms/TestWindows.h"

using kw::MeterBand;

// The expected counts match the bit length of the level times 8191, cut to an integer: 0.25 gives
// 2047, which is 11 bits, and 0.5001 gives 4096, which is 13. Full scale, 8191, also has 13 bits
// yet must light all 14, so the top segment is kept for levels of 1 and above. Negative levels and
// NaN light nothing.
TEST(MeterLogic, EveryHalvingTurnsOneSegmentOff) {
    struct {
        float v;
        int lit;
    } cases[] = {{0.0f, 0},   {1.0f / 8191, 1}, {0.25f, 11}, {0.5f, 12},       {0.5001f, 13},
                 {0.999f, 13}, {1.0f, 14},      {7.0f, 14},  {-0.5f, 0},       {NAN, 0},
                 {INFINITY, 14}};
    for (auto& c : cases) EXPECT_EQ(kw::LitSegments(c.v, 14), c.lit) << c.v;
    EXPECT_EQ(kw::MeterScale(14), 8191);
    EXPECT_EQ(kw::LitSegments(0.5f, 1), 0);
    EXPECT_EQ(kw::LitSegments(1.0f, 1), 1);
}

TEST(MeterLogic, ColourBandsFollowTheWorkedExamples) {
    auto bands = [](int s) {
        std::string out;
        // The band's number indexes the string, so the enumerators must keep this order, counted
        // from 0.
        for (int i = 0; i < s; ++i) out += "DGYR"[static_cast<int>(kw::SegmentBand(i, s))];
        return out;
    };
    EXPECT_EQ(bands(14), "DDDDDDGGGGYYYR");  // 0-5, 6-9, 10-12, 13
    EXPECT_EQ(bands(10), "DDDDGGGYYR");      // 0-3, 4-6, 7-8, 9
    // Starts at 2 because a single segment cannot be both D and R.
    for (int s = 2; s <= 16; ++s) {
        std::string b = bands(s);
        EXPECT_EQ(b.front(), 'D') << s;
        EXPECT_EQ(b.back(), 'R') << s;
        // Compares places in DGYR, not letters: by the alphabet R would come before Y.
        EXPECT_TRUE(std::is_sorted(b.begin(), b.end(), [](char a, char c) {
            return std::string("DGYR").find(a) < std::string("DGYR").find(c);
        })) << b;
    }
    EXPECT_EQ(bands(1), "R");
}

TEST(MeterLogic, Layouts) {
    kw::MeterLayout h = kw::LayoutMeter(77, 22, false, 14, 2);
    EXPECT_EQ(h.segment0, Rect(3, 2, 8, 11));
    // The last index is inclusive and the pitch is 5: segments 2 to 4 run from 3 + 2 * 5 = 13 to 3
    // + 5 * 5 = 28.
    EXPECT_EQ(kw::SegmentRun(h, 1, 2, 4), Rect(13, 11, 28, 20));
    kw::MeterLayout v = kw::LayoutMeter(22, 77, true, 14, 2);
    EXPECT_EQ(v.segment0, Rect(2, 77 - 5 - 3, 11, 74));
    EXPECT_EQ(kw::SegmentRun(v, 1, 0, 13), Rect(11, 74 - 70, 20, 74));
}

namespace {
class CountingMeter : public KWMeter {
public:
    using KWMeter::KWMeter;
    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        KWMeter::Paint();
    }
};

struct MeterTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    CountingMeter* meter = nullptr;
    void SetUp() override {
        meter = new CountingMeter(form);
        meter->SetParent(form);
        meter->SetOrientation(trHorizontal);
        meter->SetSegmentCount(14);
        meter->SetChannelCount(2);
        meter->SetBounds(10, 10, 77, 22);
    }
    void TearDown() override { delete form; }
    // Runs the queued paint events; without this the paint count would lag behind the calls.
    void Settle() { QApplication::processEvents(); }
};
}  // namespace

TEST_F(MeterTest, CountsAreHeldInRangeAndForeignChannelsIgnored) {
    meter->SetSegmentCount(20);
    EXPECT_EQ(meter->SegmentCount(), 16);
    meter->SetChannelCount(0);
    EXPECT_EQ(meter->ChannelCount(), 1);
    // With one channel only index 0 exists, so both writes are dropped, and reading index 2 gives
    // 0.
    meter->SetValues(2, 0.5f);
    meter->SetValues(-1, 0.5f);
    EXPECT_EQ(meter->GetValues(2), 0.0f);
    meter->SetChannelCount(2);
    meter->SetValues(2, 0.5f);  // still outside 0..1
    EXPECT_EQ(meter->GetValues(2), 0.0f);
    meter->SetValues(1, 0.5f);
    EXPECT_EQ(meter->GetValues(1), 0.5f);
    meter->Reset();
    EXPECT_EQ(meter->GetValues(1), 0.0f);
    EXPECT_EQ(meter->LitCount(1), 0);
}

TEST_F(MeterTest, LitSegmentsShowTheirBandColours) {
    using testwin::Pixel, testwin::Px;
    meter->SetValues(0, 1.0f);
    meter->SetValues(1, 0.25f);  // 11 segments
    QImage img = testwin::ClientPicture(*meter);
    kw::MeterLayout l = meter->Layout();
    // Holds the picture by reference, so once img is taken anew the same call reads the new one.
    auto centre = [&](int ch, int seg) {
        TRect r = kw::SegmentRun(l, ch, seg, seg);
        return Pixel(img, r.Left + 1, r.Top + 2);
    };
    EXPECT_EQ(centre(0, 0), Px(RGB(0, 128, 0)));
    EXPECT_EQ(centre(0, 6), Px(RGB(0, 255, 0)));
    EXPECT_EQ(centre(0, 10), Px(RGB(255, 255, 0)));
    EXPECT_EQ(centre(0, 13), Px(RGB(255, 0, 0)));
    EXPECT_EQ(centre(1, 10), Px(RGB(255, 255, 0)));
    EXPECT_EQ(centre(1, 11), Px(clBtnFace)) << "unlit";
    EXPECT_EQ(Pixel(img, 0, 5), Px(clBtnShadow)) << "sunken frame";
    EXPECT_EQ(Pixel(img, 76, 5), Px(clBtnHighlight));
    // A gap of one pixel between segments.
    TRect s0 = kw::SegmentRun(l, 0, 0, 0);
    EXPECT_EQ(Pixel(img, s0.Right - 1, s0.Top + 2), Px(clBtnFace));
    // A disabled meter shows only its frame.
    meter->SetEnabled(false);
    img = testwin::ClientPicture(*meter);
    EXPECT_NE(centre(0, 0), Px(RGB(0, 128, 0)));
    EXPECT_EQ(Pixel(img, 0, 5), Px(clBtnShadow));
}

TEST_F(MeterTest, VerticalMetersFillFromTheBottom) {
    using testwin::Pixel, testwin::Px;
    meter->SetOrientation(trVertical);
    meter->SetChannelCount(1);
    meter->SetBounds(10, 10, 14, 74);  // segments 5 px high
    meter->SetValues(0, 1.0f / 8191);  // the bottom segment only
    QImage img = testwin::ClientPicture(*meter);
    kw::MeterLayout l = meter->Layout();
    TRect bottom = kw::SegmentRun(l, 0, 0, 0), top = kw::SegmentRun(l, 0, 13, 13);
    EXPECT_GT(bottom.Top, top.Top);
    EXPECT_EQ(Pixel(img, bottom.Left + 3, bottom.Top + 2), Px(RGB(0, 128, 0)));
    EXPECT_EQ(Pixel(img, top.Left + 3, top.Top + 2), Px(clBtnFace));
    meter->SetValues(0, 1.0f);
    img = testwin::ClientPicture(*meter);
    EXPECT_EQ(Pixel(img, top.Left + 3, top.Top + 2), Px(RGB(255, 0, 0)));
}

// 0.3 lights 12 segments, while 0.6 and 0.7 both light 13 (4914 and 5733 of 8191, each 13 bits).
// Pending paints are settled before each count is compared, so that none is charged to the wrong
// call.
TEST_F(MeterTest, OnlyAChangeOfLitSegmentsRepaints) {
    meter->SetValues(0, 0.3f);
    (void)testwin::ClientPicture(*meter);  // images built
    Settle();
    int before = meter->paints;
    meter->SetValues(0, 0.6f);
    Settle();
    EXPECT_GT(meter->paints, before);
    before = meter->paints;
    meter->SetValues(0, 0.6f);
    meter->SetValues(0, 0.7f);  // the same 13 segments
    Settle();
    EXPECT_EQ(meter->paints, before);
    EXPECT_EQ(meter->LitCount(0), 13);
}
