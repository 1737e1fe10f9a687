/*
 * Turns Windows-style names into paths under a root by walking their components and matching each
 * against the directory on disk. resolve does the work and exists builds on it. With
 * Scope::BelowRoot, names are checked twice: as text before the disk is searched, and after link
 * resolution once the path is built.
 */
#include "platform/text/pathresolver.h"

#include "platform/text/textcompare.h"

#include <string>
#include <system_error>
#include <vector>

namespace tarvix::text {

namespace fs = std::filesystem;

namespace {

// Empty parts and "." are dropped, so "a//.\b" gives "a" and "b". The views point into name, which
// must outlive them.
std::vector<std::string_view> components(std::string_view name)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string_view part
            = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

bool hasDrive(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':'
        && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The entry of `dir` that is `part` without regard to case; an exact match wins, else the
// first in name order so the answer does not depend on directory order.
fs::path matchEntry(const fs::path& dir, std::string_view part)
{
    std::error_code ec;
    const fs::path exact = dir / std::string(part);
    // symlink_status does not follow links, so a link whose target is missing still counts as an
    // exact match.
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    fs::path best;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (sameText(entry, part) && (best.empty() || entry < best.filename().string()))
            best = it->path();
    }
    // Without a match the given spelling is returned, which lets callers create the entry.
    return best.empty() ? exact : best;
}

// Compares whole components, so "/data2" is not below "/data". The root counts as below itself.
bool isBelow(const fs::path& path, const fs::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue; // a trailing separator of the root
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

bool isPlainFileName(std::string_view name)
{
    // The explicit length 4 keeps the NUL in the set; built from the literal alone, the view would
    // end before it.
    return !name.empty() && name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos && name != "."
        && name != "..";
}

PathResolver::PathResolver(fs::path root, Scope scope)
    : root_(std::move(root))
    , scope_(scope)
{ }

fs::path PathResolver::resolve(std::string_view name) const
{
    const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
    if (scope_ == Scope::BelowRoot) {
        if (absolute || hasDrive(name))
            throw PathError("路径必须位于根目录之下：" + std::string(name));
        for (std::string_view part : components(name))
            if (part == "..")
                throw PathError("路径不能含有“..”：" + std::string(name));
    }
    fs::path path = absolute ? fs::path("/") : root_;
    for (std::string_view part : components(name)) {
        std::error_code ec;
        // Goes up by text, not through a link's target; at "/" it stays there.
        if (part == "..")
            path = path.parent_path();
        else if (fs::is_directory(path, ec))
            path = matchEntry(path, part);
        else
            path /= std::string(part); // below a missing folder: kept as given
    }
    if (scope_ == Scope::BelowRoot) {
        // A symbolic link inside the root may point elsewhere; follow what exists and check.
        std::error_code ec;
        // Both sides are resolved, so a root that is itself reached through a link still matches.
        // The caller gets the unresolved path.
        const fs::path real = fs::weakly_canonical(path, ec);
        const fs::path realRoot = fs::weakly_canonical(root_, ec);
        if (!ec && !isBelow(real, realRoot))
            throw PathError("路径必须位于根目录之下：" + std::string(name));
    }
    return path;
}

bool PathResolver::exists(std::string_view name) const
{
    std::error_code ec;
    // Follows links, so a link without a target gives false, as does a failed lookup.
    return fs::exists(resolve(name), ec);
}

} // namespace tarvix::text
