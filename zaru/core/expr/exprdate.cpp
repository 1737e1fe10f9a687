/*
 * Does the date arithmetic of formulas and turns a date-time into text by a pattern. Splitting and
 * joining values is left to the platform's date functions; the month arithmetic, the weekday and
 * the pattern language are worked out here. FormatDateTime decodes the value once into a Parts
 * record, and the internal format function walks the pattern from left to right, calling itself
 * for the shorthands that stand for a whole date or time.
 */
#include "zaru/core/expr/exprdate.h"

#include "platform/text/datetime.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace exprdate {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

const char* const kShortMonths[] = {"1月", "2月", "3月", "4月", "5月", "6月",
                                    "7月", "8月", "9月", "10月", "11月", "12月"};
const char* const kLongMonths[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};
const char* const kShortDays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
const char* const kLongDays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char kDateSeparator = '-';
const char kTimeSeparator = ':';
const char* const kShortDateFormat = "yyyy-mm-dd";
const char* const kLongDateFormat = "yyyy'年'm'月'd'日'";
const char* const kLongTimeFormat = "hh:nn:ss";
const char* const kShortTimeFormat = "hh:nn";

// Pads with leading zeros and never cuts: width is a minimum, so pad(5, 2) gives 05 and pad(123,
// 2) gives 123.
std::string pad(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text in what must be lower case, since only s is folded. The position at may not exceed
// s.size(), or the unsigned subtraction would wrap around.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view what) {
  if (s.size() - at < what.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i)
    if (lower(s[at + i]) != what[i]) return false;
  return true;
}

struct Parts {
  int year, month, day, hour, minute, second, msec, weekday;
};

void format(std::string& out, std::string_view f, const Parts& p, int depth);

// Milliseconds are left out, so a time of 00:00:00.500 counts as zero and the pattern "c" prints
// only the date.
bool timeIsZero(const Parts& p) { return p.hour == 0 && p.minute == 0 && p.second == 0; }

// Whether the pattern has an am/pm marker, which turns hours to a 12-hour clock.
bool hasAmPm(std::string_view f) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Quoted text is skipped, so an am/pm inside quotes is printed as it stands and leaves the
    // hours on the 24-hour clock.
    if (f[i] == '"' || f[i] == '\'') {
      char q = f[i];
      while (++i < f.size() && f[i] != q) {
      }
      continue;
    }
    if (startsWithNoCase(f, i, "am/pm") || startsWithNoCase(f, i, "a/p") || startsWithNoCase(f, i, "ampm")) return true;
  }
  return false;
}

// Appends to out. Letters match in either case, and unknown bytes are copied one by one, which
// keeps UTF-8 characters whole because their bytes never equal an ASCII letter.
void format(std::string& out, std::string_view f, const Parts& p, int depth) {
  // Bounds the recursion. The built-in patterns contain no further shorthand, so they stop at
  // depth 1.
  if (depth > 2) return;
  // Looked up ahead of the loop because the marker usually follows the hours it affects.
  const bool twelve = hasAmPm(f);
  bool lastWasHour = false;
  std::size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    char lc = lower(c);
    auto run = [&](char ch) {
      std::size_t n = 0;
      while (i + n < f.size() && lower(f[i + n]) == ch) ++n;
      return n;
    };
    if (c == '"' || c == '\'') {
      std::size_t end = f.find(c, i + 1);
      // An unclosed quote runs to the end of the pattern; i then lands past the end and the loop
      // stops.
      if (end == std::string_view::npos) end = f.size();
      out.append(f.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (lc == 'y') {
      std::size_t n = run('y');
      // One or two letters give 05 for 2005; three or more give 2005.
      out += n <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
      i += n;
    } else if (lc == 'm') {
      std::size_t n = run('m');
      // In "hh:mm" the m means minutes, in "yyyy-mm" the month. Three or more letters give a month
      // name even after an hour.
      if (lastWasHour && n <= 2) {
        out += n == 1 ? std::to_string(p.minute) : pad(p.minute, 2);
      } else if (n == 1) {
        out += std::to_string(p.month);
      } else if (n == 2) {
        out += pad(p.month, 2);
      } else if (n == 3) {
        out += kShortMonths[p.month - 1];
      } else {
        out += kLongMonths[p.month - 1];
      }
      i += n;
    } else if (lc == 'd') {
      std::size_t n = run('d');
      if (n == 1) out += std::to_string(p.day);
      else if (n == 2) out += pad(p.day, 2);
      else if (n == 3) out += kShortDays[p.weekday];
      else if (n == 4) out += kLongDays[p.weekday];
      else if (n == 5) format(out, kShortDateFormat, p, depth + 1);
      else format(out, kLongDateFormat, p, depth + 1);
      i += n;
    } else if (lc == 'h') {
      std::size_t n = run('h');
      int h = p.hour;
      if (twelve) {
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        h %= 12;
        if (h == 0) h = 12;
      }
      out += n == 1 ? std::to_string(h) : pad(h, 2);
      i += n;
      // The continue skips the reset at the end of the loop. Quoted text skips it too, so hh'时'mm
      // still prints minutes.
      lastWasHour = true;
      continue;
    } else if (lc == 'n') {
      std::size_t n = run('n');
      out += n == 1 ? std::to_string(p.minute) : pad(p.minute, 2);
      i += n;
    } else if (lc == 's') {
      std::size_t n = run('s');
      out += n == 1 ? std::to_string(p.second) : pad(p.second, 2);
      i += n;
    } else if (lc == 'z') {
      std::size_t n = run('z');
      // 7 milliseconds print as 7 with z or zz, and as 007 with zzz.
      out += n < 3 ? std::to_string(p.msec) : pad(p.msec, 3);
      i += n;
    } else if (lc == 't') {
      std::size_t n = run('t');
      format(out, n == 1 ? kShortTimeFormat : kLongTimeFormat, p, depth + 1);
      i += n;
    } else if (lc == 'c') {
      format(out, kShortDateFormat, p, depth + 1);
      if (!timeIsZero(p)) {
        out += ' ';
        format(out, kLongTimeFormat, p, depth + 1);
      }
      i += 1;
    } else if (startsWithNoCase(f, i, "am/pm")) {
      // The marker is cut from the pattern itself, which keeps its case: "AM/PM" prints PM in the
      // afternoon. Offset 3 steps over "am/".
      std::string_view mark = f.substr(i + (p.hour < 12 ? 0 : 3), 2);
      out.append(mark);
      i += 5;
    } else if (startsWithNoCase(f, i, "a/p")) {
      out += f[i + (p.hour < 12 ? 0 : 2)];
      i += 3;
    } else if (startsWithNoCase(f, i, "ampm")) {
      out += p.hour < 12 ? "上午" : "下午";
      i += 4;
    } else if (c == '/') {
      // The slash stands for the separator, so "yyyy/mm/dd" prints 2024-03-05; a literal slash has
      // to be quoted.
      out += kDateSeparator;
      ++i;
    } else if (c == ':') {
      out += kTimeSeparator;
      ++i;
    } else {
      out += c;
      ++i;
    }
    // A minute marker must follow an hour directly (separators aside).
    if (!(c == ':' || c == ' ')) lastWasHour = false;
  }
}
}  // namespace

