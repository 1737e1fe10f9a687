/*
 * Cuts a text at each separator into copied pieces; the rest after the last one is always added,
 * so two separators give three pieces.
 */
#include "platform/text/splitat.h"

namespace tarvix::text {

std::vector<std::string> splitAt(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace tarvix::text
