/*
 * Checks how values are converted on their way into and out of a field, without creating a
 * dataset. toFieldValue turns an input into the value a field keeps or throws DataSetError;
 * readers such as integerOf and textOf, and the display and edit texts, start from that kept
 * value. Most tests are tables that pair a field type and a value with the expected result.
 * Measuring, judging and cutting a text are checked against each other because they must agree,
 * and edit texts are sent back through toFieldValue to show that nothing is lost.
 */
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/fieldvalue.h"
#include "platform/dataset/tests/customers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvix;
using namespace tarvix::dataset;
using tarvix::dataset::testing::kJan5; // 2024-01-05

namespace {


// Builds a blob value from a literal's characters, without the terminating zero.
Bytes bytes(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

struct WriteCase {
    const char* what;
    FieldType type;
    // Limits String in bytes of the stored encoding and WideString in characters; Memo ignores it.
    // For a text field 0 means no limit, which is why the number-to-text rows can use it.
    int size;
    // Currency holds ten-thousandths, so Currency {15'000} is 1.5. A date-time is a number of days
    // whose fraction is the time of day: 0.5625 * 24 = 13.5, which is 13:30.
    Variant input;
    Variant kept; // when no error is expected
    const char* error = nullptr; // a part of the expected message
};

// Rows with an error text leave the kept value as a placeholder that is not compared. Halves go to
// the even neighbour when an integer is made: 4.5 gives 4, 5.5 gives 6, and Currency {25'000},
// that is 2.5, gives 2. Texts are cut at whole characters: "张三" in 3 bytes keeps only "张", since
// the second character would end at byte 4. Empty texts and empty blobs become null rather than an
// error, even for an integer field.
const WriteCase kWrites[] = {
    {"text cut at the size", FieldType::String, 5, "hello world", "hello"},
    {"Chinese counts two bytes", FieldType::String, 4, "张三李四", "张三"},
    {"no half character", FieldType::String, 3, "张三", "张"},
    {"wide size counts characters", FieldType::WideString, 3, "张三李四", "张三李"},
    {"memo has no size limit", FieldType::Memo, 2, "long text", "long text"},
    {"empty text is null", FieldType::String, 10, "", Variant()},
    {"integer as text", FieldType::String, 0, 12, "12"},
    {"float as text", FieldType::String, 0, 2.5, "2.5"},
    {"Boolean as text", FieldType::String, 0, true, "True"},
    {"currency as text", FieldType::String, 0, Currency {15'000}, "1.5"},
    {"date-time as text", FieldType::String, 0, Variant::dateTime(kJan5 + 0.5), "2024-01-05 12:00:00"},
    {"text to integer", FieldType::Integer, 0, " -7 ", std::int64_t {-7}},
    {"decimal text is no integer", FieldType::Integer, 0, "4.5", {}, "'4.5'不是有效的整数"},
    {"float rounds half to even", FieldType::Integer, 0, 4.5, std::int64_t {4}},
    {"float rounds half to even upwards", FieldType::Integer, 0, 5.5, std::int64_t {6}},
    {"currency rounds half to even", FieldType::Integer, 0, Currency {25'000}, std::int64_t {2}},
    {"Boolean to integer", FieldType::Integer, 0, true, std::int64_t {1}},
    {"integer beyond 32 bits", FieldType::Integer, 0, std::int64_t {2'147'483'648}, {}, "超出范围"},
    {"small integer beyond 16 bits", FieldType::SmallInt, 0, 40'000, {}, "超出范围"},
    {"large integer keeps 64 bits", FieldType::LargeInt, 0, "9223372036854775807",
        std::numeric_limits<std::int64_t>::max()},
    {"date-time is no integer", FieldType::Integer, 0, Variant::dateTime(kJan5), {}, "不是有效的整数"},
    {"empty text to integer is null", FieldType::Integer, 0, "", Variant()},
    {"leading part of True", FieldType::Boolean, 0, "t", true},
    {"False in capitals", FieldType::Boolean, 0, "FALSE", false},
    {"other words are no Boolean", FieldType::Boolean, 0, "yes", {}, "'yes'不是有效的逻辑值"},
    {"number to Boolean", FieldType::Boolean, 0, 2.0, true},
    {"text to float", FieldType::Float, 0, "1.5e3", 1500.0},
    {"letters are no float", FieldType::Float, 0, "abc", {}, "'abc'不是有效的数值"},
    {"currency to float", FieldType::Float, 0, Currency {5}, 0.0005},
    {"float to currency rounds at four decimals", FieldType::Currency, 0, 1.23456, Currency {12'346}},
    {"text to currency", FieldType::Currency, 0, "12.5", Currency {125'000}},
    {"integer to currency", FieldType::Currency, 0, 3, Currency {30'000}},
    {"letters are no amount", FieldType::Currency, 0, "x", {}, "'x'不是有效的金额"},
    {"amount too large", FieldType::Currency, 0, 1e300, {}, "超出范围"},
    {"BCD keeps currency units", FieldType::BCD, 0, "0.0001", Currency {1}},
    {"date drops the time", FieldType::Date, 0, "2024-01-05 13:45", Variant::dateTime(kJan5)},
    {"date from a number", FieldType::Date, 0, kJan5 + 0.75, Variant::dateTime(kJan5)},
    {"time from its text", FieldType::Time, 0, "13:30", Variant::dateTime(0.5625)},
    {"time drops the date", FieldType::Time, 0, "2024-01-05 06:00", Variant::dateTime(0.25)},
    {"hour 25 is no time", FieldType::Time, 0, "25:00", {}, "不是有效的时间"},
    {"date-time from a date", FieldType::DateTime, 0, "2024-01-05", Variant::dateTime(kJan5)},
    {"month 13 is no date", FieldType::DateTime, 0, "2024-13-01", {}, "'2024-13-01'不是有效的日期时间"},
    {"beyond year 9999", FieldType::DateTime, 0, 1e9, {}, "超出范围"},
    {"text to blob", FieldType::Blob, 0, "abc", bytes("abc")},
    {"empty blob is null", FieldType::Blob, 0, Bytes {}, Variant()},
    {"number is no blob", FieldType::Graphic, 0, 12, {}, "不是有效的二进制数据"},
    {"null stays null", FieldType::Integer, 0, Variant(), Variant()},
    {"variants have no client field", FieldType::Variant, 0, 1, {}, "不能用于客户数据集"},
};

} // namespace

TEST(FieldValue, WritesConvertToTheFieldsType)
{
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.what);
        // The name "v" is what the error check below looks for, in quotes, in the message.
        const FieldDef field {"v", c.type, c.size};
        if (c.error) {
            try {
                toFieldValue(field, c.input);
                // Without this a conversion that wrongly succeeds would pass the case unnoticed,
                // since the catch block would never run.
                ADD_FAILURE() << "no error";
            } catch (const DataSetError& e) {
                // Only a part of the message is compared, so one text such as "超出范围" can serve
                // several types.
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("'v'"), std::string::npos) << "names the field: " << e.what();
            }
        } else {
            EXPECT_EQ(toFieldValue(field, c.input), c.kept);
        }
    }
}

// A text the field would cut is known before it is written, measured as the field counts.
TEST(FieldValue, ATextsSizeIsMeasuredAsTheFieldCountsIt)
{
    const struct {
        const char* what;
        FieldType type;
        int size;
        const char* text;
        // The size of the whole text, not of what would be kept: "张三李" measures 6 in a field of
        // size 4. The field's type decides the unit and its size has no influence.
        std::size_t measured;
        // True when the measure is at most the field's size, or when the field has no limit, as
        // with size 0 or a memo.
        bool fits;
    } cases[] = {
        {"letters one each", FieldType::String, 5, "hello", 5, true},
        {"one letter over", FieldType::String, 5, "hello!", 6, false},
        {"Chinese two each", FieldType::String, 4, "张三李", 6, false},
        {"Chinese to the byte", FieldType::String, 4, "张三", 4, true},
        {"beyond the BMP four", FieldType::String, 4, "\U00020000", 4, true},
        {"wide counts characters", FieldType::WideString, 3, "张三李", 3, true},
        {"no size, no limit", FieldType::String, 0, "any length at all", 17, true},
        {"a memo has no limit", FieldType::Memo, 2, "long text", 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FieldDef field {"v", c.type, c.size};
        EXPECT_EQ(textSize(field, c.text), c.measured);
        EXPECT_EQ(textFits(field, c.text), c.fits);
        // What fits is kept whole, and only that.
        EXPECT_EQ(toFieldValue(field, c.text) == Variant(c.text), c.fits);
    }
}

// An 8-bit text field counts the GB18030 bytes the column stores: GBK two a character, but the
// rest of Unicode four (Hangul, most accented Latin, symbols), beyond the BMP four. The cut and
// the measure agree, so what a card refuses is exactly what the field would cut.
TEST(FieldValue, AnEightBitFieldCountsTheBytesOfGb18030)
{
    // Sizes add up character by character: "a张한😀ñ" is 1 + 2 + 4 + 4 + 4 = 15.
    const struct {
        const char* text;
        std::size_t bytes;
    } texts[] = {
        {"abc", 3},
        {"张三", 4},
        {"é€·—", 8}, // accented Latin and symbols inside GBK
        {"한", 4},
        {"ñßä", 12},
        {"™", 4},
        {"\U0001F600\U00020000", 8},
        {"a张한😀ñ", 15},
        {"\xC3", 4}, // a stray byte goes out as the four-byte replacement character
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        // The size of 50 plays no part in measuring. FixedChar must count exactly as String does.
        EXPECT_EQ(textSize({"v", FieldType::String, 50}, t.text), t.bytes);
        EXPECT_EQ(textSize({"v", FieldType::FixedChar, 50}, t.text), t.bytes);
        // Tries the exact size and one byte less, the two sides of the limit. The shortest text
        // measures 3, so the smaller size never gets down to 0, which would lift the limit.
        for (const int size : {static_cast<int>(t.bytes), static_cast<int>(t.bytes) - 1}) {
            const FieldDef field {"v", FieldType::String, size};
            EXPECT_EQ(textFits(field, t.text), size == static_cast<int>(t.bytes)) << size;
            const std::string kept = toFieldValue(field, t.text).asText();
            // The cut text is measured again with the same function, so a cut through the middle
            // of a character or past the limit shows up here.
            EXPECT_LE(textSize(field, kept), static_cast<std::size_t>(size)) << kept;
            // At the exact size the text comes back unchanged. That includes the stray byte, which
            // is measured as its four-byte replacement but kept as it was given.
            EXPECT_EQ(kept == t.text, size == static_cast<int>(t.bytes)) << kept;
        }
    }

    // Cut at the last whole character that fits.
    const struct {
        // With 7 bytes, "한한" keeps one character, because the second would end at byte 8. With 9,
        // "张😀张😀" uses 2 + 4 + 2 = 8 and the last character would need 12. The byte left over in
        // such cases stays unused.
        int size;
        const char* text;
        const char* kept;
    } cuts[] = {
        {4, "한한", "한"},
        {7, "한한", "한"},
        {5, "a张ñ", "a张"},
        {6, "ab한cd", "ab한"},
        {9, "张😀张😀", "张😀张"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toFieldValue({"v", FieldType::String, c.size}, c.text).asText(), c.kept);
    }
}

TEST(FieldValue, NullReadsAsEmptyZeroFalseAndTheZeroDate)
{
    // Walks the enumeration by number and stops before Variant, which has no client field. This
    // relies on the field types being numbered without gaps from 0 and standing before Variant;
    // one added after it would not be covered.
    for (int t = 0; t < static_cast<int>(FieldType::Variant); ++t) {
        const FieldDef f {"v", static_cast<FieldType>(t)};
        SCOPED_TRACE(std::string(fieldTypeName(f.type)));
        // An empty Variant is null. Even binary types read as an empty text here, although
        // displayTextOf shows a null Blob as "(blob)".
        EXPECT_EQ(textOf(f, {}), "");
        EXPECT_EQ(integerOf(f, {}), 0);
        EXPECT_EQ(floatOf(f, {}), 0.0);
        EXPECT_EQ(currencyOf(f, {}), Currency {});
        EXPECT_FALSE(booleanOf(f, {}));
        EXPECT_EQ(dateTimeOf(f, {}), 0.0);
        EXPECT_TRUE(bytesOf(f, {}).empty());
    }
}

TEST(FieldValue, ReadsConvertFromTheKeptValue)
{
    const FieldDef text {"v", FieldType::String, 20};
    EXPECT_EQ(integerOf(text, "12"), 12);
    EXPECT_EQ(floatOf(text, "2.5"), 2.5);
    // Reading a text as a Boolean accepts "Yes", while writing "yes" into a Boolean field is an
    // error in the table above. The two directions follow different rules.
    EXPECT_TRUE(booleanOf(text, "Yes"));
    EXPECT_FALSE(booleanOf(text, "no"));
    EXPECT_EQ(dateTimeOf(text, "2024-01-05"), kJan5);
    // A reader throws for a text it cannot convert; zero is returned for null only.
    EXPECT_THROW(integerOf(text, "abc"), DataSetError);
    EXPECT_THROW(dateTimeOf(text, "tomorrow"), DataSetError);

    const FieldDef real {"v", FieldType::Float};
    // Reading rounds halves to the even neighbour just as writing does: 2.5 gives 2 and 3.5 gives
    // 4.
    EXPECT_EQ(integerOf(real, 2.5), 2);
    EXPECT_EQ(integerOf(real, 3.5), 4);
    // As a double, 0.1 + 0.2 is slightly more than 0.3. The text must not show that tail, so it
    // uses fewer digits than would be needed to tell the two apart.
    EXPECT_EQ(textOf(real, 0.1 + 0.2), "0.3");

    const FieldDef money {"v", FieldType::Currency};
    EXPECT_EQ(textOf(money, Currency {12'345}), "1.2345");
    // The whole part is 0 and cannot carry the sign, so the minus has to be written separately.
    EXPECT_EQ(textOf(money, Currency {-5}), "-0.0005");
    EXPECT_EQ(integerOf(money, Currency {12'345}), 1);
    EXPECT_EQ(floatOf(money, Currency {12'345}), 1.2345);
    // The smallest 64-bit value has no positive counterpart, so formatting must not simply negate
    // it before splitting off the four decimals.
    EXPECT_EQ(textOf(money, Currency {std::numeric_limits<std::int64_t>::min()}), "-922337203685477.5808");

    const FieldDef when {"v", FieldType::DateTime};
    // A date-time gives its day number as a float but refuses to be an integer, matching the rule
    // for writes.
    EXPECT_THROW(integerOf(when, Variant::dateTime(kJan5)), DataSetError);
    EXPECT_EQ(floatOf(when, Variant::dateTime(kJan5)), kJan5);
}

TEST(FieldValue, DisplayAndEditTexts)
{
    const struct {
        FieldType type;
        // Currency shows two decimals and rounds a half upwards: Currency {50} is 0.005 and
        // becomes 0.01, where rounding to even would give 0.00. Currency {-40} is -0.004 and
        // becomes 0.00 without a minus. BCD holds the same units but prints only the decimals it
        // needs, so 12'345'000 is "1234.5". A date-time at midnight leaves out its time.
        Variant kept;
        const char* display;
        // What an editor starts with. It differs from the display text only for Currency, which
        // drops the sign and the thousands separators.
        const char* edit;
    } cases[] = {
        {FieldType::Currency, Currency {12'345'000}, "￥1,234.50", "1234.50"},
        {FieldType::Currency, Currency {12'345'678'910}, "￥1,234,567.89", "1234567.89"},
        {FieldType::Currency, Currency {-12'345'000}, "￥-1,234.50", "-1234.50"},
        {FieldType::Currency, Currency {-40}, "￥0.00", "0.00"},
        {FieldType::Currency, Currency {50}, "￥0.01", "0.01"},
        {FieldType::Currency, Variant(), "", ""},
        {FieldType::BCD, Currency {12'345'000}, "1234.5", "1234.5"},
        {FieldType::Float, 1e15, "1E15", "1E15"},
        {FieldType::Boolean, true, "True", "True"},
        {FieldType::Date, Variant::dateTime(kJan5), "2024-01-05", "2024-01-05"},
        {FieldType::DateTime, Variant::dateTime(kJan5), "2024-01-05", "2024-01-05"},
        {FieldType::DateTime, Variant::dateTime(kJan5 + 0.5), "2024-01-05 12:00:00", "2024-01-05 12:00:00"},
        {FieldType::Time, Variant::dateTime(0.75), "18:00:00", "18:00:00"},
        {FieldType::Memo, "备注", "备注", "备注"},
        {FieldType::Blob, Variant(), "(blob)", "(blob)"},
        {FieldType::Blob, bytes("x"), "(BLOB)", "(BLOB)"},
        {FieldType::Graphic, bytes("x"), "(GRAPHIC)", "(GRAPHIC)"},
        {FieldType::String, Variant(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(fieldTypeName(c.type)) + " " + c.display);
        EXPECT_EQ(displayTextOf(FieldDef {"v", c.type}, c.kept), c.display);
        EXPECT_EQ(editTextOf(FieldDef {"v", c.type}, c.kept), c.edit);
    }
}

TEST(FieldValue, EditTextReadsBackAsTheSameValue)
{
    const struct {
        FieldType type;
        // Must be a value that the edit text shows in full. An amount such as Currency
        // {12'345'678'910} would not fit this table, since its text "1234567.89" has lost the
        // third decimal.
        Variant kept;
    } cases[] = {
        {FieldType::Currency, Currency {12'345'000}},
        {FieldType::Date, Variant::dateTime(kJan5)},
        {FieldType::DateTime, Variant::dateTime(kJan5 + 0.5)},
        {FieldType::Time, Variant::dateTime(0.75)},
        {FieldType::Boolean, false},
        {FieldType::Float, 0.1},
        {FieldType::LargeInt, std::int64_t {-9'000'000'000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(fieldTypeName(c.type)));
        // Formats the value, then parses the text as if a user had typed it: 0.75 becomes
        // "18:00:00" and returns as 0.75. The whole number lies beyond 32 bits, so the trip also
        // shows that LargeInt is not narrowed on the way.
        EXPECT_EQ(toFieldValue(FieldDef {"v", c.type}, Variant(editTextOf(FieldDef {"v", c.type}, c.kept))), c.kept);
    }
}
