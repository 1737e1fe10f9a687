#include "zaru/core/expr/exprtext.h"

#include "platform/text/encoding.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace exprtext {

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // d.dddddddddddddde±x: the 15 significant digits and the decimal exponent after rounding.
  // to_chars, not printf: it ignores the process locale.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = s.find('e');
  int exponent = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  char digits[20];
  std::size_t n = 0;
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits[n++] = s[i];
  while (n > 1 && digits[n - 1] == '0') --n;

  std::string out;
  out.reserve(40);
  if (value < 0) out.push_back('-');
  if (exponent < 15 && exponent >= -5) {
    if (exponent < 0) {
      out.append("0.");
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, n);
    } else {
      const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
      for (std::size_t i = 0; i < intDigits; ++i) out.push_back(i < n ? digits[i] : '0');
      if (n > intDigits) {
        out.push_back('.');
        out.append(digits + intDigits, n - intDigits);
      }
    }
  } else {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits + 1, n - 1);
    }
    out.push_back('E');
    out.append(std::to_string(exponent));
  }
  return out;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view t) {
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
  return t;
}
}  // namespace

std::optional<double> TryStrToFloat(std::string_view text) {
  std::string_view t = trimBlanks(text);
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  std::size_t digitsBefore = 0, digitsAfter = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digitsBefore;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digitsAfter;
  }
  if (digitsBefore + digitsAfter == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  std::string_view body = t.substr(t[0] == '+' || t[0] == '-' ? 1 : 0);
  // from_chars wants a digit or "." first and no "+" in the mantissa; both hold here.
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Tiny values underflow to 0; huge ones are not numbers the formulas can use.
    std::size_t ePos = body.find_first_of("eE");
    bool tiny = ePos != std::string_view::npos ? body.find('-', ePos) != std::string_view::npos
                                               : body.find_first_not_of("0.") == std::string_view::npos ||
                                                     body[0] == '.' || (body[0] == '0' && body.size() > 1 && body[1] == '.');
    if (!tiny) return std::nullopt;
    v = 0;
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

double StrToFloatDef(std::string_view text, double def) { return TryStrToFloat(text).value_or(def); }

double StrToFloat(std::string_view text) {
  if (auto v = TryStrToFloat(text)) return *v;
  throw std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
}

std::optional<int> TryStrToInt(std::string_view text) {
  std::string_view t = trimBlanks(text);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return std::nullopt;
  long long v = 0;
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<int>(v);
}

int StrToIntDef(std::string_view text, int def) { return TryStrToInt(text).value_or(def); }

int StrToInt(std::string_view text) {
  if (auto v = TryStrToInt(text)) return *v;
  throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool SameText(std::string_view a, std::string_view b) { return tarvix::text::sameText(a, b); }

namespace {
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t CharCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
}

std::string CopyChars(std::string_view text, int index, int count) {
  if (count <= 0) return "";
  if (index < 1) index = 1;
  std::size_t pos = 0;
  int ch = 1;
  while (pos < text.size() && ch < index) {
    ++pos;
    while (pos < text.size() && isContinuation(text[pos])) ++pos;
    ++ch;
  }
  std::size_t end = pos;
  int taken = 0;
  while (end < text.size() && taken < count) {
    ++end;
    while (end < text.size() && isContinuation(text[end])) ++end;
    ++taken;
  }
  return std::string(text.substr(pos, end - pos));
}

int CompareGbk(std::string_view a, std::string_view b) {
  const std::string ga = tarvix::text::toGb18030(a), gb = tarvix::text::toGb18030(b);
  // Unsigned byte order, as the stored texts compare.
  int c = std::char_traits<char>::compare(ga.data(), gb.data(), std::min(ga.size(), gb.size()));
  if (c != 0) return c < 0 ? -1 : 1;
  return ga.size() < gb.size() ? -1 : ga.size() > gb.size() ? 1 : 0;
}

std::string ReplaceTextIgnoreCase(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string upperText = UpperCase(text), upperFrom = UpperCase(from);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = upperText.find(upperFrom, pos);
    if (hit == std::string::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace exprtext
