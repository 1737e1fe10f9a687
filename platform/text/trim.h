#pragma once

#include <string_view>

namespace tarvix::text {

// The platform's Trim: blanks and control characters (every byte up to ' ', NUL included) go
// from both ends; Chinese text is never touched.
std::string_view trimmed(std::string_view text);

// Spaces and tabs only, as number and date texts are read.
std::string_view trimBlanks(std::string_view text);

} // namespace tarvix::text
