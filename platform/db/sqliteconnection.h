#pragma once

#include "platform/db/connection.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvix::db {

// Catches two threads inside one connection at the same time; the owning thread may re-enter
// (a scalar function reading tables runs inside the statement that called it).
class ThreadGuard {
public:
    void enter();
    void leave();

private:
    std::atomic<std::thread::id> owner_ {};
    int depth_ = 0;
};

// SQLite set up for a server: memory statistics off for the whole process (each allocation would
// otherwise take one process-wide lock), WAL journal synced at checkpoints only (a crash of the
// process loses no commit; a power cut may lose the last ones, never consistency), busy timeout,
// foreign keys on, double-quoted strings off (a misspelt quoted name fails instead of turning into
// a text value), the system's text order and the T-SQL built-ins installed.
//
// Prepared statements are kept per connection, each with its column descriptions, so a text run
// again is neither compiled nor described again; the descriptions are read afresh after a schema
// change, which is checked once per prepare.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const ConnectionSettings& settings);
    ~SqliteConnection() override;

    Dialect dialect() const override { return Dialect::SQLite; }
    const ConnectionSettings& settings() const override { return settings_; }
    std::string textCollation() const override { return kSqliteTextCollation; }

    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    bool readOnly(std::string_view sql) override;
    void execute(std::string_view sql) override;
    void registerFunction(const ScalarFunction& function) override;

    void begin(bool forWriting) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return depth_ > 0; }

    std::int64_t lastInsertId() const override;
    std::int64_t changes() const override;
    void setQueryOnly(bool on) override;
    void releaseMemory() override;
    void setInterrupt(Interrupt check) override;
    void backupTo(const std::string& path) override;

    sqlite3* handle() const { return db_; }
    ThreadGuard& guard() { return guard_; }
    [[noreturn]] void raise(int rc, const std::string& statement) const;

    // The column descriptions of a prepared statement, read once per schema version; a statement
    // that is not kept is described into `own`.
    const std::vector<ColumnInfo>& describe(sqlite3_stmt* statement, std::vector<ColumnInfo>& own);
    // Takes back a statement handed out by prepare(): kept for the next prepare of its text.
    void giveBack(sqlite3_stmt* statement);

    static constexpr std::size_t kKeptStatements = 128;
    static constexpr std::size_t kKeptTextSize = 64u << 10;

private:
    struct Kept {
        std::string sql;
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
        int schema = -1; // the schema version it was compiled under
        std::vector<ColumnInfo> columns;
    };
    using KeptList = std::list<Kept>;

    int schemaVersion(); // also kept as schema_
    // Runs a statement kept apart from the others, compiled on its first run.
    void runKept(sqlite3_stmt*& statement, const char* sql);
    sqlite3_stmt* compile(std::string_view sql);
    // Whether the column has a default value the database fills in when none is given.
    bool columnHasDefault(const char* database, const char* table, const char* column);
    ColumnInfo describeColumn(sqlite3_stmt* statement, int index);

    static int progress(void* self);

    ConnectionSettings settings_;
    sqlite3* db_ = nullptr;
    Interrupt interrupt_;
    const char* stoppedBy_ = nullptr; // the interrupt's text, until the statement has failed with it
    ThreadGuard guard_;
    int depth_ = 0;
    int schema_ = -1; // as read by the latest prepare; decides which column defaults are known
    sqlite3_stmt* schemaQuery_ = nullptr;
    // The outermost transaction's statements: they name no table, so they need no look at the
    // schema, which would be a read transaction of its own before the one they begin.
    sqlite3_stmt* beginRead_ = nullptr;
    sqlite3_stmt* beginWrite_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    KeptList kept_; // most recently used first
    std::unordered_map<std::string_view, KeptList::iterator> keptByText_;
    std::unordered_map<sqlite3_stmt*, KeptList::iterator> keptByHandle_;
    // Columns with a default, by "database.table", read once per schema version.
    std::map<std::string, std::set<std::string>> defaulted_;
    int defaultedSchema_ = -1;
};

} // namespace tarvix::db
