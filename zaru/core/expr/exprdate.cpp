#include "zaru/core/expr/exprdate.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace exprdate {

namespace {
// Days from 0001-01-01 style civil arithmetic (proleptic Gregorian), relative to 1970-01-01.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

const long long kEpoch = daysFromCivil(1899, 12, 30);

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

std::string pad(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

bool timeIsZero(const Parts& p) { return p.hour == 0 && p.minute == 0 && p.second == 0; }

// Whether the pattern has an am/pm marker, which turns hours to a 12-hour clock.
bool hasAmPm(std::string_view f) {
  for (std::size_t i = 0; i < f.size(); ++i) {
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

void format(std::string& out, std::string_view f, const Parts& p, int depth) {
  if (depth > 2) return;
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
      if (end == std::string_view::npos) end = f.size();
      out.append(f.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (lc == 'y') {
      std::size_t n = run('y');
      out += n <= 2 ? pad(p.year % 100, 2) : pad(p.year, 4);
      i += n;
    } else if (lc == 'm') {
      std::size_t n = run('m');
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
        h %= 12;
        if (h == 0) h = 12;
      }
      out += n == 1 ? std::to_string(h) : pad(h, 2);
      i += n;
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
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day))
    throw std::invalid_argument("无效的日期: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                                std::to_string(day));
  return static_cast<TDateTime>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                kEpoch);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  civilFromDays(static_cast<long long>(std::floor(value)) + kEpoch, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  long long ms = std::llround((value - std::floor(value)) * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

TDateTime IncMonth(TDateTime value, int months) {
  int y, m, d;
  DecodeDate(value, y, m, d);
  long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
  long long ny = total >= 0 ? total / 12 : (total - 11) / 12;
  int nm = static_cast<int>(total - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw std::invalid_argument("无效的日期: 年份超出范围");
  int nd = std::min(d, DaysInMonth(static_cast<int>(ny), nm));
  double time = value - std::floor(value);
  return EncodeDate(static_cast<int>(ny), nm, nd) + time;
}

TDateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count() % 1000;
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600000.0 + local.tm_min * 60000.0 + local.tm_sec * 1000.0 + static_cast<double>(ms)) /
             86400000.0;
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  Parts p{};
  DecodeDate(value, p.year, p.month, p.day);
  DecodeTime(value, p.hour, p.minute, p.second, p.msec);
  long long days = static_cast<long long>(std::floor(value));
  // 1899-12-30 was a Saturday.
  p.weekday = static_cast<int>(((days + 6) % 7 + 7) % 7);
  std::string out;
  exprdate::format(out, format.empty() ? std::string_view("c") : format, p, 0);
  return out;
}

}  // namespace exprdate
