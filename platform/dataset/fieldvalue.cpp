/*
 * Converts between the values callers supply and the values fields keep. toFieldValue chooses a
 * converter by field type, the converter branches on the kind of the Variant, and the result is
 * null, a value of the kind that type keeps, or a DataSetError. textOf, integerOf and their
 * siblings go the other way from a kept value and read null as empty, zero or false. Cutting a
 * text and testing whether it fits use the same character costs, so the two agree. The one thing
 * shared between calls is a character table built on first use.
 */
#include "platform/dataset/fieldvalue.h"

#include "platform/dataset/dataseterror.h"
#include "platform/text/encoding.h"
#include "platform/text/numbertext.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace tarvix::dataset {

namespace {

using Kind = Variant::Kind;

// Largest magnitude a double may have and still fit an int64 once rounded.
constexpr double kInt64Limit = 9.2233720368547748e18;

bool isTextType(FieldType type)
{
    return valueClassOf(type) == ValueClass::Text;
}

// AutoInc counts as an integer here and has the 32-bit range of Integer in fitsWidth.
bool isIntegerType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt
        || type == FieldType::AutoInc;
}

bool isDateType(FieldType type)
{
    return valueClassOf(type) == ValueClass::DateTime;
}

std::string bytesAsText(const Bytes& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

std::string currencyText(Currency c)
{
    const bool negative = c.units < 0;
    // Unsigned, so the most negative amount has a magnitude too.
    const std::uint64_t magnitude
        = negative ? 0 - static_cast<std::uint64_t>(c.units) : static_cast<std::uint64_t>(c.units);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / Currency::kScale);
    std::string decimals = std::to_string(magnitude % Currency::kScale);
    // Pads on the left before trailing zeros are dropped: 500 units leave the remainder "500",
    // which becomes "0500" and then "05", giving 0.05. Without the padding it would read 0.5.
    decimals.insert(0, 4 - decimals.size(), '0');
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    if (!decimals.empty()) {
        out += '.';
        out += decimals;
    }
    return out;
}

