/*
 * Answers requests for INI texts by name, from a text built into the program or from the files of
 * one folder, parsed on first use and kept in a map. Lookups share the lock, inserting and
 * clearing take it alone, and a file is read with no lock held. A generation number noted at the
 * miss and compared at the insert ties the two steps together.
 */
#include "server/core/initexts.h"

#include "platform/text/encoding.h"
#include "platform/text/pathresolver.h"
#include "platform/text/textcompare.h"

#include <mutex>

namespace tarvix::server {

namespace fs = std::filesystem;

std::string_view BuiltInSettingIni()
{
    return "[Package]\r\n"
           "Gui=Guide.dll\r\n"
           "CRM=Quendra.dll\r\n"
           "Dic=Dictionary.dll\r\n"
           "Rep=Report.dll\r\n"
           "Sys=Hollert.dll\r\n"
           "[Buttons]\r\n"
           "开始=Applink=app://Guide##ImageName=App-navigator.ico\r\n"
           "报表=Applink=app://OpenReport##ImageName=App-no3D.ico\r\n"
           "电话类别=Function=字典管理.编辑字典##Applink=app://MiniDictEditor?DictName=Dic_PhoneKind&Caption=电话类别"
           "##ImageName=App-phone.ico\r\n"
           "[Default]\r\n"
           "Guide=Applink=app://Guide\r\n"
           "[MSG]\r\n"
           "SECOND=300\r\n"
           "[ReStartApp]\r\n"
           "name=Tarvix.exe\r\n";
}

IniTextCache::IniTextCache(fs::path iniFolder)
    : iniFolder_(std::move(iniFolder))
{ }

std::shared_ptr<const text::IniFile> IniTextCache::GetMemini(std::string_view fileName)
{
    std::uint64_t generation;
    {
        std::shared_lock lock(mutex_);
        if (auto it = files_.find(fileName); it != files_.end())
            return it->second;
        generation = generation_;
    }
    // Checking after the lookup is enough: a name gets into the map only by passing here first.
    if (!text::isPlainFileName(fileName))
        return nullptr;

    std::shared_ptr<text::IniFile> ini;
    try {
        const fs::path file = text::PathResolver(iniFolder_).resolve(fileName);
        // A missing file is not remembered, so a file added later is found by the next request.
        if (!fs::is_regular_file(file))
            return nullptr;
        ini = std::make_shared<text::IniFile>();
        ini->loadFromFile(file);
    } catch (const std::exception&) {
        return nullptr; // unreadable: served as "" like a missing file
    }

    std::unique_lock lock(mutex_);
    // The map was cleared during the read: this caller still gets its parse, but the next request
    // reads the file again.
    if (generation != generation_)
        return ini;
    // When two threads miss the same name, emplace keeps the first parse and both callers share
    // it.
    return files_.emplace(std::string(fileName), std::move(ini)).first->second;
}

std::string IniTextCache::GetIniFileText(std::string_view fileName)
{
    const auto ini = GetMemini(fileName);
    return ini ? ini->text() : std::string();
}

std::string IniTextCache::GetIniText(std::string_view fileName)
{
    if (fileName == "setting.ini")
        return std::string(BuiltInSettingIni());
    return GetIniFileText(fileName);
}

void IniTextCache::ClearMem()
{
    std::unique_lock lock(mutex_);
    files_.clear();
    ++generation_;
}

} // namespace tarvix::server
