/*
 * Prepares text for use inside composed SQL statements: values are escaped by doubling single
 * quotes, while names are not escaped but checked character by character against a small ASCII
 * set. The name checks share isNamePart, and a table name is cut at its first dot so that each
 * side is checked on its own.
 */
#include "platform/text/sqlquote.h"

namespace tarvix::text {

std::string quotesDoubled(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out;
}

std::string quoted(std::string_view text)
{
    return '\'' + quotesDoubled(text) + '\'';
}

namespace {

bool isNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// One part of a name: a plain identifier or one in brackets.
bool isNamePart(std::string_view part)
{
    if (part.size() >= 2 && part.front() == '[' && part.back() == ']')
        part = part.substr(1, part.size() - 2);
    else if (!part.empty() && part.front() >= '0' && part.front() <= '9')
        return false;
    if (part.empty())
        return false;
    for (char c : part)
        if (!isNameCharacter(c))
            return false;
    return true;
}

bool isSchemaDbo(std::string_view part)
{
    // Without its brackets, [DBO] goes through the same three-letter test as dbo.
    if (part.size() == 5 && part.front() == '[' && part.back() == ']')
        part = part.substr(1, 3);
    return part.size() == 3 && (part[0] == 'd' || part[0] == 'D') && (part[1] == 'b' || part[1] == 'B')
        && (part[2] == 'o' || part[2] == 'O');
}

} // namespace

bool isPlainName(std::string_view name)
{
    return !name.empty() && name.front() != '[' && isNamePart(name);
}

bool isTableName(std::string_view name)
{
    const std::size_t point = name.find('.');
    if (point == std::string_view::npos)
        return isNamePart(name);
    // A second dot stays in the last part, where isNamePart refuses it: dbo.a.b fails on a.b.
    return isSchemaDbo(name.substr(0, point)) && isNamePart(name.substr(point + 1));
}

} // namespace tarvix::text
