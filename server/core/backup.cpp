/*
 * Names, writes and thins out dated database backups. BackupFileName sets the name that
 * BackupDatabase writes to. DeleteOldBackups builds the first part of that name again to find
 * files by prefix, so the two patterns must change together.
 */
#include "server/core/backup.h"

#include <stdexcept>
#include <system_error>

namespace tarvix::server {

namespace fs = std::filesystem;

fs::path BackupFileName(const fs::path& folder, std::string_view database, text::DateTime when)
{
    return folder / (std::string(database) + "_" + text::formatDateTime("yyyymmddhhnn", when) + ".bak");
}

bool DeleteOldBackups(const fs::path& folder, std::string_view database, text::DateTime today)
{
    // With today at 10 March 2024 the day is 8 February, and the prefix ends in "_20240208",
    // matching any time of that day.
    const text::DateTime day = text::dateOf(today) - 31;
    const std::string prefix
        = (folder / (std::string(database) + "_" + text::formatDateTime("yyyymmdd", day))).string();
    bool anyBackup = false;
    std::error_code ec;
    // A folder that cannot be read gives no entries, so the answer is false.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".bak")
            continue;
        anyBackup = true;
        if (entry.path().string().rfind(prefix, 0) == 0)
            fs::remove(entry.path(), ec);
    }
    return anyBackup;
}

void BackupDatabase(
    const db::ConnectionSettings& settings, const fs::path& folder, std::string_view database, text::DateTime now)
{
    if (folder.empty())
        throw std::runtime_error("没有设置备份的保存位置");
    const fs::path target = BackupFileName(folder, database, now);
    // Ending in ".part", an unfinished copy is not counted by DeleteOldBackups.
    const fs::path side = target.string() + ".part";
    std::error_code ec;
    fs::remove(side, ec);
    try {
        auto connection = db::openConnection(settings);
        connection->backupTo(side.string());
        fs::rename(side, target);
    } catch (...) {
        fs::remove(side, ec);
        throw;
    }
}

} // namespace tarvix::server
