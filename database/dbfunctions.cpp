/*
 * Computes the results of the database's own functions from plain texts, with no database access
 * and no shared state. Code lists are normalised and cut into pairs before they are compared, and
 * department codes are matched by prefix. Dates are parsed and checked first, then formatted for
 * the wanted period; weeks go through a day count so that year boundaries need no special calendar
 * tables.
 */
#include "database/dbfunctions.h"

#include "platform/text/trim.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace tarvix::database {

namespace {

char upperAscii(char c)
{
    // Only a to z change, whatever the locale, so the bytes of multi-byte characters pass through
    // as they are.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isSeparator(char c)
{
    return c == ';' || c == ',' || c == ' ' || c == '\t';
}

// Separators are dropped before the split and do not set the code boundaries: "a0; B1" packs to
// "A0B1" and gives A0 and B1. A single character left at the end is ignored.
std::vector<std::string> twoCharacterCodes(std::string_view list)
{
    std::string packed;
    for (char c : list)
        if (!isSeparator(c))
            packed += upperAscii(c);
    std::vector<std::string> codes;
    for (std::size_t i = 0; i + 1 < packed.size(); i += 2)
        codes.push_back(packed.substr(i, 2));
    return codes;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upperAscii(text[i]) != upperAscii(prefix[i]))
            return false;
    return true;
}

struct Date {
    int year = 0, month = 0, day = 0;
};

// Takes exactly `digits` characters and moves pos only on success; value may have been written
// even when it fails.
bool readNumber(std::string_view s, std::size_t& pos, std::size_t digits, int& value)
{
    if (pos + digits > s.size())
        return false;
    const char* first = s.data() + pos;
    auto [ptr, ec] = std::from_chars(first, first + digits, value);
    if (ec != std::errc() || ptr != first + digits)
        return false;
    pos += digits;
    return true;
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; parseDate tests it before calling.
int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

Date parseDate(std::string_view text)
{
    const std::string_view s = text::trimmed(text);
    Date d;
    std::size_t pos = 0;
    // The chain stops at the first mismatch, and pos is tested against the size before a character
    // is read. Text after the blank or 'T' is not examined.
    bool ok = readNumber(s, pos, 4, d.year) && pos < s.size() && s[pos++] == '-' && readNumber(s, pos, 2, d.month)
        && pos < s.size() && s[pos++] == '-' && readNumber(s, pos, 2, d.day)
        && (pos == s.size() || s[pos] == ' ' || s[pos] == 'T');
    if (ok)
        ok = d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= daysInMonth(d.year, d.month);
    if (!ok)
        throw std::invalid_argument("GroupDate: '" + std::string(text) + "' is not a date");
    return d;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes month 10 of
    // 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int isoWeekday(long days)
{
    // Day 0 was a Thursday: (0 + 7 + 3) % 7 + 1 = 4. The added 7 keeps the remainder from going
    // negative before 1970.
    return static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
} // Monday 1

std::string twoDigits(int v)
{
    return std::string(1, char('0' + v / 10)) + char('0' + v % 10);
}
std::string fourDigits(int v)
{
    return twoDigits(v / 100) + twoDigits(v % 100);
}

} // namespace

int intersectStr(std::string_view a, std::string_view b)
{
    const std::vector<std::string> left = twoCharacterCodes(a);
    const std::vector<std::string> right = twoCharacterCodes(b);
    int shared = 0;
    for (const std::string& code : left)
        for (const std::string& other : right)
            if (code == other) {
                ++shared;
                // A code of `a` counts once however often `b` repeats it, but repeats in `a` count
                // each time: "A0A0" against "A0" gives 2.
                break;
            }
    return shared;
}

int depControl(std::string_view departCode, std::string_view controlDepart)
{
    const std::string_view owner = text::trimmed(departCode);
    if (owner.empty())
        return 0;
    std::size_t start = 0;
    while (start <= controlDepart.size()) {
        std::size_t end = controlDepart.find(';', start);
        if (end == std::string_view::npos)
            end = controlDepart.size();
        const std::string_view managed = text::trimmed(controlDepart.substr(start, end - start));
        // Empty entries, as in "01;;02", must be skipped because an empty prefix would match every
        // department. Entry "01" covers owner "0102".
        if (!managed.empty() && startsWithNoCase(owner, managed))
            return 1;
        start = end + 1;
    }
    return 0;
}

std::string groupDate(std::string_view date, std::string_view period)
{
    const Date d = parseDate(date);
    if (period == "按日")
        return fourDigits(d.year) + "-" + twoDigits(d.month) + "-" + twoDigits(d.day);
    if (period == "按月")
        return twoDigits(d.month);
    if (period == "按年月")
        return fourDigits(d.year) + "-" + twoDigits(d.month);
    if (period == "按季")
        return fourDigits(d.year) + "-Q" + char('0' + (d.month - 1) / 3 + 1);
    if (period == "按年")
        return fourDigits(d.year);
    if (period == "按周") {
        // ISO week: the week belongs to the year of its Thursday.
        const long days = daysFromCivil(d.year, d.month, d.day);
        // 2027-01-01 is a Friday, so its Thursday is 2026-12-31. That lies before 2027, the week
        // year drops to 2026, and 364 / 7 + 1 gives "2026-W53".
        const long thursday = days - isoWeekday(days) + 4;
        int weekYear = d.year;
        if (thursday < daysFromCivil(weekYear, 1, 1))
            --weekYear;
        else if (thursday >= daysFromCivil(weekYear + 1, 1, 1))
            ++weekYear;
        const int week = static_cast<int>((thursday - daysFromCivil(weekYear, 1, 1)) / 7) + 1;
        return fourDigits(weekYear) + "-W" + twoDigits(week);
    }
    throw std::invalid_argument("GroupDate: unknown period '" + std::string(period) + "'");
}

} // namespace tarvix::database
