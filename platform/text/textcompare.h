#pragma once

#include <string_view>

namespace tarvix::text {

// Comparison without regard to letter case as names are compared throughout the system:
// ASCII letters fold to upper case, every other byte (Chinese text included) compares as it is.
int compareText(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);

// The same with case kept: plain byte order.
int compareStr(std::string_view a, std::string_view b);

} // namespace tarvix::text
