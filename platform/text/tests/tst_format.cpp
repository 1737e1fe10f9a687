/*
 * Compares whole strings produced by formatText and formatFixed, covering field types, widths,
 * precisions, argument indexes, digit grouping and rounding. Arguments that do not fit their
 * format must end in FormatError instead of some output.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

using namespace tarvix::text;

TEST(Format, TypesWidthsAndPrecisions)
{
    // The texts are formatted while the table is built, so an exception there ends the test before
    // any comparison. In %*d the width comes from the arguments: 4 and 9 give three blanks and a
    // 9.
    const struct {
        std::string got;
        const char* expected;
    } cases[] = {
        {formatText("%s有%d条", {"客户", 12}), "客户有12条"},
        {formatText("%5d|%-5d|%.3d", {42, 42, 7}), "   42|42   |007"},
        {formatText("%1.2x %x", {10, 255}), "0A FF"},
        {formatText("%.2f %f %.0f", {1.005, 2.5, 2.5}), "1.00 2.50 3"},
        {formatText("%.2n", {1234.5}), "1,234.50"},
        {formatText("%.2n", {-1234567.891}), "-1,234,567.89"},
        {formatText("%.2m|%.2m", {1234.5, -1234.5}), "￥1,234.50|￥-1,234.50"},
        {formatText("%.1s|%*d", {"abc", 4, 9}), "a|   9"},
        {formatText("%1:s %0:s", {"a", "b"}), "b a"},
        {formatText("100%%", {}), "100%"},
        {formatText("%g", {0.1}), "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Format, RoundsHalfAwayFromZeroOnEighteenDigits)
{
    // 0.125 is exact in binary, a true half, and goes away from zero to 0.13. 0.995 is stored
    // slightly low, as 0.994999999999999996 on eighteen digits, and falls to 0.99. A negative
    // value that rounds to zero loses its sign.
    const struct {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.675, 2, "2.67"}, // 2.67499999…
        {999.995, 2, "1000.00"},
        {0.0005, 2, "0.00"},
        {-0.001, 2, "0.00"},
        {0.005, 2, "0.01"},
        {123456789012.5, 0, "123456789013"},
        {0.995, 2, "0.99"},
        {0.999, 2, "1.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFixed(c.value, c.digits, false), c.expected) << c.value;
    EXPECT_EQ(formatFixed(1234567.0, 1, true), "1,234,567.0");
}

TEST(Format, MismatchedArgumentsAreRefused)
{
    EXPECT_THROW(formatText("%d", {"x"}), FormatError);
    EXPECT_THROW(formatText("%s", {1}), FormatError);
    // An integer is not widened for %f.
    EXPECT_THROW(formatText("%f", {1}), FormatError);
    EXPECT_THROW(formatText("%d %d", {1}), FormatError);
    EXPECT_THROW(formatText("%q", {1}), FormatError);
    EXPECT_THROW(formatText("50%", {}), FormatError);
}
