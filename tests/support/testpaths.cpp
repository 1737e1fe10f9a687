/*
 * Joins relative paths to the source and build roots, which are fixed when this file is compiled.
 */
#include "tests/support/testpaths.h"

namespace tarvix::test {

namespace {
std::string Below(std::string root, const std::string& relative)
{
    // Keeps the bare root free of a trailing slash.
    if (relative.empty())
        return root;
    return root + "/" + relative;
}
} // namespace

std::string SourcePath(const std::string& relative)
{
    return Below(TARVIX_SOURCE_ROOT, relative);
}

std::string BuildPath(const std::string& relative)
{
    return Below(TARVIX_BUILD_ROOT, relative);
}

} // namespace tarvix::test
