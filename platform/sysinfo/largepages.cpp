/*
 * Walks the colon-separated entries and returns the text unchanged once one sets this tunable,
 * whatever its value; otherwise appends the setting.
 */
#include "platform/sysinfo/largepages.h"

#include <algorithm>

namespace tarvix::sysinfo {

std::string withLargePages(std::string_view tunables)
{
    // The closing '=' keeps a longer name such as glibc.malloc.hugetlb_x from matching.
    constexpr std::string_view name = "glibc.malloc.hugetlb=";
    // Tunables are name=value pairs separated by colons.
    for (std::size_t at = 0; at <= tunables.size();) {
        const std::size_t end = std::min(tunables.find(':', at), tunables.size());
        if (tunables.substr(at, end - at).starts_with(name))
            return std::string(tunables);
        at = end + 1;
    }
    std::string out(tunables);
    if (!out.empty())
        out += ':';
    return out + kLargePagesTunable;
}

} // namespace tarvix::sysinfo
