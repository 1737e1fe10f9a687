#include "server/core/statementtext.h"

namespace tarvix::server {

std::string RemoveDoubleQuotes(std::string_view statement)
{
    std::string out;
    out.reserve(statement.size());
    std::size_t i = 0;
    const std::size_t n = statement.size();
    // Copies up to and including `closing` found from `from`, or the rest when it is missing.
    auto copyThrough = [&](std::size_t from, std::string_view closing) {
        const std::size_t end = statement.find(closing, from);
        const std::size_t stop = end == std::string_view::npos ? n : end + closing.size();
        out.append(statement.substr(i, stop - i));
        i = stop;
    };
    while (i < n) {
        const char c = statement[i];
        if (c == '\'') {
            // A doubled quote inside a literal just ends one piece and starts the next.
            copyThrough(i + 1, "'");
        } else if (c == '[') {
            copyThrough(i + 1, "]");
        } else if (c == '-' && i + 1 < n && statement[i + 1] == '-') {
            copyThrough(i + 2, "\n");
        } else if (c == '/' && i + 1 < n && statement[i + 1] == '*') {
            copyThrough(i + 2, "*/");
        } else {
            if (c != '"')
                out.push_back(c);
            ++i;
        }
    }
    return out;
}

} // namespace tarvix::server
