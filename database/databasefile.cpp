/*
 * Builds the settings for the system's database and sees to it that the SQLite file exists before
 * a caller gets a connection. openDatabase runs createDatabaseIfMissing first, which either
 * upgrades a file that has content or builds a new one under a side name and renames it into
 * place. Schema, seed, views and version number go into that side file in a single transaction.
 */
#include "database/databasefile.h"
#include "platform/text/textcompare.h"

#include "database/functionregistry.h"
#include "database/schemaupgrade.h"
#include "platform/db/dberror.h"
#include "platform/db/executor.h"
#include "platform/db/translationcache.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace tarvix::database {

using tarvix::db::ConnectionSettings;
using tarvix::db::DbError;

namespace {

// SQLite can keep a log or journal beside a database, and one left behind could be taken as
// belonging to a new file of the same name. Errors are dropped, so the cleanup in a catch block
// does not replace the exception being handled.
void removeDatabaseFiles(const std::filesystem::path& file)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file.string() + suffix, ignored);
}

} // namespace

DatabaseType databaseTypeFromName(std::string_view name)
{
    if (name.empty() || text::sameText(name, "SQLite"))
        return DatabaseType::SQLite;
    if (text::sameText(name, "PostgreSQL"))
        return DatabaseType::PostgreSQL;
    throw std::invalid_argument(
        "Setup.ini [CONN] DBTYPE: unknown database type '" + std::string(name) + "' (SQLite or PostgreSQL)");
}

std::string databaseTypeName(DatabaseType type)
{
    return type == DatabaseType::PostgreSQL ? "PostgreSQL" : "SQLite";
}

std::filesystem::path databasePath(const std::filesystem::path& serverFolder)
{
    return serverFolder / "Data" / "Tarvix_Express.db";
}

ConnectionSettings databaseSettings(const std::filesystem::path& serverFolder, DatabaseType type)
{
    ConnectionSettings settings;
    settings.type = databaseTypeName(type);
    if (type == DatabaseType::SQLite)
        settings.path = databasePath(serverFolder).string();
    settings.functions = databaseFunctions();
    // Sys_ViewSource is what the sysobjects and syscomments views of the schema read.
    settings.viewCatalogue.record = "INSERT INTO Sys_ViewSource (vViewName, vSource) VALUES (:name, :source) "
                                    "ON CONFLICT (vViewName) DO UPDATE SET vSource = excluded.vSource";
    settings.viewCatalogue.remove = "DELETE FROM Sys_ViewSource WHERE vViewName = :name";
    return settings;
}

bool createDatabaseIfMissing(const ConnectionSettings& settings)
{
    if (!text::sameText(settings.type, "SQLite"))
        throw DbError(
            DbError::Kind::Usage, "creating a " + settings.type + " database is not available; use DBTYPE=SQLite");
    const std::filesystem::path file(settings.path);
    // An empty file (a failed copy, a touch) holds no database: SQLite would open it as one
    // without tables.
    if (std::filesystem::exists(file) && std::filesystem::file_size(file) > 0) {
        ConnectionSettings existing = settings;
        // This branch only upgrades a file that is already there, so creation is switched off.
        existing.createIfMissing = false;
        upgradeDatabase(*tarvix::db::openConnection(existing));
        return false;
    }
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());

    // The side file lies in the same folder, so the rename stays within one file system and needs
    // no copying.
    const std::filesystem::path side = file.string() + ".new";
    removeDatabaseFiles(side); // left by an interrupted creation
    try {
        ConnectionSettings sideSettings = settings;
        sideSettings.path = side.string();
        sideSettings.createIfMissing = true;
        auto connection = tarvix::db::openConnection(sideSettings);
        tarvix::db::Transaction transaction(*connection, true);
        connection->execute(schemaSql());
        connection->execute(seedSql());
        // The views are T-SQL and need the translating executor, while schema and seed run
        // directly on the connection.
        tarvix::db::Executor(*connection, tarvix::db::TranslationCache::forFunctions(settings.functions))
            .execute(seedViewsSql());
        // SQLite stores user_version in the database file and writes it under the same
        // transaction, so the version appears only together with the tables it describes.
        connection->execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        transaction.commit();
        // The rename moves the main file alone, so pages still in the side file's log would be
        // left behind; the connection has to close first.
        connection.reset(); // closing checkpoints the write-ahead log into the file
        std::filesystem::rename(side, file); // replaces an empty file
    } catch (...) {
        // Unwinding has already destroyed the transaction and the connection, so nothing here
        // still holds the side files open.
        removeDatabaseFiles(side);
        throw;
    }
    return true;
}

std::unique_ptr<tarvix::db::Connection> openDatabase(const ConnectionSettings& settings)
{
    createDatabaseIfMissing(settings);
    return tarvix::db::openConnection(settings);
}

} // namespace tarvix::database
