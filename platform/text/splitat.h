#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvix::text {

// The pieces of a text between separators, empty ones included: "a;;b" → "a", "", "b"; "" → "".
std::vector<std::string> splitAt(std::string_view text, char separator);

} // namespace tarvix::text
