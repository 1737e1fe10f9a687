#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix::text {

// Numbers as the platform writes and reads them, always with "." whatever the process locale:
// they end up in stored texts, and a "," written once would not read back.

// The general format with 15 significant digits: fixed notation while the value has at most 15
// integer digits and is at least 0.00001, else scientific as 1E15, 1.5E-10 (no "+", no padding).
std::string formatFloat(double value);

// A decimal number: optional blanks and tabs around it, a sign, digits with at most one ".",
// an optional exponent. Values too small to represent read as 0; too large ones are no number.
std::optional<double> tryParseFloat(std::string_view text);

// A decimal integer with optional blanks and tabs around it and a sign, within 64 bits.
std::optional<std::int64_t> tryParseInteger(std::string_view text);

} // namespace tarvix::text
