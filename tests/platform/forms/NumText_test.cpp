/*
 * Checks the conversions between numbers and text: shortest form, fixed decimals and strict
 * parsing. The expected texts use a point for decimals, which the last test ties to the numeric
 * locale of the running program.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

#include "platform/forms/NumText.h"

using plat::FloatToStr;
using plat::FormatFixed;
using plat::ParseDecimal;

// 0.0001 is still written out, but 0.00001 turns to an exponent. So does 1e15, which has 16
// digits, while the number of 15 digits stays whole. 0.1 + 0.2 is slightly over 0.3 in binary, and
// rounding to 15 digits hides that.
TEST(NumText, FloatToStrShortestWithFifteenDigits) {
    struct {
        double v;
        const char* s;
    } cases[] = {{0, "0"},          {120, "120"},           {37.3, "37.3"},          {-1.5, "-1.5"},
                 {0.0001, "0.0001"}, {0.00001, "1E-5"},      {1e15, "1E15"},          {123456789012345.0, "123456789012345"},
                 {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {2.5e-7, "2.5E-7"}, {NAN, "NAN"},
                 {-INFINITY, "-INF"}};
    for (auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.s) << c.v;
}

TEST(NumText, FloatToStrWithFewerDigitsAndWithoutExponents) {
    EXPECT_EQ(FloatToStr(1.0 / 3, 10), "0.3333333333");
    EXPECT_EQ(FloatToStr(2.99999999999, 10), "3");
    // The number has 11 digits, so 10 of them round it to 12345678900. The exponent form drops the
    // trailing zeros; the plain form has to keep them.
    EXPECT_EQ(FloatToStr(12345678901.0, 10), "1.23456789E10");
    EXPECT_EQ(FloatToStr(12345678901.0, 10, false), "12345678900");
    EXPECT_EQ(FloatToStr(1.5e-7, 10, false), "0.00000015");
}

TEST(NumText, FormatFixedIsPrintfWithAPoint) {
    EXPECT_EQ(FormatFixed(120, 1), "120.0");
    EXPECT_EQ(FormatFixed(-1.5, 2), "-1.50");
    // 0.125 is exact in binary and so a true tie, which goes to the even digit 2.
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12");  // as printf rounds the binary value
    EXPECT_EQ(FormatFixed(3.7, 0), "4");
}

TEST(NumText, ParseDecimalIsStrictAndFinite) {
    EXPECT_EQ(ParseDecimal("  250 "), 250.0);
    EXPECT_EQ(ParseDecimal("-1.5"), -1.5);
    EXPECT_EQ(ParseDecimal("+.5"), 0.5);
    EXPECT_EQ(ParseDecimal("1."), 1.0);
    EXPECT_EQ(ParseDecimal("2e3"), 2000.0);
    // Some of these, such as "nan" and "0x10", are accepted by strtod but refused here. "1e999" is
    // well formed but too large for a double.
    for (const char* bad : {"", " ", "nan", "inf", "-inf", "INF", "0x10", "1.2.3", "1,5", "12a", "e5", ".", "-",
                            "1e", "1e999", "--1"})
        EXPECT_FALSE(ParseDecimal(bad).has_value()) << bad;
}

TEST(NumText, NumbersUseAPointWhateverTheLocale) {
    // The application object pins LC_NUMERIC to "C" after Qt took the user's.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // snprintf follows LC_NUMERIC, so a locale with a decimal comma would give "1,50".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3.2f", 1.5);
    EXPECT_STREQ(buf, "1.50");
}
