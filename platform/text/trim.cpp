/*
 * Strips the ends of a string_view by moving its bounds, so no bytes are copied and the result
 * stays valid only as long as the caller's text.
 */
#include "platform/text/trim.h"

namespace tarvix::text {

std::string_view trimmed(std::string_view text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be cut.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace tarvix::text
