#pragma once

#include "platform/text/inifile.h"
#include "platform/text/textcompare.h"

#include <filesystem>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace tarvix::server {

// The configuration text built into the server and served for "setting.ini": the plug-ins,
// toolbar buttons, default links, message-poll period and restart program of the client.
std::string_view BuiltInSettingIni();

// The INI texts of the server's Ini folder, parsed once (GB18030) and kept until ClearMem.
// Safe from any thread; callers get shared, immutable parses that ClearMem never frees under
// them.
class IniTextCache {
public:
    explicit IniTextCache(std::filesystem::path iniFolder);

    // The parsed file of that name (letter case not significant), or null when there is no such
    // file, it cannot be read, or the name is not a plain file name (a name with a separator
    // could reach Setup.ini and its database password).
    std::shared_ptr<const text::IniFile> GetMemini(std::string_view fileName);
    // The parsed file rendered back: only what lies inside sections survives; "" when missing.
    std::string GetIniFileText(std::string_view fileName);
    // "setting.ini" exactly (same case) answers the built-in text; any other name the Ini file.
    std::string GetIniText(std::string_view fileName);

    void ClearMem();

private:
    std::filesystem::path iniFolder_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::shared_ptr<const text::IniFile>, text::TextLess> files_;
    std::uint64_t generation_ = 0; // raised by ClearMem so a racing read is not kept
};

} // namespace tarvix::server
