#pragma once

#include "database/connectionpool.h"
#include "platform/db/executor.h"
#include "platform/db/procedure.h"
#include "platform/db/translationcache.h"
#include "platform/remote/dataset.h"
#include "server/core/namedsql.h"
#include "server/core/onlineusers.h"
#include "server/core/sqlmacro.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix::server {

// The server's data module: the connection pool, the statement runners every remote function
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

    // Opens a client statement (T-SQL, double quotes removed outside literals) on the lent
    // connection. A failure is logged with the database's message and gives nothing, as the
    // client expects Null for a statement that cannot be opened.
    std::optional<db::ResultSet> OpenAdoQuery(db::Connection& connection, std::string_view statement);

    // Lend, open, return; passes the write gate when the statement writes. Nothing on failure.
    std::optional<db::ResultSet> OpenQuery(std::string_view statement);
    // OpenQuery converted to the remote dataset.
    std::optional<remote::DataSet> QueryToRtcDataSet(std::string_view statement);

    // Runs a T-SQL text as it stands; the database error is logged and raised as DbError.
    bool ExecSQL(std::string_view statement, const db::NamedValues& parameters = {});
    // The same, answering the rows the last statement changed.
    std::int64_t ExecRows(std::string_view statement, const db::NamedValues& parameters = {});

    // The rows of a T-SQL query; the database error is logged and raised as DbError.
    db::ResultSet QueryRows(std::string_view statement);

    // The client statement as one query in the backend's dialect, double quotes removed, for the
    // server's own paging and counting statements to wrap. Raises DbError for anything else.
    std::string NativeSource(std::string_view statement);
    // Opens a statement already in the backend's dialect; failures are logged and give nothing.
    std::optional<db::ResultSet> OpenNative(std::string_view sql);

    std::string GetMacroSQL(const MacroValues& values) { return server::GetMacroSQL(namedSql_, values); }
    bool ExpandSQLMacro(std::string& statement) { return server::ExpandSQLMacro(namedSql_, statement); }

    // The rows of a T-SQL query run on a connection that refuses every change, so a page open to
    // browsers cannot alter data. The database error is raised as DbError.
    db::ResultSet QueryReadOnly(std::string_view statement);

    // Whether the translated text changes data or calls a procedure.
    bool MayWrite(std::string_view statement);

private:
    db::Executor executor(db::Connection& connection);

    database::TDemoConnectionPool pool_;
    db::TranslationCache translations_;
    const db::ProcedureRegistry* procedures_;
    NamedSqlCache namedSql_;
    OnlineUserList onlineUsers_;
    std::mutex writeGate_;
    mutable std::mutex logMutex_;
    LogSink log_;
};

} // namespace tarvix::server