// Two decimals, rounded half away from zero, optionally with thousands separators.
std::string currencyFixed(Currency c, bool grouped)
{
    const bool negative = c.units < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(c.units) : static_cast<std::uint64_t>(c.units);
    // Works on integers, so no amount loses digits to a double. 12345678 units give 123456 and a
    // remainder of 78, hence 123457 cents, shown as 1,234.57 when grouped.
    const std::uint64_t cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    const std::string whole = std::to_string(cents / 100);
    // The sign goes when the amount rounds to nothing: -49 units give 0.00, while -50 give -0.01.
    std::string out = negative && cents != 0 ? "-" : "";
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes before a digit when the digits from there on are a multiple of three:
        // in 1234 that is at index 1, with three left.
        if (grouped && i > 0 && (whole.size() - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    out += cents % 100 < 10 ? ".0" : ".";
    out += std::to_string(cents % 100);
    return out;
}

std::string dateTimeText(FieldType type, text::DateTime value)
{
    switch (type) {
    case FieldType::Date:
        return text::formatDate(value);
    case FieldType::Time:
        return text::formatDateTime("hh:nn:ss", value);
    default: {
        // A value at exactly midnight is written as a date alone, so a DateTime without a time
        // part does not show zeros.
        const text::DateTimeParts p = text::decodeDateTime(value);
        if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0)
            return text::formatDate(value);
        return text::formatDateTime(value);
    }
    }
}

// Any value as a text for messages.
std::string shown(const Variant& v)
{
    switch (v.kind()) {
    case Kind::Null:
        return "Null";
    case Kind::Boolean:
        return v.asBoolean() ? "True" : "False";
    case Kind::Integer:
        return std::to_string(v.asInteger());
    case Kind::Float:
        return text::formatFloat(v.asFloat());
    case Kind::Currency:
        return currencyText(v.asCurrency());
    case Kind::DateTime:
        // The value may be one that was just refused as out of range. Formatting it can throw
        // again, so the plain day number is shown instead and the intended message still gets out.
        try {
            return dateTimeText(FieldType::DateTime, v.asDateTime());
        } catch (const text::DateTimeError&) {
            return text::formatFloat(v.asDateTime());
        }
    case Kind::Text:
        return v.asText();
    case Kind::Bytes:
        return std::to_string(v.asBytes().size()).append("字节的二进制数据");
    }
    return {};
}

// For values refused on their way into a field; notReadable serves kept values that cannot be read
// as the requested type. `what` is the name of that type as it appears in the message.
[[noreturn]] void notValid(const FieldDef& f, const Variant& v, const char* what)
{
    throw DataSetError("字段'" + f.name + "'的值'" + shown(v) + "'不是有效的" + what);
}

[[noreturn]] void notReadable(const FieldDef& f, const Variant& v, const char* what)
{
    throw DataSetError("字段'" + f.name + "'的值'" + shown(v) + "'不能读作" + what);
}

[[noreturn]] void outOfRange(const FieldDef& f, const Variant& v)
{
    throw DataSetError("字段'" + f.name + "'的值" + shown(v) + "超出范围");
}

// Round half to even, as the platform rounds a float into an integer.
std::int64_t roundedInteger(const FieldDef& f, const Variant& v, double value)
{
    // nearbyint follows the current rounding mode, which by default takes halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    // Converting a double outside the int64 range is undefined, so this must come before the cast.
    // The finite test is needed as well, because NaN would pass the comparison.
    if (!std::isfinite(r) || std::fabs(r) >= kInt64Limit)
        outOfRange(f, v);
    return static_cast<std::int64_t>(r);
}

// Rounds half to even in integer arithmetic, matching roundedInteger without a detour through
// double. 25000 units (2.5) give 2, 35000 (3.5) give 4 and -35000 give -4.
std::int64_t currencyToInteger(Currency c)
{
    std::int64_t q = c.units / Currency::kScale;
    const std::int64_t r = c.units % Currency::kScale;
    const std::int64_t half = Currency::kScale / 2;
    // The direction comes from the units and not from q, which may already be zero: -6000 units
    // truncate to 0 and must become -1.
    if (std::llabs(r) > half || (std::llabs(r) == half && (q & 1)))
        q += c.units < 0 ? -1 : 1;
    return q;
}

Currency currencyFromFloat(const FieldDef& f, const Variant& v, double value)
{
    // Halves go away from zero here, unlike the rounding to integers: 1.23456 scales to 12345.6
    // and is kept as 12346 units.
    const double units = std::round(value * Currency::kScale);
    if (!std::isfinite(units) || std::fabs(units) >= kInt64Limit)
        outOfRange(f, v);
    return Currency {static_cast<std::int64_t>(units)};
}

Currency currencyFromInteger(const FieldDef& f, const Variant& v, std::int64_t value)
{
    // Tested before multiplying, since signed overflow is undefined. The largest whole amount that
    // passes is 922337203685477.
    if (value > std::numeric_limits<std::int64_t>::max() / Currency::kScale
        || value < std::numeric_limits<std::int64_t>::min() / Currency::kScale)
        outOfRange(f, v);
    return Currency {value * Currency::kScale};
}

// The time of day of a date-time; before 1899-12-30 the fraction still counts forward.
text::DateTime timeOf(text::DateTime value)
{
    // For -1.25 the day is -1 and the difference -0.25; its absolute value 0.25 is 06:00.
    return std::fabs(value - text::dateOf(value));
}

// Tries the text as a bare time first by putting day zero in front, so "13:30" gives 0.5625. If
// that fails, the text is read as a full date-time and its day is dropped.
std::optional<text::DateTime> parseTime(std::string_view t)
{
    if (auto v = text::tryParseDateTime("1899-12-30 " + std::string(t)))
        return v;
    if (auto v = text::tryParseDateTime(t))
        return timeOf(*v);
    return std::nullopt;
}

std::optional<text::DateTime> parseForType(FieldType type, std::string_view t)
{
    if (type == FieldType::Time)
        return parseTime(t);
    if (auto v = text::tryParseDateTime(t))
        return v;
    // Date and DateTime fields refuse a bare time. Other types get one more try, which lets
    // dateTimeOf read a time out of a text field.
    if (type == FieldType::Date || type == FieldType::DateTime)
        return std::nullopt;
    return parseTime(t);
}

// decodeDateTime is called just for its range check and its result is dropped. What passes is then
// reduced to the field's type: a Date loses its time of day, a Time loses its day, and other types
// keep both.
text::DateTime checkedDateTime(const FieldDef& f, const Variant& v, text::DateTime days)
{
    try {
        text::decodeDateTime(days);
    } catch (const text::DateTimeError&) {
        outOfRange(f, v);
    }
    if (f.type == FieldType::Date)
        return text::dateOf(days);
    if (f.type == FieldType::Time)
        return timeOf(days);
    return days;
}

// "Tru" is true and "f" is false. An empty text would match as a zero-length part of "False", so
// callers that treat empty as null must test for it first, as toBoolean does.
std::optional<bool> parseBoolean(std::string_view t)
{
    // A leading part of "True" or "False" in any case, as the platform's Boolean field reads text.
    if (t.size() <= 5 && text::compareText(t, std::string_view("False").substr(0, t.size())) == 0)
        return false;
    if (t.size() <= 4 && text::compareText(t, std::string_view("True").substr(0, t.size())) == 0)
        return true;
    return std::nullopt;
}

// Length of the character at text[at]: a valid UTF-8 sequence, or a stray byte alone.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    // At least 1, so the loops that step by this length move on even at a byte that starts no
    // valid sequence.
    return std::max<std::size_t>(text::utf8SequenceLength(text, at), 1);
}