bool IsValidDate(int year, int month, int day) {
  tarvix::text::DateTimeParts p;
  p.year = year;
  p.month = month;
  p.day = day;
  return tarvix::text::isValidDateTime(p);
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An impossible month gives 0 instead of reading outside the table.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day))
    throw std::invalid_argument("无效的日期: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                                std::to_string(day));
  return tarvix::text::encodeDate(year, month, day);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const tarvix::text::DateTimeParts p = tarvix::text::decodeDateTime(value);
  year = p.year;
  month = p.month;
  day = p.day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  const tarvix::text::DateTimeParts p = tarvix::text::decodeDateTime(value);
  hour = p.hour;
  minute = p.minute;
  second = p.second;
  msec = p.millisecond;
}

TDateTime IncMonth(TDateTime value, int months) {
  tarvix::text::DateTimeParts p = tarvix::text::decodeDateTime(value);
  // Counts months from year 0 with January as 0, in 64 bits so that a large step can't overflow.
  // November 2023 plus 3 is 24289, which splits into year 2024 and remainder 1, February.
  const long long total = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
  // Rounds down for negative totals as well, where plain division would round towards zero: -1
  // belongs to year -1, not 0. The range test below then rejects it.
  const long long year = total >= 0 ? total / 12 : (total - 11) / 12;
  if (year < 1 || year > 9999) throw std::invalid_argument("无效的日期: 年份超出范围");
  p.year = static_cast<int>(year);
  p.month = static_cast<int>(total - year * 12) + 1;
  // Must follow the new year and month, since the limit depends on both. The time of day stays in
  // p and is encoded again unchanged.
  p.day = std::min(p.day, DaysInMonth(p.year, p.month));
  return tarvix::text::encodeDateTime(p);
}

TDateTime Now() { return tarvix::text::now(); }

TDateTime DateOf(TDateTime value) { return tarvix::text::dateOf(value); }

std::string FormatDateTime(std::string_view format, TDateTime value) {
  Parts p{};
  DecodeDate(value, p.year, p.month, p.day);
  DecodeTime(value, p.hour, p.minute, p.second, p.msec);
  // The weekday runs from 0 for Sunday, matching the name tables. Day 0 gives 6, Saturday, and day
  // 2 gives 1, Monday. Adding 7 before the second remainder keeps days before 1899-12-30 from
  // producing a negative index.
  const long long days = static_cast<long long>(DateOf(value));
  // 1899-12-30 was a Saturday.
  p.weekday = static_cast<int>(((days + 6) % 7 + 7) % 7);
  std::string out;
  // The qualified name is needed because the parameter format hides the function. An empty pattern
  // is treated as "c".
  exprdate::format(out, format.empty() ? std::string_view("c") : format, p, 0);
  return out;
}

}  // namespace exprdate
