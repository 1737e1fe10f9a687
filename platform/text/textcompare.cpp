#include "platform/text/textcompare.h"

#include <algorithm>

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
    return compareWith(a, b, [](char c) { return static_cast<unsigned char>(c); });
}

} // namespace tarvix::text