// Whether a text fits without counting: every field holds as many ASCII characters as its size;
// a wide field holds at least a character per UTF-8 byte.
bool fitsUncounted(const FieldDef& f, std::string_view text)
{
    // A size of zero means no limit, and a Memo is not limited whatever its size.
    if (f.size <= 0 || f.type == FieldType::Memo)
        return true;
    const auto size = static_cast<std::size_t>(f.size);
    // False here means that the text must be counted, not that it is too long: three Chinese
    // characters are 9 bytes, yet cost 3 in a wide field of size 5.
    if (text.size() > size)
        return false;
    return f.type == FieldType::WideString
        || std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The characters of the BMP that GB18030 writes in four bytes rather than two, asked of the
// system's own encoding once.
const std::vector<bool>& fourByteCharacters()
{
    // A local static is initialized once, even with several threads, so later calls are plain
    // lookups. The table is indexed by code point.
    static const std::vector<bool> fourBytes = [] {
        std::vector<bool> table(0x10000, false);
        std::string character;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            // Surrogates are not characters of their own and have no UTF-8 form, so their entries
            // stay false.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            character.clear();
            // Builds the UTF-8 form by hand: two bytes below U+0800, as U+00E9 gives C3 A9, and
            // three from there on, as U+4E2D gives E4 B8 AD. The last byte is formed the same way
            // for both.
            if (c < 0x800) {
                character += static_cast<char>(0xC0 | (c >> 6));
            } else {
                character += static_cast<char>(0xE0 | (c >> 12));
                character += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            }
            character += static_cast<char>(0x80 | (c & 0x3F));
            table[c] = text::toGb18030(character).size() == 4;
        }
        return table;
    }();
    return fourBytes;
}

