#pragma once

#include <string>
#include <string_view>

namespace tarvix::text {

// A value put into composed SQL text: single quotes around it, every inner single quote doubled.
std::string quoted(std::string_view text);
// The inside of quoted(): for a value that goes between quotes a statement already writes.
std::string quotesDoubled(std::string_view text);

// A plain name of the database: ASCII letters, digits and "_", not starting with a digit. Such a
// name goes into composed SQL text as it stands.
bool isPlainName(std::string_view name);

// A table name put into composed SQL text as it stands: ASCII letters, digits and "_" (not
// starting with a digit), or such a name in brackets, optionally after "dbo." or "[dbo].".
// Anything else (blanks, quotes, ";", other characters) could change the statement.
bool isTableName(std::string_view name);

// Exact-match overloads: an unqualified call with a std::string or a literal would otherwise
// pick std::quoted through argument-dependent lookup.
inline std::string quoted(const std::string& text)
{
    return quoted(std::string_view(text));
}
inline std::string quoted(std::string& text)
{
    return quoted(std::string_view(text));
}
inline std::string quoted(const char* text)
{
    return quoted(std::string_view(text));
}

} // namespace tarvix::text
