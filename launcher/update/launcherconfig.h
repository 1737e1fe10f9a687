#pragma once

#include <filesystem>
#include <string>

namespace tarvix::launcher {

// What the launcher reads from setup.ini in its own folder (found without regard to letter
// case): [WebUpdate] URL, [MainApp] AppName and Param, each empty when missing. It writes
// nothing there.
struct TLauncherConfig {
    bool Exists = false;
    std::filesystem::path File;
    std::string URL;
    std::string AppName;
    std::string Param;

    // Throws text::TextFileError when the file is there but cannot be read.
    static TLauncherConfig Load(const std::filesystem::path& folder);
};

} // namespace tarvix::launcher
