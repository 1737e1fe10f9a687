#pragma once

#include <string_view>

namespace tarvix::text {

// Comparison without regard to letter case as names are compared throughout the system:
// ASCII letters fold to upper case, every other byte (Chinese text included) compares as it is.
int compareText(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);

// Orders map keys by compareText, so names are found whatever their letter case; transparent,
// so a string_view finds a std::string key.
struct TextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareText(a, b) < 0; }
};

// The same with case kept: plain byte order.
int compareStr(std::string_view a, std::string_view b);

} // namespace tarvix::text
