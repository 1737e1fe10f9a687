/*
 * Passes strings and string lists to the platform's stream routines and does the text conversions
 * for codes, numbers and amounts of money. Writing an amount takes two stages: amountParts turns
 * the value into integer digits and whole cents, then CurrencyToCapitalization2 walks the digits
 * from the highest place and decides which zeros and units are spoken. Nothing is kept between
 * calls.
 */
#include "zaru/core/streamutils.h"
#include "zaru/core/capitalnumerals.h"

#include "platform/text/format.h"
#include "platform/text/numbertext.h"
#include "platform/text/pinyin.h"
#include "platform/text/streamstrings.h"
#include "zaru/core/expr/exprtext.h"

#include <cmath>
#include <stdexcept>

void TUtils_Streams::SaveStringToStream(TStream& Stream, const std::string& S) {
  tarvix::text::saveStringToStream(Stream, S);
}

void TUtils_Streams::LoadStringFromStream(TStream& Stream, std::string& S) {
  // S is assigned only after the read has succeeded, so it keeps its old text when the stream
  // error is raised.
  S = tarvix::text::loadStringFromStream(Stream);
}

void TUtils_Streams::PeekStringFromStream(TStream& Stream, std::string& S) {
  S = tarvix::text::peekStringFromStream(Stream);
}

void TUtils_Streams::SaveStringsToStream(TStream& Stream, const TStringList& Strings) {
  tarvix::text::saveStringsToStream(Stream, Strings);
}

void TUtils_Streams::LoadStringsFromStream(TStream& Stream, TStringList& Strings) {
  tarvix::text::loadStringsFromStream(Stream, Strings);
}

std::string TUtils_Convert::StrToPY(const std::string& S) { return tarvix::text::strToPY(S); }

void TUtils_Convert::PStrToPy(const std::string& S, std::string& Result) { Result = tarvix::text::strToPY(S); }

std::string TUtils_Convert::GetCode(const std::string& S) {
  const std::size_t close = S.find(']');
  if (close == std::string::npos) return S;
  // For "[01]北京" the bracket is at 3, giving the 2 characters from position 1. Without the guard,
  // a text beginning with "]" would make close - 1 wrap round to a huge length.
  return close <= 1 ? std::string() : S.substr(1, close - 1);
}

std::string TUtils_Convert::GetValue(const std::string& S) {
  const std::size_t close = S.find(']');
  if (close == std::string::npos) return S;
  // The bracket is a single byte that never occurs inside a longer UTF-8 character, so the cut
  // falls between characters. When "]" ends the text, the rest is empty and so is the value.
  return exprtext::CopyChars(std::string_view(S).substr(close + 1), 1, 1000);
}

std::string TUtils_Convert::FloatToStrF(double Value, TFloatFormat Format, int /*Precision*/, int Digits) {
  switch (Format) {
    case TFloatFormat::ffNumber: return tarvix::text::formatText("%.*n", {Digits, Value});
    case TFloatFormat::ffCurrency: return tarvix::text::formatText("%.*m", {Digits, Value});
    default: return tarvix::text::formatText("%.*f", {Digits, Value});
  }
}

