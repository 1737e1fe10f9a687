#pragma once

#include "platform/db/connection.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tarvix::database {

// The backend chosen by Setup.ini [CONN] DBTYPE. With SQLite the database is a file below the
// server's program folder and SERVER, DBUSER and DBPSD are not used.
enum class DatabaseType { SQLite, PostgreSQL };

// "SQLite" (also when empty) or "PostgreSQL", without regard to case; anything else throws
// std::invalid_argument naming the value.
DatabaseType databaseTypeFromName(std::string_view name);
std::string databaseTypeName(DatabaseType type);

// <serverFolder>/Data/Tarvix_Express.db
std::filesystem::path databasePath(const std::filesystem::path& serverFolder);

// Settings for every connection to the system's database, with the database functions
// installed on each connection and the views made through the executor recorded for the
// catalogue views.
tarvix::db::ConnectionSettings databaseSettings(
    const std::filesystem::path& serverFolder, DatabaseType type = DatabaseType::SQLite);

// Creates the database from the schema and the demo seed when its file is missing or empty:
// all in one transaction on a side file that is renamed into place only when complete, so a
// failed or interrupted creation never leaves a half-made database that a later start would
// take as existing. A database made by an earlier version is upgraded in place instead
// (upgradeDatabase). Returns true when it created the database.
bool createDatabaseIfMissing(const tarvix::db::ConnectionSettings& settings);

// createDatabaseIfMissing, then a connection to the database.
std::unique_ptr<tarvix::db::Connection> openDatabase(const tarvix::db::ConnectionSettings& settings);

// The SQL the new database is made from.
std::string_view schemaSql();
std::string_view seedSql();
// The demo's views in T-SQL, made through the translator so the catalogue keeps their text.
std::string_view seedViewsSql();

} // namespace tarvix::database