// What one character (a valid UTF-8 sequence, or a stray byte) takes of the field's size: UTF-16
// units for a wide field (two beyond the BMP); otherwise its bytes in GB18030, as the column
// counts them: ASCII one, GBK two, the rest four (Hangul, most accented Latin, all beyond the
// BMP, and the replacement character a stray byte is written as).
std::size_t characterCost(const FieldDef& f, std::string_view character)
{
    // Four UTF-8 bytes mean a character beyond the BMP, hence a surrogate pair; shorter ones take
    // a single unit, and so does a stray byte.
    if (f.type == FieldType::WideString)
        return character.size() == 4 ? 2 : 1;
    // Goes through unsigned char, because a negative char would spread its sign bit over the
    // shifted code point.
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
    switch (character.size()) {
    case 1:
        return byte(0) < 0x80 ? 1 : 4;
    case 2:
        // Puts the code point back together from the payload bits. Two bytes stay below 0x800 and
        // three below 0x10000, so the index lies within the table; E4 B8 AD in the next case gives
        // 0x4E2D.
        return fourByteCharacters()[((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)] ? 4 : 2;
    case 3:
        return fourByteCharacters()[((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)] ? 4 : 2;
    default:
        return 4;
    }
}

// Cuts a text to the field's size without splitting a character.
std::string fitted(const FieldDef& f, std::string text)
{
    if (fitsUncounted(f, text))
        return text;
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = characterLength(text, i);
        const std::size_t cost = characterCost(f, std::string_view(text).substr(i, len));
        // Stops at the first character that would go over, without looking for a shorter one
        // behind it. With size 5 and three characters of cost 2, two are kept and one unit stays
        // unused.
        if (used + cost > static_cast<std::size_t>(f.size))
            break;
        used += cost;
        i += len;
    }
    text.resize(i);
    return text;
}

// A text that is too long is cut, not refused; callers that must not lose characters can ask
// textFits beforehand. Null and empty are one and the same to a text field, so an empty result is
// returned as null.
Variant toText(const FieldDef& f, const Variant& v)
{
    std::string text;
    switch (v.kind()) {
    case Kind::Text:
        text = v.asText();
        break;
    case Kind::Bytes:
        text = bytesAsText(v.asBytes());
        break;
    case Kind::DateTime:
        // Checked as a DateTime under the field's own name: the text keeps both day and time, and
        // an error still names the right field.
        text = dateTimeText(FieldType::DateTime, checkedDateTime({f.name, FieldType::DateTime}, v, v.asDateTime()));
        break;
    default:
        text = shown(v);
        break;
    }
    if (text.empty())
        return {};
    return Variant(fitted(f, std::move(text)));
}

// Integer and AutoInc share the last branch. The answer means something for integer types alone,
// so the type has to be tested before, as keepsIntegerAsIs does.
bool fitsWidth(const FieldDef& f, std::int64_t i)
{
    return f.type == FieldType::SmallInt ? i >= -32768 && i <= 32767
        : f.type == FieldType::LargeInt
        ? true
        : i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
}

// Fractions are rounded, so 2.5 becomes 2, while a text has to parse as an integer. Date-times and
// binary values are refused. The width is tested once after the switch, for whichever source the
// number came from: 40000 is out of range for a SmallInt.
Variant toInteger(const FieldDef& f, const Variant& v)
{
    std::int64_t i = 0;
    switch (v.kind()) {
    case Kind::Integer:
        i = v.asInteger();
        break;
    case Kind::Boolean:
        i = v.asBoolean() ? 1 : 0;
        break;
    case Kind::Float:
        i = roundedInteger(f, v, v.asFloat());
        break;
    case Kind::Currency:
        i = currencyToInteger(v.asCurrency());
        break;
    case Kind::Text: {
        if (v.asText().empty())
            return {};
        const auto parsed = text::tryParseInteger(v.asText());
        if (!parsed)
            notValid(f, v, "整数");
        i = *parsed;
        break;
    }
    default:
        notValid(f, v, "整数");
    }
    if (!fitsWidth(f, i))
        outOfRange(f, v);
    return Variant(i);
}

Variant toBoolean(const FieldDef& f, const Variant& v)
{
    switch (v.kind()) {
    case Kind::Boolean:
        return v;
    case Kind::Integer:
        return Variant(v.asInteger() != 0);
    case Kind::Float:
        return Variant(v.asFloat() != 0);
    case Kind::Currency:
        // Looks at the raw units, so even 0.0001 counts as true.
        return Variant(v.asCurrency().units != 0);
    case Kind::Text: {
        if (v.asText().empty())
            return {};
        if (const auto b = parseBoolean(v.asText()))
            return Variant(*b);
        notValid(f, v, "逻辑值");
    }
    default:
        notValid(f, v, "逻辑值");
    }
}

Variant toFloat(const FieldDef& f, const Variant& v)
{
    double d = 0;
    switch (v.kind()) {
    case Kind::Float:
        d = v.asFloat();
        break;
    case Kind::Integer:
        // A double holds integers exactly up to 2 to the power 53; larger ones may lose their last
        // digits.
        d = static_cast<double>(v.asInteger());
        break;
    case Kind::Boolean:
        d = v.asBoolean() ? 1 : 0;
        break;
    case Kind::Currency:
        d = static_cast<double>(v.asCurrency().units) / Currency::kScale;
        break;
    case Kind::DateTime:
        d = v.asDateTime();
        break;
    case Kind::Text: {
        if (v.asText().empty())
            return {};
        const auto parsed = text::tryParseFloat(v.asText());
        if (!parsed)
            notValid(f, v, "数值");
        d = *parsed;
        break;
    }
    default:
        notValid(f, v, "数值");
    }
    // Keeps infinities and NaN out of the field, whether they were passed in or came from a parsed
    // text.
    if (!std::isfinite(d))
        outOfRange(f, v);
    return Variant(d);
}

// Whole numbers are scaled exactly, and true becomes 1.0000. Texts pass through a double, so very
// long amounts may lose their last digits. Date-times and binary values are refused.
Variant toCurrency(const FieldDef& f, const Variant& v)
{
    switch (v.kind()) {
    case Kind::Currency:
        return v;
    case Kind::Integer:
        return Variant(currencyFromInteger(f, v, v.asInteger()));
    case Kind::Boolean:
        return Variant(Currency {v.asBoolean() ? Currency::kScale : 0});
    case Kind::Float:
        return Variant(currencyFromFloat(f, v, v.asFloat()));
    case Kind::Text: {
        if (v.asText().empty())
            return {};
        const auto parsed = text::tryParseFloat(v.asText());
        if (!parsed)
            notValid(f, v, "金额");
        return Variant(currencyFromFloat(f, v, *parsed));
    }
    default:
        notValid(f, v, "金额");
    }
}

// A plain number is taken as days since 1899-12-30, so 1.5 means noon on 1899-12-31. Booleans,
// money and binary values are refused. Each accepted source ends in checkedDateTime, which applies
// the range and the field's type.
Variant toDateTime(const FieldDef& f, const Variant& v)
{
    double days = 0;
    switch (v.kind()) {
    case Kind::DateTime:
        days = v.asDateTime();
        break;
    case Kind::Float:
        days = v.asFloat();
        break;
    case Kind::Integer:
        days = static_cast<double>(v.asInteger());
        break;
    case Kind::Text: {
        if (v.asText().empty())
            return {};
        const auto parsed = parseForType(f.type, v.asText());
        if (!parsed)
            notValid(f, v, f.type == FieldType::Time ? "时间" : "日期时间");
        days = *parsed;
        break;
    }
    default:
        notValid(f, v, "日期时间");
    }
    return Variant::dateTime(checkedDateTime(f, v, days));
}

// An empty block is kept as null. The bytes of a text are taken over as they are, without
// converting the encoding, and the field's size is not applied.
Variant toBytes(const FieldDef& f, const Variant& v)
{
    switch (v.kind()) {
    case Kind::Bytes:
        return v.asBytes().empty() ? Variant() : v;
    case Kind::Text: {
        const std::string& t = v.asText();
        if (t.empty())
            return {};
        const auto* p = reinterpret_cast<const std::uint8_t*>(t.data());
        return Variant(Bytes(p, p + t.size()));
    }
    default:
        notValid(f, v, "二进制数据");
    }
}

} // namespace

