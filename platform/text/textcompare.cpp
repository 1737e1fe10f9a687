#include "platform/text/textcompare.h"

#include "platform/text/encoding.h"

#include <algorithm>
#include <string>

namespace tarvix::text {

namespace {

unsigned char fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

template <typename Map>
int compareWith(std::string_view a, std::string_view b, Map map)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = map(a[i]);
        const unsigned char y = map(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

unsigned char same(char c)
{
    return static_cast<unsigned char>(c);
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// ASCII sorts the same in UTF-8 and GBK, and an ASCII character sorts before any other in both,
// so only a difference between two non-ASCII characters needs the texts converted - and then
// only from the character where they part.
template <typename Map>
int compareAsGbk(std::string_view a, std::string_view b, Map map)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && map(a[i]) == map(b[i]))
        ++i;
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    const unsigned char x = map(a[i]);
    const unsigned char y = map(b[i]);
    if (x < 0x80 || y < 0x80)
        return x < y ? -1 : 1;
    while (i > 0 && isContinuation(a[i]))
        --i;
    std::string restA(a.substr(i)), restB(b.substr(i));
    for (char& c : restA)
        c = static_cast<char>(map(c));
    for (char& c : restB)
        c = static_cast<char>(map(c));
    return compareStr(toGb18030(restA), toGb18030(restB));
}

} // namespace

int compareText(std::string_view a, std::string_view b)
{
    return compareWith(a, b, fold);
}

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compareText(a, b) == 0;
}

int compareStr(std::string_view a, std::string_view b)
{
    return compareWith(a, b, same);
}

int compareGbk(std::string_view a, std::string_view b)
{
    return compareAsGbk(a, b, same);
}

int compareGbkText(std::string_view a, std::string_view b)
{
    return compareAsGbk(a, b, fold);
}

} // namespace tarvix::text
