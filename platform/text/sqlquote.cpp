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

} // namespace tarvix::text
