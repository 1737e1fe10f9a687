#pragma once

// The time and week limits of an approved computer, as the login reads them. The window that edits
// the approved computers refuses what these cannot read, so a rule never locks out the users it was
// written for by a text the login cannot make sense of.

#include <optional>
#include <string_view>

namespace tarvix::database {

// Whether the minute of the day lies in one of the ranges of a time limit ("08:00-18:00", several
// separated by ',' or ';'; an end before the start runs past midnight). Nothing for a text that is
// no time limit.
std::optional<bool> withinTimeLimit(std::string_view limit, int minuteOfDay);

// The days a week limit names as a bit set, bit 1 Monday to bit 7 Sunday: days 1 to 7 (0 for
// Sunday too) or 一 … 六, 日/天, spans with '-' or 至 ("1-5", "一至五"). Nothing for a text that
// holds anything else.
std::optional<unsigned> weekLimitDays(std::string_view limit);

} // namespace tarvix::database
