/*
 * Implements charindex, getdate and datediff in C++ for use as SQL functions;
 * tsqlBuiltinFunctions() hands out the table that names them. Dates travel as text: parseMoment()
 * turns one into a Moment, and dayNumber() turns that into a day count from which datediff derives
 * weeks, days and smaller units. Texts are handled as UTF-8 bytes, with charCount() and
 * byteOfChar() converting between byte offsets and character positions.
 */
#include "platform/db/tsqlfunctions.h"

#include "platform/db/dberror.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>

namespace tarvix::db {

namespace {

DbError failure(const std::string& message)
{
    return DbError(DbError::Kind::Database, message);
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::size_t charCount(std::string_view s, std::size_t bytes)
{
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters.
    for (std::size_t i = 0; i < bytes && i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::size_t byteOfChar(std::string_view s, std::int64_t charIndex) // 0-based character -> byte offset
{
    std::size_t i = 0;
    for (std::int64_t n = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == charIndex)
                return i;
            ++n;
        }
    }
    return s.size();
}

Value charindex(Connection&, std::span<const Value> a)
{
    for (const auto& v : a)
        if (v.isNull())
            return Value();
    const std::string needle = a[0].asText();
    const std::string hay = a[1].asText();
    if (needle.empty())
        return Value(0);
    std::int64_t start = a.size() > 2 ? a[2].asInteger() : 1;
    if (start < 1)
        start = 1;
    const std::size_t from = byteOfChar(hay, start - 1);
    auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(), needle.begin(), needle.end(),
        [](char x, char y) { return foldAscii(x) == foldAscii(y); });
    if (it == hay.end())
        return Value(0);
    // The match is a byte offset: for 'b' in 'äb' it is 2, which covers one character, so the
    // position is 2.
    return Value(static_cast<std::int64_t>(charCount(hay, static_cast<std::size_t>(it - hay.begin())) + 1));
}

Value getdate(Connection&, std::span<const Value>)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return Value(std::string(buf));
}

struct Moment {
    std::int64_t y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0;
};

// "yyyy-mm-dd", optionally followed by " hh:nn[:ss[.fff]]" (or 'T' instead of the blank).
bool parseMoment(const std::string& s, Moment& t)
{
    int y, m, d, hh = 0, mi = 0, ss = 0, used = 0;
    char sep1, sep2;
    // sscanf does not count %n, so five conversions mean a full date and a value in used.
    if (std::sscanf(s.c_str(), "%4d%c%2d%c%2d%n", &y, &sep1, &m, &sep2, &d, &used) != 5 || sep1 != sep2
        || (sep1 != '-' && sep1 != '/'))
        return false;
    std::string rest = s.substr(used);
    if (!rest.empty()) {
        if (rest[0] != ' ' && rest[0] != 'T')
            return false;
        // Reading stops after the seconds, which leaves a fraction unread; hours and minutes must
        // both be there.
        int n = std::sscanf(rest.c_str() + 1, "%2d:%2d:%2d", &hh, &mi, &ss);
        if (n < 2)
            return false;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mi > 59 || ss > 59)
        return false;
    t = {y, m, d, hh, mi, ss};
    return true;
}

std::int64_t dayNumber(const Moment& t) // days since 1970-01-01 (proleptic Gregorian)
{
    // The year is taken to start in March, which puts the leap day at its end. For 1970-01-01 that
    // gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
    const std::int64_t y = t.m <= 2 ? t.y - 1 : t.y;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (t.m + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + t.d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division rounds towards zero; this takes one off an inexact negative result, so -1 / 7
    // gives -1 and weeks before 1970 keep their borders.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

Value datediff(Connection&, std::span<const Value> a)
{
    if (a[0].isNull())
        throw failure("datediff: the date part is NULL");
    std::string part = a[0].asText();
    std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::tolower(c); });
    // A NULL date gives NULL before the part is compared, so an unknown part is reported only when
    // both dates are there.
    if (a[1].isNull() || a[2].isNull())
        return Value();
    Moment x, y;
    if (!parseMoment(a[1].asText(), x))
        throw failure("datediff: not a date: '" + a[1].asText() + "'");
    if (!parseMoment(a[2].asText(), y))
        throw failure("datediff: not a date: '" + a[2].asText() + "'");
    const std::int64_t dx = dayNumber(x), dy = dayNumber(y);
    std::int64_t r;
    // From 2023-12-31 to 2024-01-01 is 1 year, 1 quarter (4 + 0 - 3) and 1 month (12 + 1 - 12),
    // though only a day has passed.
    if (part == "year" || part == "yy" || part == "yyyy")
        r = y.y - x.y;
    else if (part == "quarter" || part == "q" || part == "qq")
        r = (y.y - x.y) * 4 + (y.m - 1) / 3 - (x.m - 1) / 3;
    else if (part == "month" || part == "m" || part == "mm")
        r = (y.y - x.y) * 12 + y.m - x.m;
    else if (part == "week" || part == "wk" || part == "ww")
        r = floorDiv(dy + 4, 7) - floorDiv(dx + 4, 7); // 1970-01-01 was a Thursday; weeks start on Sunday
    else if (part == "day" || part == "d" || part == "dd" || part == "dayofyear" || part == "dy" || part == "y")
        r = dy - dx;
    else if (part == "hour" || part == "hh")
        r = (dy * 24 + y.hh) - (dx * 24 + x.hh);
    else if (part == "minute" || part == "mi" || part == "n")
        r = (dy * 1440 + y.hh * 60 + y.mi) - (dx * 1440 + x.hh * 60 + x.mi);
    else if (part == "second" || part == "ss" || part == "s")
        r = (dy * 86400 + y.hh * 3600 + y.mi * 60 + y.ss) - (dx * 86400 + x.hh * 3600 + x.mi * 60 + x.ss);
    else
        throw failure("datediff: unknown date part '" + part + "'");
    return Value(r);
}

} // namespace

std::vector<ScalarFunction> tsqlBuiltinFunctions()
{
    // The functions index their arguments without checking how many came, so these counts must
    // match what each one reads.
    return {
        {"charindex", 2, true, charindex},
        {"charindex", 3, true, charindex},
        {"getdate", 0, false, getdate},
        {"datediff", 3, true, datediff},
    };
}

} // namespace tarvix::db
