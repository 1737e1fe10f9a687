#include "server/core/dmsrvr.h"

#include "platform/db/dberror.h"
#include "platform/db/tsqltranslator.h"
#include "platform/text/datetime.h"
#include "server/core/remotedataset.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace tarvix::server {

namespace {

// The database's own functions must be known to the translator, or calls to them are refused.
db::TranslatorOptions translatorOptions(const db::ConnectionSettings& settings)
{
    db::TranslatorOptions options;
    for (const db::ScalarFunction& f : settings.functions) {
        std::string name = f.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        options.extraFunctions.insert(std::move(name));
    }
    return options;
}

} // namespace

TdmSrvr::TdmSrvr(std::filesystem::path programFolder, db::ConnectionSettings settings,
                 const db::ProcedureRegistry* procedures)
    : pool_(settings)
    , translations_(2048, translatorOptions(settings))
    , procedures_(procedures)
    , namedSql_(std::move(programFolder))
{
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

bool TdmSrvr::MayWrite(std::string_view statement)
{
    try {
        const auto translation = translations_.translate(statement);
        return std::any_of(translation->statements.begin(), translation->statements.end(),
                           [](const db::TranslatedStatement& s) { return s.isProcedure() || !s.returnsRows(); });
    } catch (const std::exception&) {
        return false; // it will not run either
    }
}

std::optional<db::ResultSet> TdmSrvr::OpenAdoQuery(db::Connection& connection, std::string_view statement)
{
    const std::string text = db::stripDoubleQuotes(statement);
    try {
        auto result = executor(connection).query(text);
        if (!result)
            logFailure("语句没有返回数据集", text);
        return result;
    } catch (const std::exception& e) {
        logFailure(e.what(), text);
        return std::nullopt;
    }
}

std::optional<db::ResultSet> TdmSrvr::OpenQuery(std::string_view statement)
{
    const std::string text = db::stripDoubleQuotes(statement);
    std::unique_lock<std::mutex> gate;
    if (MayWrite(text))
        gate = LockWrites();
    auto loan = pool_.LockConnection();
    return OpenAdoQuery(*loan, text);
}

std::optional<remote::DataSet> TdmSrvr::QueryToRtcDataSet(std::string_view statement)
{
    const auto result = OpenQuery(statement);
    if (!result)
        return std::nullopt;
    return ToRemoteDataSet(*result);
}

bool TdmSrvr::ExecSQL(std::string_view statement, const db::NamedValues& parameters)
{
    ExecRows(statement, parameters);
    return true;
}

std::int64_t TdmSrvr::ExecRows(std::string_view statement, const db::NamedValues& parameters)
{
    auto gate = LockWrites();
    auto loan = pool_.LockConnection();
    try {
        return executor(*loan).execute(statement, parameters);
    } catch (const std::exception& e) {
        logFailure(e.what(), statement);
        throw;
    }
}

db::ResultSet TdmSrvr::QueryRows(std::string_view statement)
{
    std::unique_lock<std::mutex> gate;
    if (MayWrite(statement))
        gate = LockWrites();
    auto loan = pool_.LockConnection();
    std::optional<db::ResultSet> result;
    try {
        result = executor(*loan).query(statement);
    } catch (const std::exception& e) {
        logFailure(e.what(), statement);
        throw;
    }
    if (!result) {
        logFailure("语句没有返回数据集", statement);
        throw db::DbError(db::DbError::Kind::Usage, "语句没有返回数据集", std::string(statement));
    }
    return std::move(*result);
}

db::ResultSet TdmSrvr::QueryReadOnly(std::string_view statement)
{
    auto loan = pool_.LockConnection();
    struct QueryOnly {
        db::Connection& connection;
        explicit QueryOnly(db::Connection& c) : connection(c) { connection.setQueryOnly(true); }
        ~QueryOnly() { connection.setQueryOnly(false); }
    } guard(*loan);
    auto result = executor(*loan).query(statement);
    if (!result)
        throw db::DbError(db::DbError::Kind::Usage, "语句没有返回数据集：" + std::string(statement));
    return std::move(*result);
}

std::string TdmSrvr::NativeSource(std::string_view statement)
{
    const auto translation = translations_.translate(db::stripDoubleQuotes(statement));
    const auto& statements = translation->statements;
    if (statements.size() != 1 || statements[0].isProcedure() || !statements[0].returnsRows())
        throw db::DbError(db::DbError::Kind::Usage, "分页只能用于单个查询语句：" + std::string(statement));
    return statements[0].sql;
}

std::optional<db::ResultSet> TdmSrvr::OpenNative(std::string_view sql)
{
    auto loan = pool_.LockConnection();
    try {
        auto st = loan->prepare(sql);
        return db::readResult(*st, db::sourceColumnProbe(*loan, sql));
    } catch (const std::exception& e) {
        logFailure(e.what(), sql);
        return std::nullopt;
    }
}

} // namespace tarvix::server
