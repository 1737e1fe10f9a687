/*
 * Turns numbers and text into strings under printf-like format strings. formatText walks the
 * format once: literal characters are copied, and each specifier takes an argument, builds a piece
 * of text, pads it to the width and appends it. The fixed-point types go through formatFixed,
 * which rounds the decimal digits supplied by decimalOf instead of doing arithmetic on the double.
 * One argument cursor runs through the whole format and is moved by values, by '*' and by explicit
 * indexes, so the order in which a specifier is read matters. Errors leave as FormatError, without
 * partial output.
 */
#include "platform/text/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tarvix::text {

namespace {

// The first 18 significant digits of |value|'s exact binary value, as the platform takes them
// before it rounds, and the decimal exponent of the first of them.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Expects a finite value; the sign is dropped and left to the caller. 1234.5 gives digits
// "123450000000000000" and exponent 3, zero gives eighteen zeros and exponent 0.
Decimal decimalOf(double value)
{
    // The longest result is 24 characters (18 digits, the point, 'e', a sign and three exponent
    // digits), so the conversion cannot run out of room.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = s.find('e');
    Decimal d;
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits.push_back(s[i]);
    // from_chars accepts a minus but no plus sign, so a '+' has to be stepped over.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), d.exponent);
    return d;
}

// Takes bare digits: a sign would be counted as one. A comma goes wherever a multiple of three
// digits remains, so "1234567" gets them before '2' and '5'.
std::string groupThousands(const std::string& integer)
{
    std::string out;
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(integer[i]);
    }
    return out;
}

[[noreturn]] void invalid(std::string_view format)
{
    throw FormatError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

} // namespace

