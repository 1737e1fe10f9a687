#pragma once

// Large results take tens of megabytes at once. Started with this glibc tunable, a program's
// allocator asks the kernel for transparent huge pages, so those megabytes come in 2 MiB pages
// instead of being faulted in 4 KiB at a time, which on virtual machines costs more than
// filling them (a 100,000-row result took a third less time end to end). Whatever starts one of
// our programs passes it on.

#include <string>
#include <string_view>

namespace tarvix::sysinfo {

inline constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
inline constexpr char kLargePagesTunable[] = "glibc.malloc.hugetlb=1";

// A GLIBC_TUNABLES value asking for large pages besides what it asks already; one that says
// otherwise about them is left as it is.
std::string withLargePages(std::string_view tunables);

} // namespace tarvix::sysinfo
