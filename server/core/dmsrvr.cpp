#include "server/core/dmsrvr.h"

#include "platform/db/dberror.h"
#include "platform/db/tsqltranslator.h"
#include "platform/remote/httpconnection.h"
#include "platform/text/datetime.h"
#include "server/core/remotedataset.h"
#include "server/core/servererror.h"

#include <algorithm>
#include <iostream>

namespace tarvix::server {

TdmSrvr::TdmSrvr(
    std::filesystem::path programFolder, db::ConnectionSettings settings, const db::ProcedureRegistry* procedures)
    : pool_(settings)
    , translations_(db::TranslationCache::forFunctions(settings.functions))
    , procedures_(procedures)
    , namedSql_(std::move(programFolder))
{ }

StatementLimit::StatementLimit(db::Connection& connection, std::chrono::milliseconds limit)
    : connection_(connection)
{
    using Clock = std::chrono::steady_clock;
    // How often the caller's connection is looked at: a system call, so not at every check.
    constexpr auto kCallerCheck = std::chrono::milliseconds(20);
    const auto start = Clock::now();
    const bool limited = limit.count() > 0;
    const auto deadline = start + limit;
    const std::string overTime = "语句运行超过" + std::to_string((limit.count() + 999) / 1000) + "秒，已被终止";
    connection_.setInterrupt([=, lastLook = start, overTime = overTime,
                                 gone = std::string("调用方已断开连接，语句已被终止")]() mutable -> const char* {
        const auto now = Clock::now();
        if (limited && now >= deadline)
            return overTime.c_str();
        if (now - lastLook >= kCallerCheck) {
            lastLook = now;
            if (remote::CallerGone())
                return gone.c_str();
        }
        return nullptr;
    });
}

StatementLimit::~StatementLimit()
{
    connection_.setInterrupt({});
}

void TdmSrvr::setLogSink(LogSink sink)
{
    std::lock_guard lock(logMutex_);
    log_ = std::move(sink);
}

void TdmSrvr::log(const std::string& line) const
{
    const std::string stamped = text::formatDateTime(text::now()) + ' ' + line;
    LogSink sink;
    {
        std::lock_guard lock(logMutex_);
        sink = log_;
    }
    if (sink)
        sink(stamped);
    else
        std::cerr << stamped << std::endl;
}

void TdmSrvr::logFailure(std::string_view message, std::string_view statement) const
{
    log("语句执行失败：" + std::string(message) + "；语句：" + std::string(statement));
}

db::Executor TdmSrvr::executor(db::Connection& connection)
{
    return db::Executor(connection, translations_, procedures_);
}

template <class Result, class Body>
std::optional<Result> TdmSrvr::Run(std::string_view statement, const RunOptions& options, bool query, Body body)
{
    const std::string text = options.clientText ? db::stripDoubleQuotes(statement) : std::string(statement);
    const auto failed = [&](const std::exception& e) {
        logFailure(e.what(), text);
        return options.nothingOnFailure;
    };
    // Translated before the gate is taken, so a long text holds up no writer while it is read;
    // texts that differ only in the values they compare with share the translation.
    db::BoundTranslation translated;
    bool givesNoRows = false;
    if (!options.native) {
        try {
            translated = translations_.translateBound(text);
            const auto& statements = translated.translation->statements;
            givesNoRows = query
                && std::none_of(statements.begin(), statements.end(),
                    [](const db::TranslatedStatement& s) { return s.isProcedure() || s.returnsRows(); });
        } catch (const std::exception& e) {
            if (failed(e))
                return std::nullopt;
            throw;
        }
    }
    // A loan refused ("超出连接数量限制") is the caller's error whatever the options say.
    auto loan = pool_.LockConnection();
    // Only what may write waits for the gate, as the database judges the statements: a read holds
    // no save up however long it runs, whichever function sent it.
    db::WriteJudgement judged = db::WriteJudgement::Reads;
    if (options.writes != RunOptions::Writes::Refused)
        judged
            = translated.translation ? db::judgeWrites(*loan, *translated.translation) : db::judgeWrites(*loan, text);
    // A text the database does not compile is no write: it fails when it runs, as any read does.
    if (options.writes == RunOptions::Writes::ReadOnly && judged == db::WriteJudgement::MayWrite)
        throw ServerError(kMayWriteRefusal);
    // A query's text that can give no rows would change data and then fail: refused unrun.
    if (givesNoRows) {
        const db::DbError noRows(db::DbError::Kind::Usage, "语句没有返回数据集，没有执行", text);
        if (failed(noRows))
            return std::nullopt;
        throw noRows;
    }
    const bool mayWrite = judged != db::WriteJudgement::Reads;
    std::unique_lock<std::mutex> gate;
    if (options.writes == RunOptions::Writes::Gated && mayWrite)
        gate = LockWrites();
    // A read runs in one read transaction: the schema its statements are described by and the
    // rows they read come from one look at the database instead of one look each.
    std::optional<db::Transaction> read;
    if (!gate && !loan->inTransaction())
        read.emplace(*loan, false);
    const StatementLimit limit = LimitStatements(*loan);
    struct QueryOnly {
        db::Connection* connection = nullptr;
        ~QueryOnly()
        {
            if (connection)
                connection->setQueryOnly(false);
        }
    } queryOnly;
    try {
        if (options.writes != RunOptions::Writes::Gated) {
            loan->setQueryOnly(true);
            queryOnly.connection = &*loan;
        }
        auto result = body(*loan, text, translated);
        if (read)
            read->commit();
        return result;
    } catch (const CellError&) {
        throw; // not the database's: the call fails with it
    } catch (const std::exception& e) {
        if (failed(e))
            return std::nullopt;
        throw;
    }
}

namespace {

[[noreturn]] void noRows(const std::string& text)
{
    throw db::DbError(db::DbError::Kind::Usage, "语句没有返回数据集", text);
}

// Rows of a whole dataset from which a read counts as large.
constexpr std::size_t kManyRows = 10'000;

} // namespace

std::optional<db::ResultSet> TdmSrvr::Query(std::string_view statement, const RunOptions& options)
{
    return Run<db::ResultSet>(statement, options, true,
        [&](db::Connection& connection, const std::string& text, const db::BoundTranslation& translated) {
            if (options.native) {
                auto st = connection.prepare(text);
                return db::readResult(*st, db::sourceColumnProbe(connection, text));
            }
            auto rows = executor(connection).query(translated, options.parameters);
            if (!rows)
                noRows(text);
            return std::move(*rows);
        });
}

std::optional<remote::Value> TdmSrvr::QueryToRemote(
    std::string_view statement, remote::Encoding encoding, const RunOptions& options)
{
    return Run<remote::Value>(statement, options, true,
        [&](db::Connection& connection, const std::string& text, const db::BoundTranslation& translated) {
            remote::Value rows = RowsToRemote(connection, text, translated, encoding, options);
            // The pages a large read brought in would stay with this connection, one cache per
            // connection of the pool.
            const remote::EncodedDataSet* encoded = rows.encodedDataSet();
            if (encoded ? encoded->rowBytes() >= remote::LargeReplies::kLargeReply
                        : rows.kind() == remote::Kind::DataSet && rows.asDataSet().rowCount() >= kManyRows)
                connection.releaseMemory();
            return rows;
        });
}

remote::Value TdmSrvr::RowsToRemote(db::Connection& connection, const std::string& text,
    const db::BoundTranslation& translated, remote::Encoding encoding, const RunOptions& options)
{
    const auto whole = [&](db::ResultSet rows) {
        if (options.numberAfter)
            NumberRows(rows, *options.numberAfter);
        return remote::Value(ToRemoteDataSet(rows));
    };
    if (options.native) {
        auto st = connection.prepare(text);
        if (db::typedWithoutLookingBack(*st, text, false))
            return StreamRemoteDataSet(*st, encoding, options.numberAfter);
        return whole(db::readResult(*st, db::sourceColumnProbe(connection, text)));
    }
    db::Executor run = executor(connection);
    auto query = run.prepareQuery(translated, options.parameters);
    if (query
        && db::typedWithoutLookingBack(*query->statement, query->translated->sql, !query->translated->probeSql.empty()))
        return StreamRemoteDataSet(*query->statement, encoding, options.numberAfter);
    auto rows = query ? std::optional(run.read(*query, options.parameters)) : run.query(translated, options.parameters);
    if (!rows)
        noRows(text);
    return whole(std::move(*rows));
}

std::optional<std::int64_t> TdmSrvr::Execute(std::string_view statement, const RunOptions& options)
{
    return Run<std::int64_t>(statement, options, false,
        [&](db::Connection& connection, const std::string& text, const db::BoundTranslation& translated) {
            if (options.native) {
                auto st = connection.prepare(text);
                while (st->step()) { }
                return connection.changes();
            }
            return executor(connection).execute(translated, options.parameters);
        });
}

std::string TdmSrvr::NativeSource(std::string_view statement)
{
    const auto translation = translations_.translate(db::stripDoubleQuotes(statement));
    const auto& statements = translation->statements;
    if (statements.size() != 1 || statements[0].isProcedure() || !statements[0].returnsRows())
        throw db::DbError(db::DbError::Kind::Usage, "分页只能用于单个查询语句：" + std::string(statement));
    return statements[0].sql;
}

std::vector<db::ColumnInfo> TdmSrvr::Describe(std::string_view nativeSql)
{
    auto loan = pool_.LockConnection();
    auto st = loan->prepare(nativeSql);
    std::vector<db::ColumnInfo> columns;
    for (int i = 0; i < st->columnCount(); ++i)
        columns.push_back(st->column(i));
    return columns;
}

} // namespace tarvix::server
