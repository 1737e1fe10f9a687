/*
 * Converts numbers to text and back without using the process locale. formatFloat takes 15 rounded
 * digits and a decimal exponent from to_chars and lays them out itself. The two parsers trim
 * blanks, handle the sign separately and must consume the whole text; they report failure as an
 * empty optional, never by an exception of their own.
 */
#include "platform/text/numbertext.h"
#include "platform/text/trim.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tarvix::text {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}


} // namespace

std::string formatFloat(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Also catches negative zero, which is thus written without a sign.
    if (value == 0)
        return "0";
    // d.dddddddddddddde±x: the 15 significant digits and the decimal exponent after rounding.
    // to_chars, not printf: it ignores the process locale.
    char buf[64];
    // One digit before the point and 14 after make 15. The exponent is read after rounding, so
    // 999999999999999.9 becomes 1.00000000000000e+15 and is written as "1E15".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = s.find('e');
    int exponent = 0;
    // from_chars takes a '-' but no '+', so a plus sign is skipped.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    char digits[20];
    std::size_t n = 0;
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            digits[n++] = s[i];
    // Drops trailing zeros but keeps at least one digit.
    while (n > 1 && digits[n - 1] == '0')
        --n;

    std::string out;
    out.reserve(40);
    if (value < 0)
        out.push_back('-');
    if (exponent < 15 && exponent >= -5) {
        if (exponent < 0) {
            out.append("0.");
            // For 0.00123 the exponent is -3 and the digits are "123": two zeros follow "0." and
            // the result is "0.00123".
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits, n);
        } else {
            const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
            // Zeros stripped above are put back in the integer part: 1200 has digits "12" and
            // exponent 3, so four places are filled.
            for (std::size_t i = 0; i < intDigits; ++i)
                out.push_back(i < n ? digits[i] : '0');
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

// Checks the grammar by hand first, which shuts out "inf" and "nan", and leaves only the
// conversion to from_chars.
std::optional<double> tryParseFloat(std::string_view text)
{
    std::string_view t = trimBlanks(text);
    if (t.empty())
        return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-')
        negative = t[i++] == '-';
    std::size_t digitsBefore = 0, digitsAfter = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digitsBefore;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digitsAfter;
    }
    // ".5" and "5." pass, but a lone "." or sign does not.
    if (digitsBefore + digitsAfter == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    std::string_view body = t.substr(t[0] == '+' || t[0] == '-' ? 1 : 0);
    // from_chars wants a digit or "." first and no "+" in the mantissa; both hold here.
    double v = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    // from_chars reports too large and too small alike and leaves v unchanged, so the text must
    // tell them apart: "1e-400" reads as 0, "1e400" is refused.
    if (r.ec == std::errc::result_out_of_range) {
        const std::size_t ePos = body.find_first_of("eE");
        const bool tiny = ePos != std::string_view::npos ? body.find('-', ePos) != std::string_view::npos
                                                         : body.find_first_not_of("0.") == std::string_view::npos
                || body[0] == '.' || (body[0] == '0' && body.size() > 1 && body[1] == '.');
        if (!tiny)
            return std::nullopt;
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

std::optional<std::int64_t> tryParseInteger(std::string_view text)
{
    std::string_view t = trimBlanks(text);
    if (t.empty())
        return std::nullopt;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return std::nullopt;
    // Magnitude in unsigned arithmetic, so the most negative value reads too.
    std::uint64_t v = 0;
    const std::uint64_t limit
        = negative ? std::uint64_t {1} << 63 : std::uint64_t {std::numeric_limits<std::int64_t>::max()};
    for (char c : t) {
        if (!isDigit(c))
            return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests v * 10 + d against the limit before computing it. With v = 922337203685477580, a
        // final 7 passes for a positive number and an 8 is refused.
        if (v > (limit - d) / 10)
            return std::nullopt;
        v = v * 10 + d;
    }
    // The magnitude 2^63 does not fit a signed 64-bit value, so the minimum is returned directly
    // instead of being negated.
    if (negative)
        return v == (std::uint64_t {1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                              : -static_cast<std::int64_t>(v);
    return static_cast<std::int64_t>(v);
}

} // namespace tarvix::text
