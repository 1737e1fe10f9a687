#pragma once

#include <string>
#include <string_view>

namespace tarvix::server {

// Removes the double quotes of a client statement before it is opened, as clients have always
// relied on, but only outside string literals, bracketed names and comments: a quote that is
// part of a text value is data and stays.
std::string RemoveDoubleQuotes(std::string_view statement);

} // namespace tarvix::server
