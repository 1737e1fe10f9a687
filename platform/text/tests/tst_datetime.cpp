/*
 * Pins down the behaviour of DateTime, a number of days counted from 1899-12-30 whose fraction is
 * the time of day. A shared table of known values drives the conversions to calendar parts, text
 * and chrono types and back; further tests take on rounding at midnight, time zones, format
 * letters and what the parser accepts or refuses. Calendar parts are compared exactly, while round
 * trips of the table's day numbers get a small tolerance. The time zone test changes the process
 * environment and restores it at its end.
 */
#include "platform/text/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

using namespace tarvix::text;
using namespace std::chrono;

namespace tarvix::text {
// GoogleTest finds this through argument-dependent lookup, so it has to live in the namespace of
// DateTimeParts. Fields are not padded: 07:05 prints as 7:5.
void PrintTo(const DateTimeParts& p, std::ostream* os)
{
    *os << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':' << p.second << '.'
        << p.millisecond;
}
} // namespace tarvix::text

namespace {

// One moment in three forms. The text stops at whole seconds, so the row with 500 milliseconds
// still ends in 00.
struct Known {
    DateTime value;
    DateTimeParts parts;
    const char* text;
};

// Values and their calendar meaning, including those before the epoch where the
// fraction still counts forward from midnight.
const Known kKnown[] = {
    {0.0, {1899, 12, 30, 0, 0, 0, 0}, "1899-12-30 00:00:00"},
    {1.5, {1899, 12, 31, 12, 0, 0, 0}, "1899-12-31 12:00:00"},
    {2.0, {1900, 1, 1, 0, 0, 0, 0}, "1900-01-01 00:00:00"},
    {-1.25, {1899, 12, 29, 6, 0, 0, 0}, "1899-12-29 06:00:00"},
    {-700.75, {1898, 1, 29, 18, 0, 0, 0}, "1898-01-29 18:00:00"},
    {36526.0, {2000, 1, 1, 0, 0, 0, 0}, "2000-01-01 00:00:00"},
    {46096.6046875, {2026, 3, 15, 14, 30, 45, 0}, "2026-03-15 14:30:45"},
    {46082.0 + 0.5 / 86400.0, {2026, 3, 1, 0, 0, 0, 500}, "2026-03-01 00:00:00"},
    {-693593.0, {1, 1, 1, 0, 0, 0, 0}, "0001-01-01 00:00:00"},
    {2958465.0, {9999, 12, 31, 0, 0, 0, 0}, "9999-12-31 00:00:00"},
};

} // namespace

TEST(DateTime, EncodeDecodeAndFormatKnownValues)
{
    for (const Known& k : kKnown) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(decodeDateTime(k.value), k.parts);
        // 1e-9 of a day is about 0.09 ms, so a result that is off by one millisecond still fails.
        EXPECT_NEAR(encodeDateTime(k.parts), k.value, 1e-9);
        EXPECT_EQ(formatDateTime(k.value), k.text);
        EXPECT_EQ(formatDate(k.value), std::string(k.text).substr(0, 10));
        EXPECT_NEAR(fromLocalTime(toLocalTime(k.value)), k.value, 1e-9);
        EXPECT_NEAR(fromSysTime(toSysTime(k.value)), k.value, 1e-9);
    }
}

TEST(DateTime, NegativeValuesShareTheTimeOfDayOfTheirPositiveMirror)
{
    // -0.5 is the epoch day at noon, as is 0.5; the date part keeps the sign of the whole.
    EXPECT_EQ(decodeDateTime(-0.5), (DateTimeParts {1899, 12, 30, 12, 0, 0, 0}));
    // The fraction is cut off toward zero; rounding down would give -2.
    EXPECT_EQ(dateOf(-1.25), -1.0);
    EXPECT_EQ(dateOf(46096.6046875), 46096.0);
}

TEST(DateTime, RoundingToMidnightMovesToTheNextDay)
{
    // The value lies less than 9 microseconds before midnight, so rounding to milliseconds reaches
    // 24:00 and has to carry into the date.
    EXPECT_EQ(formatDateTime(0.9999999999), "1899-12-31 00:00:00");
    // Day -1 is December 29 and its fraction runs forward, so the carry leads to December 30 and
    // not back to the 28th.
    EXPECT_EQ(formatDateTime(-1.9999999999), "1899-12-30 00:00:00");
}

TEST(DateTime, ChronoTypesMeetTheSameCalendar)
{
    const auto t = local_days {year {2026} / March / 15} + 14h + 30min + 45s + 250ms;
    const DateTime v = fromLocalTime(t);
    EXPECT_EQ(decodeDateTime(v), (DateTimeParts {2026, 3, 15, 14, 30, 45, 250}));
    // Compared exactly: the trip through a floating-point day number must not gain or lose a
    // millisecond.
    EXPECT_EQ(toLocalTime(v), t);
    const sys_seconds epochSecs = sys_days {year {1970} / January / 1};
    // 1970-01-01 is 25569 days after 1899-12-30.
    EXPECT_EQ(fromSysTime(epochSecs), 25569.0);
    EXPECT_EQ(toSysTime(-1.25), sys_days {year {1899} / December / 29} + 6h);
}

