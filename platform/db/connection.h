#pragma once

#include "platform/db/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::db {

class Connection;

// Field types as callers see them, whatever the backend stores.
enum class FieldType { Text, Integer, Float, Boolean, DateTime, Blob };

// One result column. `name` is the label as the statement or the schema spells it.
struct ColumnInfo {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0; // declared text size (VARCHAR(n)), 0 when none
    bool required = false; // NOT NULL without a default in the table behind the column
    bool autoIncrement = false; // identity key of its table
    bool typeDeclared = false; // type came from the schema, not from a fallback
    bool wide = false; // an integer column holding values beyond 32 bits
    std::string declaredType; // as the schema wrote it, empty for expressions
    std::string table; // origin table, empty for expressions
};

// A cell as the statement holds it, valid until the next step or reset: read without a copy.
struct CellView {
    enum class Kind { Null, Integer, Float, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integerValue = 0;
    double floatValue = 0;
    std::string_view bytes; // text (UTF-8) or blob

    static CellView integer(std::int64_t v) { return {Kind::Integer, v, 0, {}}; }
    static CellView real(double v) { return {Kind::Float, 0, v, {}}; }
    static CellView text(std::string_view v) { return {Kind::Text, 0, 0, v}; }
    static CellView blob(std::string_view v) { return {Kind::Blob, 0, 0, v}; }
};

// A compiled statement. Parameters are numbered from 1; columns from 0.
class Statement {
public:
    virtual ~Statement() = default;

    virtual void bind(int index, const Value& value) = 0;
    virtual void bind(std::string_view name, const Value& value) = 0; // ":x" style; an unknown name is an error
    virtual int parameterCount() const = 0;
    virtual std::string parameterName(int index) const = 0; // with its leading ':' ; empty when positional

    // Runs to the next row; false when done. Errors raise DbError.
    virtual bool step() = 0;
    virtual void reset() = 0;

    // Whether running it leaves the database's contents as they are, as the database itself
    // judges the statement (queries do; inserts, updates, deletes and definitions do not).
    virtual bool readOnly() const = 0;

    virtual int columnCount() const = 0;
    // Metadata from the schema only; ResultSet adds the fallbacks for untyped columns.
    virtual ColumnInfo column(int index) const = 0;
    virtual Value value(int index) const = 0;
    virtual CellView cell(int index) const = 0;

    virtual const std::string& sql() const = 0;
};

// The body of a scalar SQL function implemented in C++. It gets the connection it runs on
// (so it may read tables) and its arguments; it throws DbError (or any std::exception) to fail
// the statement with that message.
using ScalarBody = std::function<Value(Connection& connection, std::span<const Value> arguments)>;

struct ScalarFunction {
    std::string name; // as called in SQL; calls match it without regard to case
    int argumentCount = -1; // -1 = any number
    bool deterministic = true;
    ScalarBody body;
};

// Native statements that keep the database's own record of the views made through the executor,
// with their T-SQL as written: the backend keeps only the translated text, while catalogue queries
// must answer the original. They run in the view statement's transaction. Empty: not recorded.
struct ViewCatalogue {
    std::string record; // after CREATE or ALTER VIEW, binding :name and :source; replaces a row of that name
    std::string remove; // after DROP VIEW, binding :name
};

// Where and how to open a database. The same settings (with their functions) are used for every
// connection a pool creates, so functions exist on every connection.
struct ConnectionSettings {
    std::string type = "SQLite"; // "SQLite"; other backends are added beside it
    std::string path; // SQLite: database file (":memory:" for tests)
    int busyTimeoutMs = 10000; // how long a locked database is waited for
    bool createIfMissing = true;
    std::vector<ScalarFunction> functions; // installed on each connection after the T-SQL built-ins
    ViewCatalogue viewCatalogue;
};

enum class Dialect { SQLite, PostgreSQL };

// The system's text order: texts compare by their GBK bytes (the common Chinese characters by
// pinyin), ASCII letters without regard to case - the order the client dataset sorts in. Every
// SQLite connection installs it under this name; the schema's text columns and the texts the
// translator joins are declared with it. Another backend supplies its own and answers its name
// from Connection::textCollation().
inline constexpr char kSqliteTextCollation[] = "GBKNOCASE";

// One database connection. It is used by one thread at a time: a call from a second thread while
// another is inside a call fails with DbError::Kind::Usage instead of corrupting state.
class Connection {
public:
    virtual ~Connection() = default;

    virtual Dialect dialect() const = 0;
    virtual const ConnectionSettings& settings() const = 0;
    // Name of the collation that orders texts as the system does, installed on this connection.
    virtual std::string textCollation() const = 0;

    virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
    // What prepare(sql)->readOnly() answers. A text the connection keeps prepared is answered from
    // what it keeps, without a look at the schema: whether a statement writes is a matter of its
    // kind, not of the tables it names.
    virtual bool readOnly(std::string_view sql) = 0;
    // Runs statements without results (several, separated by ';', are allowed).
    virtual void execute(std::string_view sql) = 0;

    virtual void registerFunction(const ScalarFunction& function) = 0;

    // Transactions nest: the outermost begins/commits, inner ones are savepoints.
    virtual void begin(bool forWriting) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    virtual std::int64_t lastInsertId() const = 0;
    virtual std::int64_t changes() const = 0;

    // A consistent copy of the whole database into a new file, taken while others keep working.
    virtual void backupTo(const std::string& path) = 0;

    // While on, every statement that would change the database fails instead.
    virtual void setQueryOnly(bool on) = 0;
    // Gives back the memory the connection keeps for pages it read, after a large read: a pool of
    // connections would otherwise each keep a full cache.
    virtual void releaseMemory() = 0;

    // Asked every few thousand steps of a running statement while set: a text answered stops the
    // statement, which fails with DbError Kind::Stopped carrying that text. Empty: never stopped.
    using Interrupt = std::function<const char*()>;
    virtual void setInterrupt(Interrupt check) = 0;
};

// RAII transaction: rolls back unless committed.
class Transaction {
public:
    Transaction(Connection& connection, bool forWriting);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

// Opens a connection of the kind named in settings.type (matched without regard to case).
std::unique_ptr<Connection> openConnection(const ConnectionSettings& settings);

} // namespace tarvix::db
