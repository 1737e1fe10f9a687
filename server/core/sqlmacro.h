#pragma once

#include <string>
#include <string_view>

namespace tarvix::server {

class NamedSqlCache;

// The six values of a macro block, in the order the client writes them.
struct MacroValues {
    std::string functionName;
    std::string tableName;
    std::string userName;
    std::string group; // the user's roles
    std::string departCode; // the user's department
    std::string controlDepart; // departments the user manages
};

// The named statement of the function with "[%UserName%]", "[%Group%]", "[%DepartCode%]" and
// "[%ControlDepart%]" (exact case) replaced by the values. Replacements are not searched again.
std::string GetMacroSQL(NamedSqlCache& cache, const MacroValues& values);

// Replaces the first "[$ ... $]" block by GetMacroSQL of its six lines (the text after the first
// '=' of lines 1 to 6, whatever their names); a block standing inside a string literal gets its
// quotes doubled. False, statement unchanged, when there is no block. Throws ServerError for a
// block of fewer than six lines.
bool ExpandSQLMacro(NamedSqlCache& cache, std::string& statement);

} // namespace tarvix::server