namespace {

// From the last integer place to the first.
constexpr const char* kUnits[] = {"元", "拾", "佰", "仟", "万", "拾", "佰", "仟", "亿", "拾", "佰", "仟", "万"};
// Equals the number of entries in kUnits; a longer integer part would index past the end of that
// table.
constexpr std::size_t kMaxIntegerPlaces = 13;

bool endsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One character of UTF-8 text at most: every character here is three bytes.
bool atMostOneCharacter(const std::string& text) { return exprtext::CharCount(text) <= 1; }

[[noreturn]] void amountOutOfRange(const std::string& text) {
  throw std::invalid_argument("'" + text + "' 超出了大写金额的范围");
}

// The integer digits and the whole cents of |Value|, the cents rounded half to even on the value's
// decimal text and carried into the integer part.
std::pair<std::string, int> amountParts(double value) {
  const std::string text = tarvix::text::formatFloat(std::fabs(value));
  // Turns away a text that is not plain digits and a point, such as an exponent or the name of a
  // non-finite value, since the steps below subtract '0' from each character.
  if (text.find_first_not_of("0123456789.") != std::string::npos) amountOutOfRange(text);
  const std::size_t point = text.find('.');
  std::string integer = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Missing decimals count as 0, so the text "0.5" gives 50 cents and "7" gives none.
  auto digit = [&](std::size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };
  int cents = digit(0) * 10 + digit(1);
  // Half to even: above half rounds up, exactly half only from an odd cent.
  if (fraction.size() > 2) {
    // The digits after the cents decide the rounding. "0.125" has 12 cents and rest "5", an exact
    // half on an even cent, and stays 12; "0.135" goes from 13 to 14; "0.1251" is above half and
    // gives 13.
    const std::string rest = fraction.substr(2);
    const bool half = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
    if (rest[0] > '5' || (rest[0] == '5' && !half) || (half && cents % 2 == 1)) ++cents;
  }
  // Rounding up from 99 carries into the integer digits: trailing nines become zeros and the digit
  // before them grows, so "199.999" gives "200". When all of them are nines, a new 1 goes in
  // front, so "99.999" gives "100".
  if (cents == 100) {
    cents = 0;
    int i = static_cast<int>(integer.size()) - 1;
    while (i >= 0 && integer[static_cast<std::size_t>(i)] == '9') integer[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0)
      ++integer[static_cast<std::size_t>(i)];
    else
      integer.insert(integer.begin(), '1');
  }
  // Checked after the carry, which can itself add a fourteenth place.
  if (integer.size() > kMaxIntegerPlaces) amountOutOfRange(text);
  return {integer, cents};
}

}  // namespace

std::string TUtils_Convert::CurrencyToCapitalization2(double Value) {
  const auto [integer, cents] = amountParts(Value);
  // Nothing left after rounding reads as zero, whatever the sign.
  if (cents == 0 && integer.find_first_not_of('0') == std::string::npos) return "零元整";

  std::string text;
  std::string previousNumeral;  // as kept at the previous place
  const std::size_t places = integer.size();
  for (std::size_t i = 0; i < places; ++i) {
    const int d = integer[i] - '0';
    // The table starts at the last place, hence the reversed index: in "10005" the first digit
    // takes entry 4, 万.
    const std::string unit = kUnits[places - 1 - i];
    const bool majorUnit = unit == "元" || unit == "万" || unit == "亿";
    std::string numeral = kCapitalNumerals[d];
    bool keepUnit = true;
    // A run of zeros is spoken as one 零 without units, and not at all directly before a major
    // unit. For "10005" the text grows 壹万, 壹万零, stays so for the next two zeros, and ends as
    // 壹万零伍元.
    if (d == 0) {
      if (endsWith(text, "零") || previousNumeral == "零" || majorUnit) numeral.clear();
      if (!majorUnit) keepUnit = false;
      if (majorUnit) {
        if (endsWith(text, "零")) text.resize(text.size() - std::string("零").size());
        // A group made up of zeros leaves out its unit: in 100000000 the 万 after 亿 is dropped. A 元
        // dropped after 万 is put back behind the loop, so 10000 reads 壹万元.
        if ((unit == "元" && endsWith(text, "万")) || (unit == "万" && endsWith(text, "亿"))) keepUnit = false;
      }
    }
    text += numeral;
    if (keepUnit) text += unit;
    previousNumeral = numeral;
  }
  if (endsWith(text, "万")) text += "元";
  // An integer part of 0 has left just the unit 元 here. It is removed so that 0.3 reads 叁角.
  if (atMostOneCharacter(text)) text.clear();

  if (cents < 10) {
    text += cents == 0 ? std::string("整") : std::string("零") + kCapitalNumerals[cents] + "分";
  } else {
    text += std::string(kCapitalNumerals[cents / 10]) + "角";
    if (cents % 10 != 0) text += std::string(kCapitalNumerals[cents % 10]) + "分";
  }
  // The digits were taken from the absolute value, so the sign is added only here; a negative
  // amount that rounds to nothing has returned earlier without one.
  return (Value < 0 ? "负" : "") + text;
}
