/*
 * Loads and stores a centre window's layout in an INI file. Read and Write build the same key
 * names from SettingsName, so both must be given the same name, and a changed suffix would orphan
 * stored values. Detail widths travel separately: Write stores them and DetailWidth fetches them
 * one at a time.
 */
#include "zaru/forms/centre/centresettings.h"

#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"
#include "zaru/core/global.h"

namespace {

const char* const kConst = "CONST";

} // namespace

std::filesystem::path TCentreSettings::File()
{
    return tarvix::text::PathResolver(sParDir).resolve("REDav\\setting.ini");
}

TCentreSettings TCentreSettings::Read(
    const std::filesystem::path& File, const std::string& SettingsName, const std::string& RelatedItemsIni)
{
    const tarvix::text::IniFile ini(File);
    TCentreSettings settings;
    settings.Bottom = ini.readInteger(kConst, SettingsName + "_BOTTOM", kDefaultBottom);
    settings.Left = ini.readInteger(kConst, SettingsName + "_LEFT", kDefaultLeft);
    settings.PageSize = ini.readInteger(kConst, SettingsName + "_PageSize", kDefaultPageSize);
    // Without a key name there is nothing to look up, and LastRelatedTab stays empty.
    if (!RelatedItemsIni.empty())
        settings.LastRelatedTab = ini.readString(SettingsName, RelatedItemsIni, "");
    return settings;
}

void TCentreSettings::Write(
    const std::filesystem::path& File, const std::string& SettingsName, const std::string& RelatedItemsIni) const
{
    std::filesystem::create_directories(File.parent_path());
    // Loading the present contents first is what preserves the sections and keys of other windows
    // when the file is saved whole.
    tarvix::text::IniFile ini(File);
    ini.writeString(SettingsName, RelatedItemsIni, LastRelatedTab);
    ini.writeInteger(kConst, SettingsName + "_BOTTOM", Bottom);
    ini.writeInteger(kConst, SettingsName + "_LEFT", Left);
    ini.writeInteger(kConst, SettingsName + "_PageSize", PageSize);
    // Read leaves this map empty, so only widths set since then are written; grids not in it keep
    // their stored width.
    for (const auto& [item, width] : DetailWidths)
        ini.writeInteger(SettingsName, item, width);
    ini.saveToFile(File);
}

std::int32_t TCentreSettings::DetailWidth(const std::filesystem::path& File, const std::string& MainIniName,
    const std::string& ItemName, std::int32_t Default)
{
    return tarvix::text::IniFile(File).readInteger(MainIniName, ItemName, Default);
}
