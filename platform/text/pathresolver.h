#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tarvix::text {

// A name refused because it would leave the root.
class PathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds files below a root by Windows-style names ("REDAV\Setting.ini", "images/Splash.jpg"):
// '\' and '/' both separate, and every component matches an existing entry without regard to
// letter case. Components that do not exist yet are kept as given, so the answer can name a
// file or folder to create.
class PathResolver {
public:
    enum class Scope {
        BelowRoot, // refuse absolute names, drive names and ".."; no symbolic link may lead out
        Anywhere, // absolute names start at the file-system root, ".." goes up
    };

    explicit PathResolver(std::filesystem::path root, Scope scope = Scope::BelowRoot);

    const std::filesystem::path& root() const { return root_; }

    // Throws PathError when the scope refuses the name.
    std::filesystem::path resolve(std::string_view name) const;
    // Whether the name resolves to an existing file or folder; throws PathError as resolve does.
    bool exists(std::string_view name) const;

private:
    std::filesystem::path root_;
    Scope scope_;
};

// A bare file name: not empty, no separator, drive colon or NUL, not "." or "..". Names that
// arrive from callers and become file names below a fixed folder must pass this.
bool isPlainFileName(std::string_view name);

} // namespace tarvix::text
