/*
 * Reads two kinds of written limit, a list of clock ranges and a list of weekdays, and answers
 * with a yes or no for a given minute or with a set of day bits. Both parsers are strict: one
 * unreadable piece makes the whole result nullopt, which callers must tell apart from false. An
 * empty limit gives nullopt too. The functions keep no state between calls.
 */
#include "database/computerlimits.h"

#include "platform/text/trim.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace tarvix::database {

using tarvix::text::trimmed;

namespace {

// Minutes of the day for "h:mm" / "hh:mm"; nullopt when it is not one.
std::optional<int> clockMinutes(std::string_view s)
{
    const auto colon = s.find(':');
    // One or two characters before the colon and exactly two after it: "8:30" has its colon at 1
    // and size 4, and ends as 8 * 60 + 30 = 510.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || s.size() - colon != 3)
        return std::nullopt;
    int h = 0, m = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == colon)
            continue;
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return std::nullopt;
        (i < colon ? h : m) = (i < colon ? h : m) * 10 + (s[i] - '0');
    }
    // 24:00 passes as 1440, so a range can run to the end of the day.
    if (h > 24 || m > 59 || (h == 24 && m != 0))
        return std::nullopt;
    return h * 60 + m;
}

} // namespace

std::optional<bool> withinTimeLimit(std::string_view limit, int minuteOfDay)
{
    bool inside = false;
    std::string range;
    std::vector<std::string> ranges;
    // The added comma flushes the last range through the same branch as the others.
    for (char c : std::string(limit) + ",") {
        if (c == ',' || c == ';') {
            if (!trimmed(range).empty())
                ranges.emplace_back(trimmed(range));
            range.clear();
        } else {
            range += c;
        }
    }
    // Separators alone name no time at all.
    if (ranges.empty())
        return std::nullopt;
    // No early return on a match, since a malformed later range must still void the limit.
    for (const auto& r : ranges) {
        const auto dash = r.find('-');
        if (dash == std::string::npos)
            return std::nullopt;
        auto from = clockMinutes(trimmed(std::string_view(r).substr(0, dash)));
        auto to = clockMinutes(trimmed(std::string_view(r).substr(dash + 1)));
        if (!from || !to)
            return std::nullopt;
        // Both ends count. A start after the end wraps past midnight: "22:00-6:00" is 1320 to 360,
        // so 1380 and 100 are inside and 720 is not.
        if (*from <= *to ? (minuteOfDay >= *from && minuteOfDay <= *to) : (minuteOfDay >= *from || minuteOfDay <= *to))
            inside = true;
    }
    return inside;
}

// Day d, 1 to 7, sets bit d and bit 0 stays clear: "1,3" gives 2 + 8 = 10.
std::optional<unsigned> weekLimitDays(std::string_view limit)
{
    static const std::array<std::pair<std::string_view, int>, 22> words {{
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"4", 4},
        {"5", 5},
        {"6", 6},
        {"7", 7},
        {"0", 7},
        {"一", 1},
        {"二", 2},
        {"三", 3},
        {"四", 4},
        {"五", 5},
        {"六", 6},
        {"日", 7},
        {"天", 7},
        {"星期", 0},
        {"周", 0},
        {"、", 0},
        {"，", 0},
        {"；", 0},
        {"至", -1},
    }};
    unsigned days = 0;
    int previous = 0; // last day read, for a span
    bool span = false;
    std::size_t i = 0;
    while (i < limit.size()) {
        const char c = limit[i];
        if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '-') {
            if (previous == 0 || span)
                return std::nullopt;
            span = true;
            ++i;
            continue;
        }
        // -2 is an unknown word, -1 opens a span, 0 is filler that leaves an open span open.
        int meaning = -2;
        for (const auto& [word, day] : words)
            if (limit.substr(i, word.size()) == word) {
                meaning = day;
                i += word.size();
                break;
            }
        if (meaning == -2)
            return std::nullopt;
        if (meaning == -1) {
            if (previous == 0 || span)
                return std::nullopt;
            span = true;
        } else if (meaning > 0) {
            if (span) {
                // Steps round the week, 7 going to 1: "6-2" sets 6, 7 and 1 here, and 2 below.
                for (int d = previous; d != meaning; d = d % 7 + 1)
                    days |= 1u << d;
                span = false;
            }
            days |= 1u << meaning;
            previous = meaning;
        }
    }
    // A span left open, or words that name no day.
    if (span || days == 0)
        return std::nullopt;
    return days;
}

} // namespace tarvix::database
