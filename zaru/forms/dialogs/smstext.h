#pragma once

// The counts and checks of a short message before it is sent. Carriers count every character as
// one, half- or full-width alike; the byte-based count is what a double-byte encoding uses.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <string>

class ZARU_EXPORT TSmsText {
public:
    TSmsText() = delete;

    static constexpr std::int32_t kDefaultLimit = 500;

    // The characters of a UTF-8 text.
    static std::int32_t CharCount(const std::string& Text);
    // (GB18030 bytes + 1) div 2.
    static std::int32_t ByteCount(const std::string& Text);
    // The limit from option "SMSCharControl": 500 when it is empty or no positive number.
    static std::int32_t Limit(const std::string& Option);
    // The first input error, or empty: no text, too many characters, no target.
    static std::string InputError(const std::string& Text, std::int32_t Limit, bool AnyTarget);
};
