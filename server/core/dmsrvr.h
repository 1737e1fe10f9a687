#pragma once

#include "database/connectionpool.h"
#include "platform/db/executor.h"
#include "platform/db/procedure.h"
#include "platform/db/translationcache.h"
#include "platform/remote/dataset.h"
#include "server/core/namedsql.h"
#include "server/core/onlineusers.h"
#include "server/core/sqlmacro.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::server {

// What a read-only run answers for a text the database judges may change data.
inline constexpr char kMayWriteRefusal[] = "语句可能修改数据，不能作为只读查询执行";

// How a statement runs. Every runner of the data module takes these, so what differs between the
// remote functions is said where they call it.
struct RunOptions {
    // A client's text: double quotes are removed outside literals before it is translated.
    bool clientText = false;
    // Already in the backend's dialect (the server's own paging and counting): not translated.
    bool native = false;
    // A failure is logged with the database's message and gives nothing, as the client expects
    // Null for a query that cannot be opened; otherwise it is logged and raised as DbError.
    bool nothingOnFailure = false;
    // A text that may write, as the database judges its statements, waits for the write gate
    // (Gated), runs on a connection that refuses every change (Refused, for the browsers'
    // query page), or is refused unrun with a ServerError saying so (ReadOnly, for a client that
    // asks for a query that only reads: refused when a statement compiles and the database says it
    // may write; what passes runs on a connection refusing changes too, so a statement that does
    // not compile fails there as any read does).
    enum class Writes { Gated, Refused, ReadOnly } writes = Writes::Gated;
    db::NamedValues parameters = {};
    // QueryToRemote: the rows also carry their number, from this + 1 on, in the last column
    // "Row_numberID", as the rows of a list page do.
    std::optional<std::int64_t> numberAfter = {};
};

// While alive, the statements on a lent connection stop once the call has run for its time limit,
// or as soon as its caller has closed the connection, and fail with a text saying so.
class StatementLimit {
public:
    StatementLimit(db::Connection& connection, std::chrono::milliseconds limit);
    ~StatementLimit();
    StatementLimit(const StatementLimit&) = delete;
    StatementLimit& operator=(const StatementLimit&) = delete;

private:
    db::Connection& connection_;
};

// The server's data module: the connection pool, the one statement runner every remote function
// goes through, the named statements and the users seen. Safe from any thread: reads run in
// parallel, anything that may write passes the write gate one at a time.
class TdmSrvr {
public:
    using LogSink = std::function<void(const std::string&)>;

    // procedures: the database procedures "Exec" calls reach (none when null); must outlive this.
    TdmSrvr(std::filesystem::path programFolder, db::ConnectionSettings settings,
        const db::ProcedureRegistry* procedures = nullptr);

    database::TDemoConnectionPool& pool() { return pool_; }
    NamedSqlCache& namedSql() { return namedSql_; }
    OnlineUserList& onlineUsers() { return onlineUsers_; }
    const std::filesystem::path& programFolder() const { return namedSql_.programFolder(); }

    // Where the server's log lines go (standard error by default); each line is handed over
    // with the time in front.
    void setLogSink(LogSink sink);
    void log(const std::string& line) const;
    // One line for a statement that failed: the database's message and the statement, once.
    void logFailure(std::string_view message, std::string_view statement) const;

    // Held by every call that may write, so writes reach the database one at a time.
    std::unique_lock<std::mutex> LockWrites() { return std::unique_lock(writeGate_); }

    // How long the statements of one call may run (Setup.ini [CONN] SQLTIMEOUT); zero or less:
    // no limit. Stopping them also ends their hold on the write gate.
    void setStatementTimeLimit(std::chrono::milliseconds limit) { statementLimit_ = limit; }
    std::chrono::milliseconds statementTimeLimit() const { return statementLimit_.load(); }
    StatementLimit LimitStatements(db::Connection& connection) { return {connection, statementLimit_.load()}; }

    // The rows of a query (the last result set of a batch). A text without rows is a failure
    // ("语句没有返回数据集").
    std::optional<db::ResultSet> Query(std::string_view statement, const RunOptions& options = {});
    // The same rows as the remote dataset of the caller's encoding. A plain query is written into
    // the encoding as it is read, without copies of its cells; the bytes are those the dataset
    // ToRemoteDataSet makes would be encoded to.
    std::optional<remote::Value> QueryToRemote(
        std::string_view statement, remote::Encoding encoding, const RunOptions& options = {});
    // A text that changes data, behind the write gate unless it only reads; the rows the last
    // statement changed.
    std::optional<std::int64_t> Execute(std::string_view statement, const RunOptions& options = {});

    // The client statement as one query in the backend's dialect, double quotes removed, for the
    // server's own paging and counting statements to wrap. Raises DbError for anything else.
    std::string NativeSource(std::string_view statement);
    // The result columns of a statement in the backend's dialect, without running it.
    std::vector<db::ColumnInfo> Describe(std::string_view nativeSql);

    std::string GetMacroSQL(const MacroValues& values) { return server::GetMacroSQL(namedSql_, values); }
    bool ExpandSQLMacro(std::string& statement) { return server::ExpandSQLMacro(namedSql_, statement); }

    db::TranslationCache& translations() { return translations_; }

private:
    // The one runner: text as the options say, a lent connection, the gate, failures logged and
    // raised or swallowed. body(connection, text) does the work; a query's text must give rows.
    template <class Result, class Body>
    std::optional<Result> Run(std::string_view statement, const RunOptions& options, bool query, Body body);
    // QueryToRemote's work on the lent connection.
    remote::Value RowsToRemote(db::Connection& connection, const std::string& text,
        const db::BoundTranslation& translated, remote::Encoding encoding, const RunOptions& options);
    db::Executor executor(db::Connection& connection);

    database::TDemoConnectionPool pool_;
    db::TranslationCache& translations_;
    const db::ProcedureRegistry* procedures_;
    NamedSqlCache namedSql_;
    OnlineUserList onlineUsers_;
    std::mutex writeGate_;
    std::atomic<std::chrono::milliseconds> statementLimit_ {std::chrono::seconds(60)};
    mutable std::mutex logMutex_;
    LogSink log_;
};

} // namespace tarvix::server
