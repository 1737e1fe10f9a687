#pragma once

#include "platform/db/connection.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"

#include <filesystem>

namespace tarvix::server {

// Everything the server core is built from: Setup.ini's values and the program folder, which
// holds the database and the named SQL.
ServerCoreSettings CoreSettingsOf(const ServerSettings& settings, const std::filesystem::path& programFolder);

// Hands the port, account set and database of the settings to the core for its next start;
// answers the database settings. Throws std::invalid_argument for an unknown database type.
db::ConnectionSettings ApplyConnectionSettings(
    ServerCore& core, const ServerSettings& settings, const std::filesystem::path& programFolder);

// Whether the system's database opens and holds its tables; nothing is created.
bool TestDatabaseConnection(const ServerSettings& settings, const std::filesystem::path& programFolder);

} // namespace tarvix::server
