/*
 * Finds setup.ini in the given folder and reads the launcher's settings from it, leaving them
 * empty when there is no such file.
 */
#include "launcher/update/launcherconfig.h"

#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"

namespace tarvix::launcher {

TLauncherConfig TLauncherConfig::Load(const std::filesystem::path& folder)
{
    TLauncherConfig config;
    config.File = text::PathResolver(folder).resolve("setup.ini");
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing.
    config.Exists = std::filesystem::is_regular_file(config.File, ec);
    if (!config.Exists)
        return config;
    text::IniFile ini;
    ini.loadFromFile(config.File);
    config.URL = ini.readString("WebUpdate", "URL", "");
    config.AppName = ini.readString("MainApp", "AppName", "");
    config.Param = ini.readString("MainApp", "Param", "");
    return config;
}

} // namespace tarvix::launcher
