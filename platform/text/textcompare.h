#pragma once

#include <string>
#include <string_view>

namespace tarvix::text {

// Comparison without regard to letter case as names are compared throughout the system:
// ASCII letters fold to upper case, every other byte (Chinese text included) compares as it is.
int compareText(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);
// ASCII letters to lower case, every other byte as it is.
std::string lowerAscii(std::string_view text);

// Orders map keys by compareText, so names are found whatever their letter case; transparent,
// so a string_view finds a std::string key.
struct TextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareText(a, b) < 0; }
};

// The same with case kept: plain byte order.
int compareStr(std::string_view a, std::string_view b);

// Order of UTF-8 texts by their GBK bytes, the order stored data sorts in (Chinese by pinyin for
// the common characters). Characters outside GBK fall back to their GB18030 bytes.
int compareGbk(std::string_view a, std::string_view b);
// The same with ASCII letters folded to upper case first.
int compareGbkText(std::string_view a, std::string_view b);

} // namespace tarvix::text
