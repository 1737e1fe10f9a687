#pragma once

#include "platform/text/textcompare.h"
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace tarvix::server {

// Statements kept as files SQL/<function>.sql below the program folder, read once and kept
// until ClearMem. Safe to use from any number of threads.
class NamedSqlCache {
public:
    explicit NamedSqlCache(std::filesystem::path programFolder);

    const std::filesystem::path& programFolder() const { return programFolder_; }

    // The named statement of a function. Without a file: "SELECT * FROM " + table (not kept,
    // so a file added later is found), or "" without a table. Throws ServerError for a
    // function name that is not a plain file name, or a file that cannot be read.
    std::string GetGlobalSQL(std::string_view functionName, std::string_view tableName);

    void ClearMem();

    // Number of kept statements.
    std::size_t size() const;

    // File lines to one statement: trimmed, empty and "--" lines dropped, each kept line
    // followed by one blank.
    static std::string joinStatementLines(std::string_view fileText);

private:
    // The program and SQL folders' times: a file added, removed or renamed changes the SQL
    // folder's, the SQL folder made or renamed the program folder's.
    struct Folders {
        std::filesystem::file_time_type program, sql;
        std::filesystem::path sqlPath;
        bool operator==(const Folders&) const = default;
    };
    // As they are now; `known` saves finding the SQL folder again while the program folder stays.
    Folders folders(const Folders* known) const;

    std::filesystem::path programFolder_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::string, text::TextLess> statements_;
    // Functions found without a file while the folders were as absentSeen_ says, so they are not
    // looked for again until a folder changes.
    std::set<std::string, text::TextLess> absent_;
    std::optional<Folders> absentSeen_;
    // Raised by ClearMem so a file read that raced with it is not kept.
    std::uint64_t generation_ = 0;
};

} // namespace tarvix::server
