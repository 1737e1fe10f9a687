#pragma once

// Number and character handling shared by the evaluators. Numbers are always read and written
// with "." whatever the locale: formulas are stored texts, and a "," written by one evaluation
// would read back as 0 in the next.

#include "zaru/core/zaru_global.h"

#include <optional>
#include <string>
#include <string_view>

namespace exprtext {

// The general format with 15 significant digits: fixed notation while the value has at most 15
// integer digits and is at least 0.00001, else scientific as 1E15, 1.5E-10 (no "+", no padding).
ZARU_EXPORT std::string FloatToStr(double value);

// A decimal number: optional blanks, sign, digits with at most one ".", optional exponent.
ZARU_EXPORT std::optional<double> TryStrToFloat(std::string_view text);
ZARU_EXPORT double StrToFloatDef(std::string_view text, double def);
// Raises "'text' is not a valid floating point value" when it is not a number.
ZARU_EXPORT double StrToFloat(std::string_view text);

// A decimal integer with optional blanks and sign, within 32 bits.
ZARU_EXPORT std::optional<int> TryStrToInt(std::string_view text);
ZARU_EXPORT int StrToIntDef(std::string_view text, int def);
ZARU_EXPORT int StrToInt(std::string_view text);

ZARU_EXPORT std::string Trim(std::string_view text);
ZARU_EXPORT std::string UpperCase(std::string_view text);  // ASCII letters only, like the names it serves
ZARU_EXPORT bool SameText(std::string_view a, std::string_view b);

// Characters of UTF-8 text.
ZARU_EXPORT std::size_t CharCount(std::string_view text);
// Copy(text, index, count) on characters: index from 1 (below 1 counts as 1), a negative count is 0.
ZARU_EXPORT std::string CopyChars(std::string_view text, int index, int count);

// Orders texts by their GBK bytes (the order stored data and older formulas rely on). Characters
// outside GBK fall back to their GB18030 bytes.
ZARU_EXPORT int CompareGbk(std::string_view a, std::string_view b);

// Replaces every occurrence of `from` (letter case ignored) by `to`.
ZARU_EXPORT std::string ReplaceTextIgnoreCase(std::string_view text, std::string_view from, std::string_view to);

}  // namespace exprtext