std::string formatFixed(double value, int digits, bool separators)
{
    // NaN and infinity must leave here, because their text has no exponent for decimalOf to find.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // A negative count means no decimals, and more than 18 are cut to 18.
    digits = std::max(0, std::min(digits, 18));
    const Decimal d = decimalOf(value);
    // Digits of the integer part and `digits` decimals, as one run of decimal digits.
    const int intCount = d.exponent + 1;
    const int keep = intCount + digits;
    std::string run;
    if (keep > 0) {
        // Beyond the 18 known digits the run is filled with zeros, as for 1e20.
        for (int i = 0; i < keep; ++i)
            run.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0');
    }
    // The first dropped digit alone decides, so halves round away from zero: 0.125 to two decimals
    // gives 0.13, but 2.675, stored as 2.67499..., gives 2.67. With keep at 0 the leading digit
    // itself is dropped, so 0.5 without decimals still becomes 1; below 0 the value is too small
    // to round up.
    const bool roundUp
        = keep >= 0 && keep < static_cast<int>(d.digits.size()) && d.digits[static_cast<std::size_t>(keep)] >= '5';
    if (roundUp) {
        // Carry through trailing nines. 9.996 to two decimals has the run "999", which becomes
        // "000" and then "1000", giving 10.00. An empty run simply becomes "1".
        int i = static_cast<int>(run.size()) - 1;
        while (i >= 0 && run[static_cast<std::size_t>(i)] == '9')
            run[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0)
            ++run[static_cast<std::size_t>(i)];
        else
            run.insert(run.begin(), '1');
    }
    // Left-pad so the run holds at least one integer digit.
    const int have = static_cast<int>(run.size());
    if (have < digits + 1)
        run.insert(0, static_cast<std::size_t>(digits + 1 - have), '0');
    std::string integer = run.substr(0, run.size() - static_cast<std::size_t>(digits));
    const std::string fraction = run.substr(run.size() - static_cast<std::size_t>(digits));
    const std::size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);

    // The sign is judged after rounding, so -0.001 to two decimals prints 0.00 and not -0.00.
    const bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = value < 0 && !zero ? "-" : "";
    out += separators ? groupThousands(integer) : integer;
    if (digits > 0)
        out += "." + fraction;
    return out;
}

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args)
{
    const std::vector<FormatArg> list(args);
    // Zero-based index of the argument the next specifier or '*' will take.
    std::size_t next = 0;
    std::string out;
    auto argument = [&](std::size_t index) -> const FormatArg& {
        if (index >= list.size())
            throw FormatError("No argument for format '" + std::string(format) + "'");
        return list[index];
    };
    auto integerArg = [&](std::size_t index) {
        const auto& v = argument(index).value();
        if (!std::holds_alternative<std::int64_t>(v))
            invalid(format);
        return std::get<std::int64_t>(v);
    };

    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (++i >= format.size())
            invalid(format);
        if (format[i] == '%') {
            out.push_back('%');
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        auto number = [&](int& target) {
            // A '*' takes its number from the arguments ahead of the value, so "%*.*f" consumes
            // width, precision, value. A negative width then pads nothing, and a negative
            // precision counts as none given.
            if (format[i] == '*') {
                target = static_cast<int>(integerArg(next++));
                ++i;
                return true;
            }
            bool any = false;
            target = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                target = target * 10 + (format[i++] - '0');
                any = true;
            }
            return any;
        };
        // Digits are an argument index only if a colon follows; otherwise the scan goes back and
        // reads them as the width. An index also moves the cursor: after "%1:s" a plain "%s" takes
        // argument 2.
        const std::size_t start = i;
        std::size_t index = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            index = index * 10 + static_cast<std::size_t>(format[i++] - '0');
        if (i > start && i < format.size() && format[i] == ':')
            next = index, ++i;
        else
            i = start;
        bool left = false;
        if (i < format.size() && format[i] == '-')
            left = true, ++i;
        int width = 0;
        if (i < format.size())
            number(width);
        // -1 stands for no precision, letting each type choose its default; a point without digits
        // means 0.
        int precision = -1;
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = 0;
            if (i < format.size())
                number(precision);
        }
        if (i >= format.size())
            invalid(format);
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        // Fetched only after width and precision, since either may have advanced the cursor.
        const auto& value = argument(next++).value();
        std::string piece;
        // Integers are not converted: an integer argument under a floating type is an error.
        auto floating = [&]() -> double {
            if (std::holds_alternative<double>(value))
                return std::get<double>(value);
            invalid(format);
        };
        switch (type) {
        case 'd':
        case 'u': {
            if (!std::holds_alternative<std::int64_t>(value))
                invalid(format);
            std::int64_t v = std::get<std::int64_t>(value);
            // A negative value is reduced to its low 32 bits, so -1 prints 4294967295.
            if (type == 'u' && v < 0)
                v = static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
            std::string digits = std::to_string(v < 0 ? -v : v);
            // For integers precision is a minimum digit count, filled with zeros after the sign:
            // "%.3d" of -5 gives -005.
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            piece = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (!std::holds_alternative<std::int64_t>(value))
                invalid(format);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(std::get<std::int64_t>(value)));
            piece = buf;
            if (precision > static_cast<int>(piece.size()))
                piece.insert(0, static_cast<std::size_t>(precision) - piece.size(), '0');
            break;
        }
        case 's':
            if (!std::holds_alternative<std::string>(value))
                invalid(format);
            piece = std::get<std::string>(value);
            // Precision is a maximum length here, counted in bytes.
            if (precision >= 0 && static_cast<std::size_t>(precision) < piece.size())
                piece.resize(static_cast<std::size_t>(precision));
            break;
        case 'f':
        case 'n':
            piece = formatFixed(floating(), precision < 0 ? 2 : precision, type == 'n');
            break;
        case 'm':
            piece = "￥" + formatFixed(floating(), precision < 0 ? 2 : precision, true);
            break;
        case 'e': {
            // Precision counts significant digits, whereas to_chars counts those after the point,
            // hence the minus one: "%.3e" of 1234.5 gives 1.23E+03. The default is 15 significant
            // digits.
            char buf[64];
            const auto res = std::to_chars(buf, buf + sizeof buf, floating(), std::chars_format::scientific,
                precision < 0 ? 14 : std::max(0, precision - 1));
            piece.assign(buf, res.ptr);
            for (char& c : piece)
                if (c == 'e')
                    c = 'E';
            break;
        }
        case 'g': {
            char buf[64];
            // Here to_chars counts significant digits itself and drops trailing zeros, so 0.1
            // stays 0.1 at the default 15.
            const auto res = std::to_chars(buf, buf + sizeof buf, floating(), std::chars_format::general,
                precision < 0 ? 15 : std::max(1, precision));
            piece.assign(buf, res.ptr);
            for (char& c : piece)
                if (c == 'e')
                    c = 'E';
            break;
        }
        default:
            invalid(format);
        }
        // Width is a minimum measured in bytes, so a longer piece is never cut and the three-byte
        // "￥" counts as three.
        if (static_cast<int>(piece.size()) < width)
            piece = left ? piece + std::string(static_cast<std::size_t>(width) - piece.size(), ' ')
                         : std::string(static_cast<std::size_t>(width) - piece.size(), ' ') + piece;
        out += piece;
    }
    return out;
}

} // namespace tarvix::text