// Null passes for each type, even for a required field: that rule is not looked at here. The
// groups of types are tested first, and the switch handles what is left; a type without a
// converter ends in the error.
Variant toFieldValue(const FieldDef& f, const Variant& value)
{
    if (value.isNull())
        return {};
    if (isTextType(f.type))
        return toText(f, value);
    if (isIntegerType(f.type))
        return toInteger(f, value);
    if (isDateType(f.type))
        return toDateTime(f, value);
    if (isBlobType(f.type))
        return toBytes(f, value);
    switch (f.type) {
    case FieldType::Boolean:
        return toBoolean(f, value);
    case FieldType::Float:
        return toFloat(f, value);
    case FieldType::Currency:
    case FieldType::BCD:
        return toCurrency(f, value);
    default:
        throw DataSetError("字段'" + f.name + "'的类型" + std::string(fieldTypeName(f.type)) + "不能用于客户数据集");
    }
}

// Measures in the units of the field's size, whether or not there is a limit. One ASCII letter and
// one GBK character make 3 for an ordinary text field and 2 for a wide one.
std::size_t textSize(const FieldDef& f, std::string_view text)
{
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = characterLength(text, i);
        used += characterCost(f, text.substr(i, len));
        i += len;
    }
    return used;
}

bool textFits(const FieldDef& f, std::string_view text)
{
    // The quick test also answers for fields without a limit, so it must come first: compared with
    // a size of 0, any non-empty text would be too long.
    return fitsUncounted(f, text) || textSize(f, text) <= static_cast<std::size_t>(f.size);
}

