/*
 * Checks number conversions in both directions: formatFloat writes a double, while tryParseFloat
 * and tryParseInteger return an optional that is empty unless the whole text is a number. The
 * decimal sign is a point, and a comma is refused.
 */
#include "platform/text/numbertext.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvix::text;

TEST(NumberText, FormatsFloatsInTheGeneralFormat)
{
    // Small values stay in plain notation down to 0.00001 and switch to an exponent at 0.000001.
    // At the upper end fifteen digits are still written out, and 1e15, which needs sixteen,
    // becomes 1E15.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {1234.5, "1234.5"},
        {0.1 + 0.2, "0.3"}, // 15 significant digits hide the binary rest
        {1.0 / 3.0, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {-1.5e-10, "-1.5E-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.value), c.text) << c.value;
}

TEST(NumberText, ParsesFloatsOrAnswersNothing)
{
    // Blanks and tabs around the number are ignored, but not inside it. Too small a value, 1E-400,
    // becomes zero; too large a one, 1e999, gives nothing.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0},
        {" -12.5\t", -12.5},
        {"+.5", 0.5},
        {"3.", 3.0},
        {"1e3", 1000.0},
        {"1E-400", 0.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1,5", std::nullopt},
        {"1e", std::nullopt},
        {"1e999", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tryParseFloat(c.text), c.value) << c.text;
}

TEST(NumberText, ParsesIntegersWithinSixtyFourBits)
{
    // One step past either limit gives nothing instead of wrapping round.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},
        {" +42 ", 42},
        {"-17", -17},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"12.0", std::nullopt},
        {"1e3", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tryParseInteger(c.text), c.value) << c.text;
}
