#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace tarvix::text {

// One argument of formatText: an integer, a floating value or a text.
class FormatArg {
public:
    FormatArg(int value)
        : value_(static_cast<std::int64_t>(value))
    { }
    FormatArg(long value)
        : value_(static_cast<std::int64_t>(value))
    { }
    FormatArg(long long value)
        : value_(static_cast<std::int64_t>(value))
    { }
    FormatArg(unsigned value)
        : value_(static_cast<std::int64_t>(value))
    { }
    FormatArg(double value)
        : value_(value)
    { }
    FormatArg(const char* value)
        : value_(std::string(value ? value : ""))
    { }
    FormatArg(std::string_view value)
        : value_(std::string(value))
    { }
    FormatArg(const std::string& value)
        : value_(value)
    { }

    const std::variant<std::int64_t, double, std::string>& value() const { return value_; }

private:
    std::variant<std::int64_t, double, std::string> value_;
};

// A format text that does not fit its arguments; the message names the format.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The platform's Format: "%" [index ":"] ["-"] [width] ["." precision] type, width and precision
// also "*" (taken from the arguments), "%%" for a percent sign. Types: d (integer; precision =
// least digits), u, x (upper-case hex; precision = least digits), s (text; precision = most
// characters), f (fixed), n (fixed with thousands separators), m (currency, "￥" before the
// sign: "￥-1,234.50"), e (scientific), g (general, 15 digits by default). f, n and m take 2
// decimals unless a precision is given. Numbers use "." and "," whatever the process locale.
// Throws FormatError for a missing argument, a type that does not fit its argument, or an
// unknown type.
std::string formatText(std::string_view format, std::initializer_list<FormatArg> args);

// A value with `digits` decimals (rounded half away from zero on its first 18 significant digits,
// as the platform rounds: 0.995 is 0.99499999… and gives "0.99"), with "," between
// thousands (as n above); no thousands separators when `separators` is false.
std::string formatFixed(double value, int digits, bool separators);

} // namespace tarvix::text
