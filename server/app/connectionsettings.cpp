/*
 * Translates the stored server settings into the form the core takes, for building it and again
 * for a later start, and probes whether the database behind the same settings answers.
 */
#include "server/app/connectionsettings.h"

#include "database/databasefile.h"

#include <algorithm>

namespace tarvix::server {

ServerCoreSettings CoreSettingsOf(const ServerSettings& settings, const std::filesystem::path& programFolder)
{
    ServerCoreSettings core;
    core.programFolder = programFolder;
    core.database = database::databaseSettings(programFolder, database::databaseTypeFromName(settings.dbType));
    core.port = settings.port;
    core.host = settings.listenAddress;
    core.statementTimeLimit = std::chrono::seconds(std::max(settings.sqlTimeout, 0));
    // Zero or a negative count gives 16 threads; testing the sign first keeps the cast from
    // turning -1 into a huge size_t.
    core.threads = settings.threads > 0 ? static_cast<std::size_t>(settings.threads) : 16;
    core.casher = settings.casher;
    core.queryPageRemote = settings.queryPageRemote;
    return core;
}

db::ConnectionSettings ApplyConnectionSettings(
    ServerCore& core, const ServerSettings& settings, const std::filesystem::path& programFolder)
{
    // Worked out before the core is touched, so an unknown type name throws with the core's
    // settings unchanged.
    auto database = database::databaseSettings(programFolder, database::databaseTypeFromName(settings.dbType));
    core.applySettings(settings.port, settings.casher, database);
    // A negative limit is raised to 0: -5 gives 0 seconds, 30 stays 30.
    core.dm().setStatementTimeLimit(std::chrono::seconds(std::max(settings.sqlTimeout, 0)));
    return database;
}

bool TestDatabaseConnection(const ServerSettings& settings, const std::filesystem::path& programFolder)
{
    try {
        auto database = database::databaseSettings(programFolder, database::databaseTypeFromName(settings.dbType));
        database.createIfMissing = false;
        const auto connection = db::openConnection(database);
        // Opening alone proves little: SQLite reads the file only at the first statement.
        auto statement = connection->prepare("SELECT COUNT(*) FROM Sys_SystemUser");
        statement->step();
        return true;
    } catch (const std::exception&) {
        // An unknown type name throws inside the try as well, so it counts as a failed test.
        return false;
    }
}

} // namespace tarvix::server
