#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvix::text {

// The platform's floating date-time: days since 1899-12-30, the fraction being the time of day.
// Before that day the whole part counts days back while the fraction still runs forward from
// midnight, so -1.25 is 1899-12-29 06:00. Valid from 0001-01-01 to 9999-12-31.
using DateTime = double;

struct DateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const DateTimeParts&, const DateTimeParts&) = default;
};

// Invalid calendar parts, a value outside the valid range, or text that is no date.
class DateTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using LocalTimeMs = std::chrono::local_time<std::chrono::milliseconds>;
using SysTimeMs = std::chrono::sys_time<std::chrono::milliseconds>;

bool isValidDateTime(const DateTimeParts& parts);
DateTime encodeDateTime(const DateTimeParts& parts); // throws DateTimeError
DateTime encodeDate(int year, int month, int day); // throws DateTimeError
// Rounded to the millisecond; throws DateTimeError for NaN or out-of-range values.
DateTimeParts decodeDateTime(DateTime value);

// Wall-clock conversions: the value is taken as it stands, no time zone applied.
LocalTimeMs toLocalTime(DateTime value);
DateTime fromLocalTime(LocalTimeMs time);
SysTimeMs toSysTime(DateTime value);
DateTime fromSysTime(SysTimeMs time);

// Conversions through this machine's time zone (date-times are local wall-clock values).
DateTime localFromSys(SysTimeMs time);
SysTimeMs sysFromLocal(DateTime value);

DateTime now(); // local date and time
DateTime today(); // local date, time 00:00

// The date part alone (whole days, the sign kept as the platform does).
DateTime dateOf(DateTime value);

std::string formatDate(DateTime value); // "yyyy-mm-dd"
std::string formatDateTime(DateTime value); // "yyyy-mm-dd hh:nn:ss"

// Platform format letters, without regard to case: yy, yyyy; m, mm (minutes right after h/hh);
// d, dd; h, hh; n, nn; s, ss; z, zzz. Longer runs of m or d give two digits (no names).
// Text in '...' or "..." and any other character is copied as it stands.
std::string formatDateTime(std::string_view format, DateTime value);

// "yyyy-mm-dd" (month and day may have one digit); surrounding blanks are ignored.
DateTime parseDate(std::string_view text);
// "yyyy-mm-dd", optionally followed by blanks and "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz".
DateTime parseDateTime(std::string_view text);
// As parseDateTime, but answers nullopt and puts the reason in *error.
std::optional<DateTime> tryParseDateTime(std::string_view text, std::string* error = nullptr);

} // namespace tarvix::text
