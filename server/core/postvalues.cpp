/*
 * Converts values between the form clients send, the form the database stores and the text the
 * audit shows. StoredForm first reads the sent cell by its kind and then fits it to the column's
 * type; SameStoredValue compares such a result with what is stored, by value where both sides can
 * be read as the column's type and otherwise by their audit text. The functions share no state,
 * but they rely on the same number and date formats, so a change to one format affects both
 * storing and comparing.
 */
#include "server/core/postvalues.h"

#include "platform/text/datetime.h"
#include "server/core/servererror.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace tarvix::server {

namespace {

// Milliseconds are written only when there are some, so a date on a whole second has the same form
// as StoredNow gives.
std::string dateText(double days)
{
    const auto parts = text::decodeDateTime(days);
    return text::formatDateTime(parts.millisecond ? "yyyy-mm-dd hh:nn:ss.zzz" : "yyyy-mm-dd hh:nn:ss", days);
}

// to_chars gives the shortest text that reads back as the same double: 0.1 becomes "0.1", where
// std::to_string would give "0.100000".
std::string floatText(double v)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

// Units are ten-thousandths, and integer arithmetic keeps them exact. For 10500 the whole part is
// 1; 10000 + 500 without its first digit is "0500", which keeps the leading zero, and trimming the
// end gives "1.05".
std::string currencyText(remote::Currency c)
{
    const bool negative = c.units < 0;
    // Negating as unsigned also works for the smallest 64-bit value, whose positive counterpart
    // does not fit in a signed one.
    const std::uint64_t units
        = negative ? 0 - static_cast<std::uint64_t>(c.units) : static_cast<std::uint64_t>(c.units);
    std::string r = negative ? "-" : "";
    r += std::to_string(units / 10000);
    std::string fraction = std::to_string(10000 + units % 10000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? r : r + "." + fraction;
}

// The whole text must be a number: "12" gives 12, while "12 ", "1.5" and an empty text give
// nothing.
std::optional<std::int64_t> wholeNumber(const std::string& s)
{
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return n;
}

std::optional<double> floatNumber(const std::string& s)
{
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return d;
}

// Milliseconds since the platform's day zero, for a stored date-time in any of its forms.
std::optional<std::int64_t> dateMs(const db::Value& v)
{
    double days = 0;
    if (v.isText()) {
        const auto parsed = text::tryParseDateTime(v.asText());
        if (!parsed)
            return std::nullopt;
        days = *parsed;
    } else if (v.isInteger() || v.isFloat()) {
        days = v.asFloat();
    } else {
        return std::nullopt;
    }
    // A number of days that is not finite has no millisecond count, so it is dropped before the
    // conversion.
    if (!std::isfinite(days))
        return std::nullopt;
    return remote::DateTime::fromDays(days).ms;
}

// A number read from a stored value: numbers as they are, texts when they hold one.
std::optional<db::Value> numeric(const db::Value& v)
{
    if (v.isInteger() || v.isFloat())
        return v;
    if (v.isText()) {
        // Whole numbers are tried first because a double cannot hold every large integer:
        // "9007199254740993" would be rounded to 9007199254740992.
        if (auto n = wholeNumber(v.asText()))
            return db::Value(*n);
        if (auto d = floatNumber(v.asText()))
            return db::Value(*d);
    }
    return std::nullopt;
}

bool sameNumber(const db::Value& a, const db::Value& b)
{
    // Two integers are compared as such, to keep their last digits; a mixed pair is compared as
    // doubles, so 12 equals 12.0.
    if (a.isInteger() && b.isInteger())
        return a.asInteger() == b.asInteger();
    return a.asFloat() == b.asFloat();
}

// The sent cell read by its field's value class, before the column's form is applied.
db::Value readSent(const remote::Value& sent, const remote::FieldDef& field)
{
    auto refuse = [&]() -> db::Value {
        throw ServerError("字段 " + field.name + " 的值不能写入数据库：" + std::string(remote::kindName(sent.kind())));
    };
    switch (sent.kind()) {
    case remote::Kind::Null:
        return {};
    case remote::Kind::Boolean:
        return db::Value(sent.asBoolean() ? 1 : 0);
    case remote::Kind::Integer:
    case remote::Kind::LargeInt:
        return db::Value(sent.asInteger());
    case remote::Kind::Float:
        return db::Value(sent.asFloat());
    // Kept as exact decimal text for text columns; StoredForm replaces it with a number for the
    // others.
    case remote::Kind::Currency:
        return db::Value(currencyText(sent.asCurrency()));
    case remote::Kind::DateTime:
        // Day zero is the platform's "no date".
        if (sent.asDateTime().ms == 0)
            return {};
        return db::Value(dateText(sent.asDateTime().toDays()));
    case remote::Kind::Text:
        return db::Value(sent.asText());
    case remote::Kind::Bytes:
        return db::Value(db::Blob(sent.asBytes()));
    default:
        return refuse();
    }
}

} // namespace

db::Value StoredForm(const remote::Value& sent, const remote::FieldDef& sentField, db::FieldType column)
{
    db::Value v = readSent(sent, sentField);
    if (v.isNull())
        return v;
    // An empty text in a date field means no date and becomes NULL whatever the column's type, so
    // even a text column does not get an empty string from it.
    const remote::ValueClass valueClass = remote::valueClassOf(sentField.type);
    if (valueClass == remote::ValueClass::DateTime && v.isText() && v.asText().empty())
        return {};
    // For 12500 units this gives 1.25. It is computed from the units and not from the text, and
    // the result then passes through the column's own rules below.
    if (sent.kind() == remote::Kind::Currency && column != db::FieldType::Text)
        v = db::Value(static_cast<double>(sent.asCurrency().units) / 10000.0);

    switch (column) {
    case db::FieldType::Text:
        return v.isBlob() ? db::Value(std::string(v.asBlob().begin(), v.asBlob().end()))
                          : db::Value(v.isFloat() ? floatText(v.asFloat()) : v.asText());
    case db::FieldType::Integer:
    case db::FieldType::Boolean:
    case db::FieldType::Float:
        // An empty text becomes NULL in a numeric column and a text that holds a number becomes
        // that number. Any other text is handed on as sent.
        if (v.isText()) {
            if (v.asText().empty())
                return {};
            if (auto n = numeric(v))
                return *n;
        }
        // A whole float goes into an integer or boolean column as an integer: 3.0 becomes 3, while
        // 3.5 stays a float. The bound lies just below 2^53, up to which doubles hold every
        // integer exactly, and it also keeps infinity out of the cast.
        if (v.isFloat() && column != db::FieldType::Float && v.asFloat() == std::trunc(v.asFloat())
            && std::fabs(v.asFloat()) < 9.0e15)
            return db::Value(static_cast<std::int64_t>(v.asFloat()));
        return v;
    case db::FieldType::DateTime:
        if (v.isText()) {
            if (v.asText().empty())
                return {};
            // Dates sent as text are rewritten in the one stored format; a text that cannot be
            // parsed is kept as it came.
            if (auto days = text::tryParseDateTime(v.asText()))
                return db::Value(dateText(*days));
            return v;
        }
        // A plain number is taken as a count of days, the same scale dateText works on.
        if (v.isInteger() || v.isFloat())
            return db::Value(dateText(v.asFloat()));
        return v;
    case db::FieldType::Blob:
        if (v.isText())
            return db::Value(db::Blob(v.asText().begin(), v.asText().end()));
        return v;
    }
    return v;
}

bool SameStoredValue(const db::Value& stored, const db::Value& written, db::FieldType column)
{
    // Settled first because AuditText gives an empty text for NULL too: a NULL replaced by an
    // empty string must still count as a change.
    if (stored.isNull() || written.isNull())
        return stored.isNull() && written.isNull();
    switch (column) {
    case db::FieldType::Integer:
    case db::FieldType::Boolean:
    case db::FieldType::Float: {
        const auto a = numeric(stored), b = numeric(written);
        // If either side cannot be read as a number, the pair falls through to the text comparison
        // at the end.
        if (a && b)
            return sameNumber(*a, *b);
        break;
    }
    case db::FieldType::DateTime: {
        // Dates are compared in milliseconds, so two texts written differently for the same moment
        // are equal.
        const auto a = dateMs(stored), b = dateMs(written);
        if (a && b)
            return *a == *b;
        break;
    }
    case db::FieldType::Blob:
        if (stored.isBlob() && written.isBlob())
            return stored.asBlob() == written.asBlob();
        break;
    case db::FieldType::Text:
        break;
    }
    // A blob in any pairing not settled above counts as different, so its value is written again.
    if (stored.isBlob() || written.isBlob())
        return false;
    return AuditText(stored) == AuditText(written);
}

std::string AuditText(const db::Value& value)
{
    if (value.isNull())
        return {};
    if (value.isFloat())
        return floatText(value.asFloat());
    if (value.isBlob())
        return std::string(value.asBlob().begin(), value.asBlob().end());
    return value.asText();
}

db::Value StoredNow()
{
    return db::Value(text::formatDateTime("yyyy-mm-dd hh:nn:ss", text::now()));
}

} // namespace tarvix::server