// True when toFieldValue would return this text unchanged. An empty text is excluded because it
// would become null.
bool keepsTextAsIs(const FieldDef& f, std::string_view text)
{
    return isTextType(f.type) && !text.empty() && textFits(f, text);
}

// The integer counterpart of keepsTextAsIs: true when toFieldValue would neither refuse nor alter
// the number.
bool keepsIntegerAsIs(const FieldDef& f, std::int64_t i)
{
    return isIntegerType(f.type) && fitsWidth(f, i);
}

void checkFieldDefs(const std::vector<FieldDef>& defs)
{
    if (defs.empty())
        throw DataSetError("没有字段定义，不能建立数据集");
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& d = defs[i];
        // True for an empty name as well as for one made up of spaces.
        if (d.name.find_first_not_of(' ') == std::string::npos)
            throw DataSetError("第" + std::to_string(i + 1) + "个字段没有名字");
        // Compared with the names before it, so the message gives the later of two equal names.
        for (std::size_t j = 0; j < i; ++j)
            if (text::sameText(defs[j].name, d.name))
                throw DataSetError("字段名'" + d.name + "'重复");
        if (d.type == FieldType::Variant)
            throw DataSetError("字段'" + d.name + "'的类型Variant不能用于客户数据集");
        if (d.size < 0)
            throw DataSetError("字段'" + d.name + "'的长度不能为负数");
    }
}

// A date is written by the field's own type, so a Time field gives just the time; toText, which
// has no such type for its source, writes day and time.
std::string textOf(const FieldDef& f, const Variant& kept)
{
    switch (kept.kind()) {
    case Kind::Null:
        return {};
    case Kind::Bytes:
        return bytesAsText(kept.asBytes());
    case Kind::DateTime:
        return dateTimeText(f.type, kept.asDateTime());
    default:
        return shown(kept);
    }
}

// Null and a real 0 look alike to the caller, who must ask for null separately to tell them apart.
// Floats and money are rounded as on writing, texts are parsed at each read, and dates and binary
// values raise an error.
std::int64_t integerOf(const FieldDef& f, const Variant& kept)
{
    switch (kept.kind()) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return kept.asInteger();
    case Kind::Boolean:
        return kept.asBoolean() ? 1 : 0;
    case Kind::Float:
        return roundedInteger(f, kept, kept.asFloat());
    case Kind::Currency:
        return currencyToInteger(kept.asCurrency());
    case Kind::Text:
        if (const auto parsed = text::tryParseInteger(kept.asText()))
            return *parsed;
        break;
    default:
        break;
    }
    notReadable(f, kept, "整数");
}

double floatOf(const FieldDef& f, const Variant& kept)
{
    switch (kept.kind()) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return static_cast<double>(kept.asInteger());
    case Kind::Boolean:
        return kept.asBoolean() ? 1 : 0;
    case Kind::Float:
        return kept.asFloat();
    case Kind::Currency:
        return static_cast<double>(kept.asCurrency().units) / Currency::kScale;
    case Kind::DateTime:
        // A date reads as its number of days, although integerOf refuses it.
        return kept.asDateTime();
    case Kind::Text:
        if (const auto parsed = text::tryParseFloat(kept.asText()))
            return *parsed;
        break;
    default:
        break;
    }
    notReadable(f, kept, "数值");
}

