/*
 * Finds the SQL statement belonging to a function name and falls back to a plain SELECT on a table
 * when there is no file. A request tries the kept statements first, then the remembered absences,
 * and only then the disk. Absences hold only while the times of two folders stay the same, so the
 * usual miss costs two time checks instead of a file search. Disk work is done without the lock,
 * and a generation number keeps results out of the cache when it was cleared meanwhile.
 */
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

// Comment lines have to go because the result is a single line, where a "--" would swallow
// everything after it. Example: the lines "SELECT a", "  -- note" and "FROM t" give "SELECT a FROM
// t " with the closing blank.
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

NamedSqlCache::Folders NamedSqlCache::folders(const Folders* known) const
{
    Folders f;
    std::error_code ec;
    f.program = fs::last_write_time(programFolder_, ec);
    // The path is found again only when the program folder's time changed, as a folder made or
    // renamed there could change the answer.
    f.sqlPath
        = known && known->program == f.program ? known->sqlPath : text::PathResolver(programFolder_).resolve("SQL");
    f.sql = fs::last_write_time(f.sqlPath, ec);
    // A missing SQL folder gets one fixed time, so two looks at it compare equal.
    if (ec)
        f.sql = {};
    return f;
}

std::string NamedSqlCache::GetGlobalSQL(std::string_view functionName, std::string_view tableName)
{
    const auto withoutFile
        = [&] { return tableName.empty() ? std::string() : "SELECT * FROM " + std::string(tableName); };
    std::uint64_t generation;
    std::optional<Folders> seen;
    {
        std::shared_lock lock(mutex_);
        if (auto it = statements_.find(functionName); it != statements_.end())
            return it->second;
        generation = generation_;
        // Copied under the lock, so the folder times can be compared after it is released.
        if (absentSeen_ && absent_.count(functionName))
            seen = absentSeen_;
    }

    checkFunctionName(functionName);
    if (functionName.empty())
        return withoutFile();
    // Taken before looking, so a file added meanwhile changes the folder after this.
    const Folders before = folders(seen ? &*seen : nullptr);
    // Neither folder changed since the name was found to have no file, so the search is skipped.
    if (seen && before == *seen)
        return withoutFile();
    fs::path file;
    try {
        file = text::PathResolver(programFolder_).resolve("SQL/" + std::string(functionName) + ".sql");
    } catch (const text::PathError& e) {
        throw ServerError(e.what());
    }
    std::error_code ec;
    // With the error code given, a failed check does not throw but counts as no file.
    if (!fs::is_regular_file(file, ec)) {
        // Only folder times well past tell every later change apart from the one they show.
        const auto settled = fs::file_time_type::clock::now() - std::chrono::seconds(2);
        if (before.program < settled && before.sql < settled) {
            std::unique_lock lock(mutex_);
            if (generation == generation_) {
                // One pair of folder times vouches for the whole set. When it differs, the names
                // noted earlier may have files by now and are dropped before this one is added.
                if (absentSeen_ != before) {
                    absent_.clear();
                    absentSeen_ = before;
                }
                absent_.emplace(functionName);
            }
        }
        return withoutFile();
    }

    std::string statement;
    try {
        statement = joinStatementLines(text::readGb18030File(file).text);
    } catch (const text::TextFileError& e) {
        throw ServerError(e.what());
    }

    std::unique_lock lock(mutex_);
    // If another thread stored the same function first, its entry stays; this call returns its own
    // reading either way.
    if (generation == generation_)
        statements_.try_emplace(std::string(functionName), statement);
    return statement;
}

void NamedSqlCache::ClearMem()
{
    std::unique_lock lock(mutex_);
    statements_.clear();
    absent_.clear();
    absentSeen_.reset();
    // Raised under the same lock as the clearing, so a reader that noted the old number can no
    // longer store its result.
    ++generation_;
}

std::size_t NamedSqlCache::size() const
{
    std::shared_lock lock(mutex_);
    return statements_.size();
}

} // namespace tarvix::server
