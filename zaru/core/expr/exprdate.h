#pragma once

// Date-times of the formulas: the platform's days since 1899-12-30, plus the richer format
// language the formula function FormatDateTime offers (month and day names, am/pm, c, t).

#include "zaru/core/zaru_global.h"

#include <string>
#include <string_view>

namespace exprdate {

using TDateTime = double;

ZARU_EXPORT bool IsValidDate(int year, int month, int day);
ZARU_EXPORT int DaysInMonth(int year, int month);
// Raises for an impossible date.
ZARU_EXPORT TDateTime EncodeDate(int year, int month, int day);
ZARU_EXPORT void DecodeDate(TDateTime value, int& year, int& month, int& day);
ZARU_EXPORT void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// Months added with the day clamped to the end of the target month (31 January + 1 → 28/29 February).
ZARU_EXPORT TDateTime IncMonth(TDateTime value, int months);
// The local date and time now.
ZARU_EXPORT TDateTime Now();
// The whole-day part.
ZARU_EXPORT TDateTime DateOf(TDateTime value);

// The platform's pattern language: y yy yyyy, m mm mmm mmmm, d dd ddd dddd ddddd dddddd, h hh, n nn,
// s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" as the separators, quoted texts; "m" right
// after an hour means minutes.
ZARU_EXPORT std::string FormatDateTime(std::string_view format, TDateTime value);

}  // namespace exprdate