Currency currencyOf(const FieldDef& f, const Variant& kept)
{
    switch (kept.kind()) {
    case Kind::Null:
        return {};
    case Kind::Currency:
        return kept.asCurrency();
    case Kind::Integer:
        // Scales whole money into units, so 7 becomes 70000, and can raise a range error even
        // though the value is validly kept.
        return currencyFromInteger(f, kept, kept.asInteger());
    case Kind::Boolean:
        return Currency {kept.asBoolean() ? Currency::kScale : 0};
    case Kind::Float:
        return currencyFromFloat(f, kept, kept.asFloat());
    case Kind::Text:
        if (const auto parsed = text::tryParseFloat(kept.asText()))
            return currencyFromFloat(f, kept, *parsed);
        break;
    default:
        break;
    }
    notReadable(f, kept, "金额");
}

bool booleanOf(const FieldDef& f, const Variant& kept)
{
    switch (kept.kind()) {
    case Kind::Null:
        return false;
    case Kind::Boolean:
        return kept.asBoolean();
    case Kind::Integer:
        return kept.asInteger() != 0;
    case Kind::Float:
        return kept.asFloat() != 0;
    case Kind::Currency:
        return kept.asCurrency().units != 0;
    case Kind::Text: {
        // As the platform's string field: true when it starts with T or Y.
        const std::string& t = kept.asText();
        // Looser than parseBoolean: "Yes" and "Tom" read as true here but would be refused when
        // written to a Boolean field. Any other text reads as false without an error.
        return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
    }
    default:
        notReadable(f, kept, "逻辑值");
    }
}

text::DateTime dateTimeOf(const FieldDef& f, const Variant& kept)
{
    switch (kept.kind()) {
    case Kind::Null:
        return 0;
    case Kind::DateTime:
        return kept.asDateTime();
    case Kind::Float:
        return kept.asFloat();
    case Kind::Integer:
        return static_cast<double>(kept.asInteger());
    case Kind::Text:
        // Texts are what gets here, so the field's type is usually a text type and a bare time is
        // accepted too.
        if (const auto parsed = parseForType(f.type, kept.asText()))
            return *parsed;
        break;
    default:
        break;
    }
    notReadable(f, kept, "日期时间");
}

// A value that is not binary gives the bytes of its text: the integer 12 becomes 0x31 0x32, and
// null an empty block.
Bytes bytesOf(const FieldDef& f, const Variant& kept)
{
    if (kept.kind() == Kind::Bytes)
        return kept.asBytes();
    const std::string t = textOf(f, kept);
    const auto* p = reinterpret_cast<const std::uint8_t*>(t.data());
    return Bytes(p, p + t.size());
}

std::string displayTextOf(const FieldDef& f, const Variant& kept)
{
    if (isBlobType(f.type)) {
        std::string label = f.type == FieldType::Blob ? "(BLOB)"
            : f.type == FieldType::Graphic            ? "(GRAPHIC)"
                                                      : "(BYTES)";
        // Lower case marks a field without content, so "(blob)" is null and "(BLOB)" holds data.
        if (kept.isNull())
            for (char& c : label)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return label;
    }
    // BCD is kept in the same units but shown through textOf: 1234.5 appears as ￥1,234.50 in a
    // Currency field and as 1234.5 in a BCD field.
    if (f.type == FieldType::Currency && !kept.isNull()) {
        std::string fixed = currencyFixed(kept.asCurrency(), true);
        return "\xEF\xBF\xA5" + fixed; // ￥, the sign GBK Chinese Windows shows for money
    }
    return textOf(f, kept);
}

std::string editTextOf(const FieldDef& f, const Variant& kept)
{
    if (isBlobType(f.type))
        return displayTextOf(f, kept);
    // Leaves out the currency sign and the separators, so that the text in an edit control is a
    // plain number.
    if (f.type == FieldType::Currency && !kept.isNull())
        return currencyFixed(kept.asCurrency(), false);
    return textOf(f, kept);
}

// Used as long as a field has no positive width of its own. A text field takes its size, or 20
// when it has no limit; types not listed, such as Date, Float and Memo, get 10.
int defaultDisplayWidth(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
        return f.size > 0 ? f.size : 20;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return 11;
    case FieldType::LargeInt:
        return 15;
    case FieldType::Boolean:
        return 5;
    case FieldType::DateTime:
        return 18;
    default:
        return 10;
    }
}

} // namespace tarvix::dataset
