/*
 * Converts between text and numbers, and counts, cuts, compares and replaces characters in UTF-8
 * text, keeping no state between calls. The reading functions build on one another: the Try form
 * gives nullopt on bad input, the Def form puts a default in its place, and the plain form throws
 * std::invalid_argument.
 */
#include "zaru/core/expr/exprtext.h"

#include "platform/text/numbertext.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace exprtext {

std::string FloatToStr(double value) { return tarvix::text::formatFloat(value); }

std::optional<double> TryStrToFloat(std::string_view text) { return tarvix::text::tryParseFloat(text); }

double StrToFloatDef(std::string_view text, double def) { return TryStrToFloat(text).value_or(def); }

double StrToFloat(std::string_view text) {
  if (auto v = TryStrToFloat(text)) return *v;
  throw std::invalid_argument("'" + std::string(text) + "' is not a valid floating point value");
}

std::optional<int> TryStrToInt(std::string_view text) {
  const auto v = tarvix::text::tryParseInteger(text);
  // The range is checked before the cast, so "3000000000" gives nullopt instead of a wrapped int.
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*v);
}

int StrToIntDef(std::string_view text, int def) { return TryStrToInt(text).value_or(def); }

int StrToInt(std::string_view text) {
  if (auto v = TryStrToInt(text)) return *v;
  throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
}

std::string Trim(std::string_view text) {
  // The casts to unsigned char below keep UTF-8 bytes from 0x80 up, which a signed char would hold
  // as negative and so count as blanks.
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

// For "a中b" with index 2 and count 1, pos stops at byte 1 and end at byte 4, which gives "中". An
// index past the last character leaves pos at the end, so the result is empty.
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

int CompareGbk(std::string_view a, std::string_view b) { return tarvix::text::compareGbk(a, b); }

std::string ReplaceTextIgnoreCase(std::string_view text, std::string_view from, std::string_view to) {
  // An empty search text would be found at pos again and again without moving it, and the loop
  // would not end.
  if (from.empty()) return std::string(text);
  // UpperCase changes single ASCII bytes and keeps the length, so offsets found in upperText also
  // fit text.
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
