/*
 * Converts between calendar parts, clock times, text and a date-time held as a floating-point
 * count of days from 1899-12-30. The whole part is the day and the size of the fraction is the
 * time of day, also before the epoch, so values must not be treated as a plain number line.
 * Reading goes through split, which rounds to milliseconds and checks the range; building ends in
 * join after the day has been checked. Text parsing reports failure through an optional, which the
 * throwing entry points turn into DateTimeError.
 */
#include "platform/text/datetime.h"
#include "platform/text/trim.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace tarvix::text {

namespace {

using namespace std::chrono;

constexpr long long kMsPerDay = 86'400'000;
constexpr local_days kEpoch {year {1899} / December / 30};
// 0001-01-01 and 9999-12-31 counted from the epoch.
constexpr long kFirstDay = -693'593;
constexpr long kLastDay = 2'958'465;

// A value as calendar days from the epoch plus milliseconds into that day.
struct Split {
    long days;
    long long ms;
};

// The fraction's sign is dropped: -1.25 is day -1 at 06:00, that is 1899-12-29 06:00. It follows
// that -0.5 and 0.5 are both noon on the epoch day.
Split split(DateTime value)
{
    // The lower bound lies a full day below kFirstDay because times on negative days extend
    // downwards: -693593.75 is 18:00 on 0001-01-01. NaN and infinities must be refused before the
    // cast to long.
    if (!std::isfinite(value) || value <= kFirstDay - 1.0 || value >= kLastDay + 1.0)
        throw DateTimeError("date-time value out of range: " + std::to_string(value));
    const double whole = std::trunc(value);
    long days = static_cast<long>(whole);
    long long ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    if (ms >= kMsPerDay) {
        // Rounding reached midnight: that is the next calendar day.
        ms -= kMsPerDay;
        // Right for negative days too: a time just before midnight on day -1 rounds up to day 0.
        ++days;
    }
    // Checked again because rounding up on the last day can step past it.
    if (days < kFirstDay || days > kLastDay)
        throw DateTimeError("date-time value out of range: " + std::to_string(value));
    return {days, ms};
}

// Inverse of split: the fraction moves away from zero, so day -1 at 06:00 becomes -1 - 0.25 =
// -1.25, not -0.75.
DateTime join(long days, long long ms)
{
    const double fraction = static_cast<double>(ms) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

// Counts days from the epoch, so 1900-01-01 gives 2. The range is checked here because
// fromLocalTime passes in times that no one has validated.
DateTime fromLocalDaysAndMs(local_days day, long long ms)
{
    const long days = static_cast<long>((day - kEpoch).count());
    if (days < kFirstDay || days > kLastDay)
        throw DateTimeError("date-time outside 0001-01-01 .. 9999-12-31");
    return join(days, ms);
}

std::string twoDigits(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A small cursor over date text; every reader answers false on a mismatch.
struct Scanner {
    // Readers that fail do not put pos back after digits they consumed; parse gives up at the
    // first mismatch, so it never needs to retry from there.
    std::string_view s;
    size_t pos = 0;

    bool atEnd() const { return pos >= s.size(); }
    bool accept(char c)
    {
        if (!atEnd() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool skipBlanks()
    {
        const size_t start = pos;
        while (!atEnd() && (s[pos] == ' ' || s[pos] == '\t'))
            ++pos;
        return pos > start;
    }
    // minDigits..maxDigits decimal digits.
    bool number(int minDigits, int maxDigits, int& out)
    {
        // Stops after maxDigits and leaves further digits for the next reader, which then fails on
        // them: "20245-01-01" reads 2024 and finds '5' where '-' is due. The limit also keeps
        // value from overflowing.
        int n = 0;
        int value = 0;
        while (!atEnd() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
            value = value * 10 + (s[pos] - '0');
            ++pos;
            ++n;
        }
        out = value;
        return n >= minDigits;
    }
};


// Accepts yyyy-m-d, then, if allowed, a blank and h:n with optional seconds and fraction. Parts
// left out stay at their defaults. error may be null; it is written only on failure.
std::optional<DateTime> parse(std::string_view text, bool allowTime, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<DateTime> {
        if (error) {
            std::string msg;
            msg.append("'").append(text).append("' is not a valid ");
            msg.append(allowTime ? "date-time" : "date").append(": ").append(why);
            *error = std::move(msg);
        }
        return std::nullopt;
    };
    Scanner sc {trimBlanks(text)};
    DateTimeParts p;
    if (!sc.number(4, 4, p.year) || !sc.accept('-') || !sc.number(1, 2, p.month) || !sc.accept('-')
        || !sc.number(1, 2, p.day))
        return fail("expected yyyy-mm-dd");
    if (!sc.atEnd()) {
        if (!allowTime)
            return fail("unexpected text after the date");
        if (!sc.skipBlanks())
            return fail("expected a blank between date and time");
        if (!sc.number(1, 2, p.hour) || !sc.accept(':') || !sc.number(1, 2, p.minute))
            return fail("expected hh:nn or hh:nn:ss after the date");
        if (sc.accept(':')) {
            if (!sc.number(1, 2, p.second))
                return fail("expected seconds after ':'");
            if (sc.accept('.')) {
                int digits = 0;
                int ms = 0;
                // Milliseconds: the first three digits count, further ones are dropped.
                while (!sc.atEnd() && sc.s[sc.pos] >= '0' && sc.s[sc.pos] <= '9') {
                    if (digits < 3)
                        ms = ms * 10 + (sc.s[sc.pos] - '0');
                    ++digits;
                    ++sc.pos;
                }
                if (digits == 0)
                    return fail("expected digits after '.'");
                // Scales short fractions: ".5" reads 5 and becomes 500, while ".1234" has already
                // stopped at 123.
                for (int d = digits; d < 3; ++d)
                    ms *= 10;
                p.millisecond = ms;
            }
        }
        if (!sc.atEnd())
            return fail("unexpected text after the time");
    }
    // Tested before encoding so that an impossible date comes back as an empty optional and not as
    // an exception from encodeDateTime.
    if (!isValidDateTime(p))
        return fail("no such day or time");
    return encodeDateTime(p);
}

} // namespace

bool isValidDateTime(const DateTimeParts& p)
{
    if (p.year < 1 || p.year > 9999)
        return false;
    const year_month_day ymd {
        year {p.year}, month {static_cast<unsigned>(p.month)}, day {static_cast<unsigned>(p.day)}};
    // ok() settles month lengths and leap years: 2000-02-29 passes, 1900-02-29 does not.
    if (p.month < 1 || p.day < 1 || !ymd.ok())
        return false;
    return p.hour >= 0 && p.hour < 24 && p.minute >= 0 && p.minute < 60 && p.second >= 0 && p.second < 60
        && p.millisecond >= 0 && p.millisecond < 1000;
}

DateTime encodeDateTime(const DateTimeParts& p)
{
    if (!isValidDateTime(p)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "invalid date-time %04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day,
            p.hour, p.minute, p.second, p.millisecond);
        throw DateTimeError(buf);
    }
    const local_days day {year {p.year} / month {static_cast<unsigned>(p.month)} / static_cast<unsigned>(p.day)};
    // For example, 06:30:00.250 gives 23,400,250 ms.
    const long long ms = ((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond;
    return fromLocalDaysAndMs(day, ms);
}

DateTime encodeDate(int y, int m, int d)
{
    return encodeDateTime(DateTimeParts {y, m, d, 0, 0, 0, 0});
}

DateTimeParts decodeDateTime(DateTime value)
{
    const Split s = split(value);
    const year_month_day ymd {kEpoch + days {s.days}};
    DateTimeParts p;
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // Peels off the smallest unit first. split keeps ms below one day, so the hour left at the end
    // is at most 23.
    long long ms = s.ms;
    p.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<int>(ms % 60);
    ms /= 60;
    p.minute = static_cast<int>(ms % 60);
    p.hour = static_cast<int>(ms / 60);
    return p;
}

LocalTimeMs toLocalTime(DateTime value)
{
    const Split s = split(value);
    return LocalTimeMs {kEpoch + days {s.days}} + milliseconds {s.ms};
}

DateTime fromLocalTime(LocalTimeMs time)
{
    // floor and not a truncating cast: for times before 1970 truncation would pick the following
    // day and leave a negative time of day.
    const local_days day = floor<days>(time);
    return fromLocalDaysAndMs(day, (time - day).count());
}

// Relabels the clock reading as system time without any zone shift, as fromSysTime does in
// reverse. Use sysFromLocal and localFromSys when the machine's zone must be applied.
SysTimeMs toSysTime(DateTime value)
{
    return SysTimeMs {toLocalTime(value).time_since_epoch()};
}

DateTime fromSysTime(SysTimeMs time)
{
    return fromLocalTime(LocalTimeMs {time.time_since_epoch()});
}

DateTime localFromSys(SysTimeMs time)
{
    // Rounds down so that the milliseconds left over are never negative: -250 ms becomes second -1
    // plus 750 ms.
    const sys_seconds secs = floor<seconds>(time);
    const std::time_t t = secs.time_since_epoch().count();
    std::tm tm {};
    if (!localtime_r(&t, &tm))
        throw DateTimeError("time outside what this machine's clock can show");
    return encodeDateTime(DateTimeParts {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
        static_cast<int>((time - secs).count())});
}

SysTimeMs sysFromLocal(DateTime value)
{
    const DateTimeParts p = decodeDateTime(value);
    std::tm tm {};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_isdst = -1; // let the zone rules decide
    const std::time_t t = std::mktime(&tm);
    // mktime works in whole seconds, so the milliseconds are added back afterwards.
    return SysTimeMs {seconds {t}} + milliseconds {p.millisecond};
}

DateTime now()
{
    return localFromSys(floor<milliseconds>(system_clock::now()));
}

DateTime today()
{
    return dateOf(now());
}

DateTime dateOf(DateTime value)
{
    // Using split gives day -1 for -1.25, where a plain floor would give -2, and lets a time that
    // rounds to midnight count as the next day.
    return static_cast<double>(split(value).days);
}

std::string formatDate(DateTime value)
{
    const DateTimeParts p = decodeDateTime(value);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

// Milliseconds are cut off, not rounded into the seconds.
std::string formatDateTime(DateTime value)
{
    const DateTimeParts p = decodeDateTime(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return buf;
}

// Expands runs of format letters, in either case; the run's length selects padding. 'm' means
// month unless an hour came just before it: "yyyy-mm-dd hh:mm" on 2024-03-05 14:07 gives
// "2024-03-05 14:07", the first mm being the month and the second the minute. 'n' is the minute
// anywhere.
std::string formatDateTime(std::string_view format, DateTime value)
{
    const DateTimeParts p = decodeDateTime(value);
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '\'' || c == '"') {
            const size_t close = format.find(c, i + 1);
            // Quoted text is copied as it stands; without a closing quote it runs to the end of
            // the format.
            const size_t end = close == std::string_view::npos ? format.size() : close;
            out.append(format.substr(i + 1, end - i - 1));
            i = end == format.size() ? end : end + 1;
            // Skips the afterHour update below, so in "hh'h'mm" the mm is still the minute.
            continue;
        }
        const char l = lower(c);
        size_t run = 1;
        while (i + run < format.size() && lower(format[i + run]) == l)
            ++run;
        switch (l) {
        case 'y': {
            // One or two letters give the year within the century, three or more the four-digit
            // year.
            out += run <= 2 ? twoDigits(p.year % 100) : [&] {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%04d", p.year);
                return std::string(buf);
            }();
            break;
        }
        case 'm': {
            const int v = afterHour ? p.minute : p.month;
            out += run >= 2 ? twoDigits(v) : std::to_string(v);
            break;
        }
        case 'd':
            out += run >= 2 ? twoDigits(p.day) : std::to_string(p.day);
            break;
        case 'h':
            out += run >= 2 ? twoDigits(p.hour) : std::to_string(p.hour);
            break;
        case 'n':
            out += run >= 2 ? twoDigits(p.minute) : std::to_string(p.minute);
            break;
        case 's':
            out += run >= 2 ? twoDigits(p.second) : std::to_string(p.second);
            break;
        case 'z': {
            char buf[8];
            // Three or more letters pad, so 7 ms prints as "007"; fewer print "7".
            std::snprintf(buf, sizeof buf, run >= 3 ? "%03d" : "%d", p.millisecond);
            out += buf;
            break;
        }
        default:
            out.append(run, c);
            break;
        }
        // Blanks and separators keep the state, so "hh:mm" works; another field or letter ends it,
        // so in "hh:nn mm" the mm is the month.
        if (l == 'h')
            afterHour = true;
        else if (l != ' ' && l != ':' && l != '-' && l != '/' && l != '.')
            afterHour = false;
        i += run;
    }
    return out;
}

DateTime parseDate(std::string_view text)
{
    std::string error;
    if (auto v = parse(text, false, &error))
        return *v;
    throw DateTimeError(error);
}

DateTime parseDateTime(std::string_view text)
{
    std::string error;
    if (auto v = parse(text, true, &error))
        return *v;
    throw DateTimeError(error);
}

// For input that may well be wrong: a null error just drops the explanation.
std::optional<DateTime> tryParseDateTime(std::string_view text, std::string* error)
{
    return parse(text, true, error);
}

} // namespace tarvix::text
