#include "server/core/namedsql.h"

#include "platform/text/encoding.h"
#include "platform/text/pathresolver.h"
#include "platform/text/stringlist.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "server/core/servererror.h"

#include <mutex>
#include <system_error>

namespace tarvix::server {

namespace fs = std::filesystem;

namespace {

// The name becomes a file name: anything that could point elsewhere is refused.
void checkFunctionName(std::string_view name)
{
    if (!name.empty() && !text::isPlainFileName(name))
        throw ServerError("功能名称无效：" + std::string(name));
}

} // namespace

NamedSqlCache::NamedSqlCache(fs::path programFolder)
    : programFolder_(std::move(programFolder))
{ }

std::string NamedSqlCache::joinStatementLines(std::string_view fileText)
{
    text::StringList lines;
    lines.setText(fileText);
    std::string statement;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const std::string_view line = text::trimmed(lines[i]);
        if (line.empty() || line.starts_with("--"))
            continue;
        statement.append(line);
        statement.push_back(' ');
    }
    return statement;
}

std::string NamedSqlCache::GetGlobalSQL(std::string_view functionName, std::string_view tableName)
{
    std::uint64_t generation;
    {
        std::shared_lock lock(mutex_);
        if (auto it = statements_.find(functionName); it != statements_.end())
            return it->second;
        generation = generation_;
    }

    checkFunctionName(functionName);
    fs::path file;
    try {
        file = text::PathResolver(programFolder_).resolve("SQL/" + std::string(functionName) + ".sql");
    } catch (const text::PathError& e) {
        throw ServerError(e.what());
    }
    std::error_code ec;
    if (functionName.empty() || !fs::is_regular_file(file, ec))
        return tableName.empty() ? std::string() : "SELECT * FROM " + std::string(tableName);

    std::string statement;
    try {
        statement = joinStatementLines(text::readGb18030File(file).text);
    } catch (const text::TextFileError& e) {
        throw ServerError(e.what());
    }

    std::unique_lock lock(mutex_);
    if (generation == generation_)
        statements_.try_emplace(std::string(functionName), statement);
    return statement;
}

void NamedSqlCache::ClearMem()
{
    std::unique_lock lock(mutex_);
    statements_.clear();
    ++generation_;
}

std::size_t NamedSqlCache::size() const
{
    std::shared_lock lock(mutex_);
    return statements_.size();
}

} // namespace tarvix::server
