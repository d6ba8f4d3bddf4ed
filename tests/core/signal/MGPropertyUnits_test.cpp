/*
 * Checks how the units turn a property's value into text, into the widest text to expect for a
 * range, and into a display number and back. The expected values follow from each unit's formula,
 * such as a logarithm for gain and transposition or a signed distance from the middle for panning.
 * Values outside a formula's domain, NaN and huge numbers included, must still give a finite
 * display number or a complete text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/signal/MGPropertyUnits.h"

namespace {

// The order is matched by index against the names further down, and frequency has to stay first
// because the logarithmic check tests for index 0.
const MGPropertyUnits* const kAll[] = {
    &MGFrequencyUnits::Instance(), &MGVolumeUnits::Instance(),           &MGGainUnits::Instance(),
    &MGDecibelUnits::Instance(),   &MGAbstractUnits::Instance(),         &MGFractionUnits::Instance(),
    &MGTimeMillisecondsUnits::Instance(), &MGTimeSecondsUnits::Instance(), &MGPanningUnits::Instance(),
    &MGTranspositionUnits::Instance(),
};

}  // namespace

TEST(MGPropertyUnits, FormatsEveryUnit) {
    struct Case {
        const MGPropertyUnits& units;
        double x;
        const char* text;
    };
    // Gain shows 20 * log10(x), so 0.5 gives -6.02 dB, and zero or less has its own text.
    // Transposition shows 1200 * log2(x), so a ratio of 2 is 1200 cents. Panning shows twice the
    // distance from 0.5 as a percentage, with the arrow giving the side: 0.25 is 50% to the left.
    const Case cases[] = {
        {MGFrequencyUnits::Instance(), 440.0, "440.00 Hz"},
        {MGFrequencyUnits::Instance(), 12.3456, "12.35 Hz"},
        {MGVolumeUnits::Instance(), 0.5, "0.50"},
        {MGGainUnits::Instance(), 1.0, "+0.00 dB"},
        {MGGainUnits::Instance(), 0.5, "-6.02 dB"},
        {MGGainUnits::Instance(), 2.0, "+6.02 dB"},
        {MGGainUnits::Instance(), 0.0, "-oo dB"},
        {MGGainUnits::Instance(), -1.0, "-oo dB"},
        {MGDecibelUnits::Instance(), 3.0, "+3.00 dB"},
        {MGDecibelUnits::Instance(), -12.0, "-12.00 dB"},
        {MGAbstractUnits::Instance(), 3.0, "3.00"},
        {MGFractionUnits::Instance(), 0.255, "26%"},
        {MGFractionUnits::Instance(), 1.0, "100%"},
        {MGFractionUnits::Instance(), 0.0, "0%"},
        {MGTimeMillisecondsUnits::Instance(), 200.0, "200.000000 ms"},
        {MGTimeSecondsUnits::Instance(), 1.5, "1.500000 secs"},
        {MGPanningUnits::Instance(), 0.0, "< 100%"},
        {MGPanningUnits::Instance(), 0.25, "<  50%"},
        {MGPanningUnits::Instance(), 0.5, "  ><  "},
        {MGPanningUnits::Instance(), 0.75, " 50% >"},
        {MGPanningUnits::Instance(), 1.0, "100% >"},
        {MGTranspositionUnits::Instance(), 2.0, "1200 cents"},
        {MGTranspositionUnits::Instance(), 0.5, "-1200 cents"},
        {MGTranspositionUnits::Instance(), 1.0, "0 cents"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.units.Format(c.x), c.text) << c.text;
}

TEST(MGPropertyUnits, WidestTexts) {
    EXPECT_EQ(MGFrequencyUnits::Instance().GetWidestText(10, 20000), "20000.00 Hz");
    EXPECT_EQ(MGVolumeUnits::Instance().GetWidestText(0, 2), "2.00");
    // This text is fixed and not worked out from the range, whose upper end of 1 would be only
    // +0.00 dB.
    EXPECT_EQ(MGGainUnits::Instance().GetWidestText(0, 1), "+999.99 dB");
    // The end with the larger magnitude is used and written with a minus sign to make room for it:
    // -6 to 12 gives 12, hence -12.00 dB.
    EXPECT_EQ(MGDecibelUnits::Instance().GetWidestText(-30, 30), "-30.00 dB");
    EXPECT_EQ(MGDecibelUnits::Instance().GetWidestText(-6, 12), "-12.00 dB");
    EXPECT_EQ(MGDecibelUnits::Instance().GetWidestText(-40, 12), "-40.00 dB");
    EXPECT_EQ(MGAbstractUnits::Instance().GetWidestText(0, 127), "127.00");
    EXPECT_EQ(MGFractionUnits::Instance().GetWidestText(0, 1), "100%");
    EXPECT_EQ(MGTimeMillisecondsUnits::Instance().GetWidestText(0, 1000), "1000.000000 ms");
    EXPECT_EQ(MGTimeSecondsUnits::Instance().GetWidestText(0, 10), "10.000000 secs");
    EXPECT_EQ(MGPanningUnits::Instance().GetWidestText(0, 1), "< 999%");
    // The ends are -1200 and 1200 cents, equally far from zero, and the negative one wins because
    // its sign makes it longer.
    EXPECT_EQ(MGTranspositionUnits::Instance().GetWidestText(0.5, 2), "-1200 cents");
    EXPECT_EQ(MGTranspositionUnits::Instance().GetWidestText(0.25, 2), "-2400 cents");
    EXPECT_EQ(MGTranspositionUnits::Instance().GetWidestText(1, 4), "2400 cents");
    // Either end may be the wider one, even with the minimum above the maximum: 1200 * log2(3) is
    // about 1902, against 1200 for the ratio 2.
    EXPECT_EQ(MGTranspositionUnits::Instance().GetWidestText(3, 2), "1902 cents");
}

TEST(MGPropertyUnits, DisplayConversions) {
    // Silence has no finite level in decibels, so a floor of -192 stands in for minus infinity.
    EXPECT_EQ(MGGainUnits::Instance().ToDisplay(0.0), -192.0);
    EXPECT_DOUBLE_EQ(MGGainUnits::Instance().ToDisplay(10.0), 20.0);
    EXPECT_DOUBLE_EQ(MGGainUnits::Instance().FromDisplay(-20.0), 0.1);
    EXPECT_DOUBLE_EQ(MGFractionUnits::Instance().ToDisplay(0.5), 50.0);
    EXPECT_DOUBLE_EQ(MGFractionUnits::Instance().FromDisplay(50.0), 0.5);
    // The display number is (x - 0.5) * 200, so 0.25 gives -50, and going back 50 / 200 + 0.5
    // gives 0.75.
    EXPECT_DOUBLE_EQ(MGPanningUnits::Instance().ToDisplay(0.25), -50.0);
    EXPECT_DOUBLE_EQ(MGPanningUnits::Instance().FromDisplay(50.0), 0.75);
    EXPECT_EQ(MGTranspositionUnits::Instance().ToDisplay(2.0), 1200.0);
    EXPECT_NEAR(MGTranspositionUnits::Instance().FromDisplay(1200.0), 2.0, 1e-8);  // the twelve-digit cent
    EXPECT_EQ(MGFrequencyUnits::Instance().ToDisplay(440.0), 440.0);

    const char* names[] = {"Hz", "", "dB", "dB", "", "%", "ms", "sec(s)", "%", "cents"};
    for (std::size_t i = 0; i < std::size(kAll); ++i) {
        EXPECT_STREQ(kAll[i]->GetName(), names[i]);
        EXPECT_EQ(kAll[i]->IsLogarithmic(), i == 0) << names[i];  // only the frequency
    }
}

TEST(MGPropertyUnits, OutOfDomainValuesGiveFiniteNumbersAndTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto& gain = MGGainUnits::Instance();
    const auto& cents = MGTranspositionUnits::Instance();
    for (double x : {-1.0, 0.0, nan}) {
        EXPECT_EQ(gain.ToDisplay(x), -192.0);
        EXPECT_TRUE(std::isfinite(cents.ToDisplay(x)));
        // The logarithm has no finite result for these inputs, and the text shows the lowest
        // 32-bit integer in its place.
        EXPECT_EQ(cents.Format(x), "-2147483648 cents");
    }
    EXPECT_EQ(cents.FromDisplay(cents.ToDisplay(0.0)), 0.0);
    EXPECT_EQ(cents.GetWidestText(0.0, 2.0), "-2147483648 cents");
    EXPECT_EQ(cents.Format(inf), "2147483647 cents");
    EXPECT_EQ(MGFractionUnits::Instance().Format(nan), "0%");
    // The number is 2147483648 + 100, which is past the top of a signed 32-bit integer, so it must
    // not wrap to a negative one.
    EXPECT_EQ(MGPanningUnits::Instance().Format(-1e300), "< 2147483748%");
    // Long texts are whole, not cut at some buffer size.
    const std::string huge = MGTimeMillisecondsUnits::Instance().Format(1e300);
    // 1e300 has 301 digits before the point; the point with six decimals adds 7 and the space with
    // the unit adds 3.
    EXPECT_EQ(huge.size(), 301u + 7u + 3u);
    EXPECT_EQ(huge.substr(huge.size() - 10), ".000000 ms");
}
