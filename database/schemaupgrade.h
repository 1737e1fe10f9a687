#pragma once

#include "platform/db/connection.h"

#include <string>
#include <string_view>

namespace tarvix::database {

// The schema version this build makes, kept in the database file (SQLite's user_version):
//   0  made before the text order: text columns compare with SQLite's NOCASE (code-point order)
//   1  text columns, their indexes and the views' joined texts in the system's text order
//   2  the catalogue view syscomments answers colid, the order of a view's text rows
inline constexpr int kSchemaVersion = 2;

// Brings a database made by an earlier version up to kSchemaVersion in one transaction: every
// table, row, row id and identity counter is kept, and so are the tables, columns, indexes, views
// and triggers administrators added. A failure leaves the database as it was. Returns whether it
// changed the database.
bool upgradeDatabase(tarvix::db::Connection& connection);

// A schema object's SQL with every COLLATE NOCASE turned into the given collation, literals and
// quoted names untouched; unchanged when it cannot be read.
std::string inTextOrder(std::string_view sql, std::string_view collation);

} // namespace tarvix::database
