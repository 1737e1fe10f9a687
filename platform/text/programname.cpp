/*
 * Maps Windows-style program names to local file names, and finds the file of the running process.
 */
#include "platform/text/programname.h"

#include <algorithm>

namespace tarvix::text {

std::string programFileName(std::string_view windowsName)
{
    std::string name(windowsName);
    // Done before the suffix test, so that test needs to look for '/' only: "bin\Moxbel.exe"
    // becomes "bin/Moxbel".
    std::replace(name.begin(), name.end(), '\\', '/');
    constexpr std::string_view exe = ".exe";
    // Strictly longer, so a bare ".exe" is kept and never becomes an empty name.
    if (name.size() > exe.size()) {
        const std::string_view tail = std::string_view(name).substr(name.size() - exe.size());
        const bool isExe = std::equal(tail.begin(), tail.end(), exe.begin(),
            [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
        // "bin\.exe" names a folder's hidden file, not a program called "bin/".
        if (isExe && name[name.size() - exe.size() - 1] != '/')
            name.resize(name.size() - exe.size());
    }
    return name;
}

std::filesystem::path runningProgramFile(const char* argv0)
{
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0) : self;
}

} // namespace tarvix::text
