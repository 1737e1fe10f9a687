#pragma once

#include "platform/db/connection.h"
#include "platform/text/datetime.h"

#include <filesystem>
#include <string_view>

namespace tarvix::server {

// <folder>/<database>_yyyymmddhhnn.bak for that moment.
std::filesystem::path BackupFileName(
    const std::filesystem::path& folder, std::string_view database, text::DateTime when);

// Deletes the ".bak" files of this database made on the day 31 days before today (names
// starting with <folder>/<database>_yyyymmdd, letter case counting) and nothing else. False
// when the folder holds no ".bak" file at all.
bool DeleteOldBackups(const std::filesystem::path& folder, std::string_view database, text::DateTime today);

// A consistent copy of the live database into BackupFileName(folder, database, now), taken while
// clients keep working: written to a side file and renamed into place only when complete.
// Throws std::runtime_error (also for an empty folder, which would otherwise mean the root).
void BackupDatabase(const db::ConnectionSettings& settings, const std::filesystem::path& folder,
    std::string_view database, text::DateTime now);

} // namespace tarvix::server