TEST(DateTime, LocalZoneConversions)
{
    const char* old = std::getenv("TZ");
    // Copied, because a later setenv may change the storage that getenv points to.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
    // POSIX zone strings count westward, so CST-8 is eight hours ahead of UTC: 20:15 on June 30
    // becomes 04:15 on July 1, which crosses a day and a month.
    const SysTimeMs utc = sys_days {year {2026} / June / 30} + 20h + 15min + 5ms;
    EXPECT_EQ(formatDateTime("yyyy-mm-dd hh:nn:ss.zzz", localFromSys(utc)), "2026-07-01 04:15:00.005");
    EXPECT_EQ(sysFromLocal(localFromSys(utc)), utc);
    const DateTime n = now();
    EXPECT_EQ(dateOf(n), today());
    // Leaves a minute for the clock to move on between the two readings.
    EXPECT_LT(std::abs(n - localFromSys(floor<milliseconds>(system_clock::now()))), 60.0 / 86400.0);
    // A TZ that was not set is removed again, since an empty one is a setting of its own. The
    // checks above are EXPECT, which do not return on failure, so a failed one still gets here.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(DateTime, FormatLetters)
{
    // One-digit parts show what doubling a letter does: h gives 7, hh gives 07.
    const DateTime v = encodeDateTime({2026, 3, 5, 7, 8, 9, 45});
    const struct {
        const char* format;
        const char* out;
    } cases[] = {
        {"yyyy-mm-dd h:n:s", "2026-03-05 7:8:9"},
        {"YYYYMMDD", "20260305"},
        {"yy-m-d", "26-3-5"},
        {"hh:mm", "07:08"}, // m right after h is the minute
        {"mm/hh", "03/07"},
        {"yyyy\"年\"mm'月'dd日", "2026年03月05日"},
        {"z zzz", "45 045"},
        {"YYYY-MM", "2026-03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(c.format, v), c.out) << c.format;
}

TEST(DateTime, ParsesTheTextForms)
{
    // A fraction of a second is read as a decimal, so .5 means 500 ms and not 5. Outer blanks,
    // one-digit months and hours, and missing seconds are accepted.
    const struct {
        const char* text;
        DateTimeParts parts;
    } cases[] = {
        {"2026-03-15", {2026, 3, 15, 0, 0, 0, 0}},
        {"  2026-3-5 ", {2026, 3, 5, 0, 0, 0, 0}},
        {"2026-03-15 14:30:45", {2026, 3, 15, 14, 30, 45, 0}},
        {"2026-03-15 7:05", {2026, 3, 15, 7, 5, 0, 0}},
        {"2026-03-15 14:30:45.123", {2026, 3, 15, 14, 30, 45, 123}},
        {"2026-03-15 14:30:45.5", {2026, 3, 15, 14, 30, 45, 500}},
        {"2024-02-29 23:59:59", {2024, 2, 29, 23, 59, 59, 0}},
        {"1899-12-29 06:00:00", {1899, 12, 29, 6, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeDateTime(parseDateTime(c.text)), c.parts);
    }
    EXPECT_EQ(parseDate("1899-12-31"), 1.0);
    // -1.25 has an exact binary form, so no tolerance is needed.
    EXPECT_EQ(parseDateTime("1899-12-29 06:00"), -1.25);
}

TEST(DateTime, ParseErrorsNameTheTextAndTheReason)
{
    // Wrong shape and impossible date give different reasons: 2026/03/15 does not fit the pattern,
    // while 2026-02-29 fits it but names a day that year does not have.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "expected yyyy-mm-dd"},
        {"2026/03/15", "expected yyyy-mm-dd"},
        {"26-03-15", "expected yyyy-mm-dd"},
        {"2026-02-29", "no such day or time"},
        {"2026-13-01", "no such day or time"},
        {"2026-03-15 24:00:00", "no such day or time"},
        {"2026-03-15 12:60", "no such day or time"},
        {"2026-03-15x", "expected a blank between date and time"},
        {"2026-03-15 12", "expected hh:nn"},
        {"2026-03-15 12:00:00 pm", "unexpected text after the time"},
        {"2026-03-15 12:00:00.", "expected digits after '.'"},
        {"0000-01-01", "no such day or time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(tryParseDateTime(c.text, &error).has_value());
        // The message has to quote the input, so the empty text must show up as ''.
        EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_THROW(parseDateTime(c.text), DateTimeError);
    }
    // A date alone refuses a time part.
    EXPECT_THROW(parseDate("2026-03-15 10:00"), DateTimeError);
}

TEST(DateTime, RefusesValuesOutsideTheCalendar)
{
    // The first two lie one day outside the table's limits of -693593 and 2958465. NaN makes every
    // ordered comparison false, so a check written as "below or above the limits" would let it
    // pass.
    for (double v : {-693594.0, 2958466.0, std::nan(""), 1e300})
        EXPECT_THROW(decodeDateTime(v), DateTimeError) << v;
    // February 30 has to be refused and must not roll over into March.
    EXPECT_THROW(encodeDateTime({2026, 2, 30, 0, 0, 0, 0}), DateTimeError);
    EXPECT_THROW(encodeDate(10000, 1, 1), DateTimeError);
}
