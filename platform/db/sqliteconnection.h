#pragma once

#include "platform/db/connection.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>

struct sqlite3;

namespace tarvix::db {

// Catches two threads inside one connection at the same time; the owning thread may re-enter
// (a scalar function reading tables runs inside the statement that called it).
class ThreadGuard {
public:
    void enter();
    void leave();

private:
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;
};

// SQLite: WAL journal, busy timeout, foreign keys on, double-quoted strings off (a misspelt
// quoted name fails instead of turning into a text value), the system's text order and the T-SQL
// built-ins installed.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const ConnectionSettings &settings);
    ~SqliteConnection() override;

    Dialect dialect() const override { return Dialect::SQLite; }
    const ConnectionSettings &settings() const override { return settings_; }
    std::string textCollation() const override { return kSqliteTextCollation; }

    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    void execute(std::string_view sql) override;
    void registerFunction(const ScalarFunction &function) override;

    void begin(bool forWriting) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return depth_ > 0; }

    std::int64_t lastInsertId() const override;
    std::int64_t changes() const override;
    void setQueryOnly(bool on) override;
    void backupTo(const std::string &path) override;

    sqlite3 *handle() const { return db_; }
    ThreadGuard &guard() { return guard_; }
    [[noreturn]] void raise(int rc, const std::string &statement) const;

    // Whether the column has a default value the database fills in when none is given.
    bool columnHasDefault(const char *database, const char *table, const char *column);

private:
    ConnectionSettings settings_;
    sqlite3 *db_ = nullptr;
    ThreadGuard guard_;
    int depth_ = 0;
    // Columns with a default, by "database.table", read once per schema version.
    std::map<std::string, std::set<std::string>> defaulted_;
    int defaultedSchema_ = -1;
};

} // namespace tarvix::db
