/*
 * Brings an older SQLite database up to the current schema version. The version is read, foreign
 * keys are switched off, and the missing steps run in order inside one write transaction that also
 * stores the new version. The first step swaps the collation in the stored definitions and
 * rebuilds the tables whose definition changed, because SQLite cannot alter a column's collation
 * in place. Whatever hangs on those tables is dropped before or with them and made again from its
 * own stored SQL. The second step replaces one catalogue view.
 */
#include "database/schemaupgrade.h"

#include "platform/db/dberror.h"
#include "platform/db/tsqllexer.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace tarvix::database {

using tarvix::db::Connection;
using tarvix::db::DbError;
using tarvix::db::doubleQuoted;
using tarvix::db::Token;

namespace {

std::vector<std::vector<tarvix::db::Value>> rows(Connection& connection, const std::string& sql)
{
    auto statement = connection.prepare(sql);
    std::vector<std::vector<tarvix::db::Value>> out;
    while (statement->step()) {
        out.emplace_back();
        for (int i = 0; i < statement->columnCount(); ++i)
            out.back().push_back(statement->value(i));
    }
    return out;
}

// Without a row the answer is 0, so a caller cannot tell "nothing found" from a stored zero.
std::int64_t integer(Connection& connection, const std::string& sql)
{
    const auto r = rows(connection, sql);
    return r.empty() || r.front().empty() ? 0 : r.front().front().asInteger();
}

struct SchemaObject {
    std::string type; // table, index, view, trigger
    std::string name;
    std::string table;
    std::string sql;
    std::string upgraded; // sql in the text order
};

// "CREATE TABLE <name> (...)" with another name, the rest as it was.
std::string renamedTable(const std::string& sql, const std::string& name)
{
    // Only the name is replaced, found by its tokens: "CREATE TABLE IF NOT EXISTS main.T (a)"
    // renamed to X keeps everything up to "main", drops "main.T" and continues with " (a)".
    const std::vector<Token> t = tarvix::db::lexTsql(sql);
    std::size_t k = 0;
    while (k < t.size() && !t[k].is("table"))
        ++k;
    ++k;
    if (k + 2 < t.size() && t[k].is("if") && t[k + 1].is("not") && t[k + 2].is("exists"))
        k += 3;
    std::size_t last = k;
    while (last + 2 < t.size() && t[last + 1].isSymbol("."))
        last += 2; // schema-qualified
    // Running out of tokens means no name was found; stopping here keeps a broken statement from
    // being run.
    if (last >= t.size() || t[last].kind == Token::Kind::End)
        throw DbError(DbError::Kind::Database, "无法读取表的定义：" + sql);
    return sql.substr(0, t[k].offset) + doubleQuoted(name) + sql.substr(t[last].end);
}

// Preparing the statement is enough: SQLite resolves column names then, and a WITHOUT ROWID table
// has no rowid to resolve.
bool hasRowId(Connection& connection, const std::string& table)
{
    try {
        connection.prepare("SELECT rowid FROM " + doubleQuoted(table) + " LIMIT 0");
        return true;
    } catch (const DbError&) {
        return false; // WITHOUT ROWID
    }
}

// Copies the table into a new one made from the upgraded definition and puts it in its place.
// Its indexes and triggers go with the old table; the caller makes them again.
void rebuild(Connection& connection, const SchemaObject& table)
{
    const std::string temporary = "tarvix_upgrade_" + table.name;
    connection.execute(renamedTable(table.upgraded, temporary));
    std::string columns;
    // A nonzero hidden marks generated columns, among others, which SQLite does not let an INSERT
    // fill; the new table computes them itself.
    auto columnNames = connection.prepare("SELECT name FROM pragma_table_xinfo(?) WHERE hidden = 0");
    columnNames->bind(1, table.name);
    while (columnNames->step()) {
        if (!columns.empty())
            columns += ", ";
        columns += doubleQuoted(columnNames->value(0).asText());
    }
    // Row ids are copied by name, otherwise a table without an INTEGER PRIMARY KEY could have its
    // rows numbered afresh.
    if (hasRowId(connection, table.name))
        columns = "rowid, " + columns;
    connection.execute("INSERT INTO " + doubleQuoted(temporary) + " (" + columns + ") SELECT " + columns + " FROM "
        + doubleQuoted(table.name));
    // Compared while the old table still exists, since the next step destroys the only other copy.
    const std::int64_t before = integer(connection, "SELECT count(*) FROM " + doubleQuoted(table.name));
    const std::int64_t after = integer(connection, "SELECT count(*) FROM " + doubleQuoted(temporary));
    if (before != after)
        throw DbError(
            DbError::Kind::Database, "只复制了 " + std::to_string(after) + " 行，共 " + std::to_string(before) + " 行");
    // The old table must go first to free its name for the rename.
    connection.execute("DROP TABLE " + doubleQuoted(table.name));
    connection.execute("ALTER TABLE " + doubleQuoted(temporary) + " RENAME TO " + doubleQuoted(table.name));
}

// Version 0 to 1: text columns, indexes over them, views and triggers in the text order.
void putTextsInTextOrder(Connection& connection)
{
    const std::string collation = connection.textCollation();
    std::vector<SchemaObject> objects;
    // Indexes SQLite makes for UNIQUE and PRIMARY KEY have no SQL and return with their table. The
    // escaped underscore limits the exclusion to names starting with "sqlite_". Row id order
    // generally follows creation, so a trigger on a view comes after the view.
    for (const auto& row : rows(connection,
             "SELECT type, name, tbl_name, sql FROM sqlite_master "
             "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
             "ORDER BY rowid")) {
        SchemaObject o {row[0].asText(), row[1].asText(), row[2].asText(), row[3].asText(), {}};
        o.upgraded = inTextOrder(o.sql, collation);
        objects.push_back(std::move(o));
    }
    // In CREATE VIRTUAL TABLE the second token is "virtual". Such a table's storage belongs to its
    // module, so it is not copied.
    auto virtualTable = [](const SchemaObject& o) {
        const auto t = tarvix::db::lexTsql(o.sql);
        return t.size() > 1 && t[1].is("virtual");
    };
    std::set<std::string> rebuilt;
    for (const auto& o : objects)
        if (o.type == "table" && o.upgraded != o.sql && !virtualTable(o))
            rebuilt.insert(o.name);

    // Views and triggers name the tables being replaced: they go first and come back last.
    std::vector<const SchemaObject*> remade;
    // An index is remade either because its table is rebuilt or because its own definition names
    // the old collation.
    for (const auto& o : objects) {
        const bool dependent = o.type == "view" || o.type == "trigger";
        const bool index = o.type == "index" && (rebuilt.count(o.table) || o.upgraded != o.sql);
        if (dependent || index)
            remade.push_back(&o);
    }
    if (rebuilt.empty()
        && std::none_of(remade.begin(), remade.end(), [](const SchemaObject* o) { return o->upgraded != o->sql; }))
        return;

    // SQLite creates sqlite_sequence only once a table with AUTOINCREMENT exists, so reading it
    // unchecked could fail.
    auto counted
        = [&] { return integer(connection, "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'") > 0; };
    // Saved before any table is dropped, because DROP TABLE also removes that table's counter.
    std::map<std::string, std::int64_t> sequences;
    if (counted())
        for (const auto& row : rows(connection, "SELECT name, seq FROM sqlite_sequence"))
            sequences[row[0].asText()] = row[1].asInteger();

    // Drops in reverse, so later objects go before the ones they were built on. Indexes of rebuilt
    // tables are skipped: they disappear with the old table.
    for (auto it = remade.rbegin(); it != remade.rend(); ++it) {
        const SchemaObject& o = **it;
        if (o.type != "index" || !rebuilt.count(o.table))
            connection.execute("DROP "
                + std::string(o.type == "view" ? "VIEW"
                        : o.type == "index"    ? "INDEX"
                                               : "TRIGGER")
                + " IF EXISTS " + doubleQuoted(o.name));
    }
    for (const auto& o : objects) {
        if (!rebuilt.count(o.name) || o.type != "table")
            continue;
        // Adds the table's name to the message and keeps the error kind. The text's promise that
        // nothing was changed rests on the caller's transaction being rolled back.
        try {
            rebuild(connection, o);
        } catch (const DbError& e) {
            throw DbError(e.kind(), "数据库升级失败，未作任何改动：表 " + o.name + "：" + e.what());
        }
    }
    // Runs after the last rebuild, so each statement finds its tables in place, and in the saved
    // order.
    for (const SchemaObject* o : remade)
        connection.execute(o->upgraded);

    // A deleted key is never issued again: the identity counters stay where they were, and a
    // table that had none (never written) gets none from the copy either.
    for (const std::string& table : rebuilt) {
        // Only rebuilt tables that had no counter before go on to the delete.
        if (sequences.count(table) || !counted())
            continue;
        auto unused = connection.prepare("DELETE FROM sqlite_sequence WHERE name = ? AND seq = 0");
        unused->bind(1, table);
        while (unused->step()) { }
    }
    for (const auto& [table, seq] : sequences) {
        // The copy sets the counter to the highest copied key. If that is 40 but the saved value
        // was 57, because later rows were deleted, max restores 57 and the next key is 58.
        auto update = connection.prepare("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
        update->bind(1, seq);
        update->bind(2, table);
        while (update->step()) { }
        // No row changed means the table has no counter entry now, so the saved one is inserted.
        if (connection.changes() == 0) {
            auto insert = connection.prepare("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
            insert->bind(1, table);
            insert->bind(2, seq);
            while (insert->step()) { }
        }
    }
}

// Version 1 to 2: catalogue queries read a view's text rows in colid order.
void numberCatalogueRows(Connection& connection)
{
    // Nothing to do when the table the view reads is absent, or when the view already has colid.
    if (integer(connection, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Sys_ViewSource'") == 0
        || integer(connection, "SELECT count(*) FROM pragma_table_info('syscomments') WHERE name = 'colid'") > 0)
        return;
    connection.execute("DROP VIEW IF EXISTS syscomments");
    // Each source is a single row here, so the constant 1 is enough as its position.
    connection.execute("CREATE VIEW syscomments AS SELECT iNo AS id, 1 AS colid, vSource AS text FROM Sys_ViewSource");
}

} // namespace

// Matches on tokens, so the words inside a literal or a quoted name stay as they are. With
// collation X, "a TEXT COLLATE NOCASE, b INT" becomes "a TEXT COLLATE X, b INT".
std::string inTextOrder(std::string_view sql, std::string_view collation)
{
    std::vector<Token> t;
    try {
        t = tarvix::db::lexTsql(sql);
    } catch (const DbError&) {
        // Text returned unchanged compares equal to the original, so the caller sees no reason to
        // rebuild for it.
        return std::string(sql);
    }
    std::string out;
    std::size_t copied = 0;
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
        if (!t[k].is("collate") || !t[k + 1].is("nocase"))
            continue;
        // copied is the end of the input already dealt with; each match appends the text since
        // then, up to the old collation name, and moves past it.
        out.append(sql.substr(copied, t[k + 1].offset - copied));
        out.append(collation);
        copied = t[k + 1].end;
    }
    out.append(sql.substr(copied));
    return out;
}

bool upgradeDatabase(Connection& connection)
{
    const std::string version = "PRAGMA user_version";
    // A cheap check first, so an up-to-date database takes no write lock. It is repeated inside
    // the transaction, where the answer can no longer change.
    if (integer(connection, version) >= kSchemaVersion)
        return false;
    // Foreign keys would act on the tables being replaced; the switch only works outside a
    // transaction.
    const bool foreignKeys = integer(connection, "PRAGMA foreign_keys") != 0;
    connection.execute("PRAGMA foreign_keys = OFF");
    try {
        tarvix::db::Transaction transaction(connection, true);
        const std::int64_t found = integer(connection, version); // another server may have done it meanwhile
        if (found < 1)
            putTextsInTextOrder(connection);
        if (found < 2)
            numberCatalogueRows(connection);
        // Part of the same transaction, so the version number and the schema it describes are
        // stored together or not at all.
        if (found < kSchemaVersion)
            connection.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        transaction.commit();
    } catch (...) {
        if (foreignKeys)
            connection.execute("PRAGMA foreign_keys = ON");
        throw;
    }
    if (foreignKeys)
        connection.execute("PRAGMA foreign_keys = ON");
    return true;
}

} // namespace tarvix::database
