/*
 * Compares sample tunable lists with the expected text: the setting is appended to an empty or
 * unrelated list, a list that already sets it stays unchanged whatever the value, and a longer
 * name does not count.
 */
#include "platform/sysinfo/largepages.h"

#include <gtest/gtest.h>

using tarvix::sysinfo::withLargePages;

TEST(LargePages, AskedForBesidesWhatTheTunablesAskAlready)
{
    const struct {
        const char* tunables;
        const char* expected;
    } cases[] = {
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", "glibc.malloc.check=3:glibc.malloc.hugetlb=2"},
        {"glibc.malloc.hugetlb_x=1", "glibc.malloc.hugetlb_x=1:glibc.malloc.hugetlb=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withLargePages(c.tunables), c.expected) << c.tunables;
}
