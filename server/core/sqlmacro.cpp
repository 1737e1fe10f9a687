/*
 * Expands macro blocks that clients place in their SQL. ExpandSQLMacro finds a block, reads its
 * six lines into MacroValues and has GetMacroSQL fetch the named statement and fill in its
 * placeholders. The finished text then takes the block's place, with its quotes adapted to where
 * the block stood. The caller's statement is changed only in the last step, so an exception on the
 * way leaves it as it was.
 */
#include "server/core/sqlmacro.h"

#include "platform/text/stringlist.h"
#include "server/core/namedsql.h"
#include "server/core/servererror.h"

#include <algorithm>
#include <array>

namespace tarvix::server {

std::string GetMacroSQL(NamedSqlCache& cache, const MacroValues& values)
{
    const std::string named = cache.GetGlobalSQL(values.functionName, values.tableName);
    // Pointers avoid copying the values; they stay valid because values outlives this local table.
    const std::array<std::pair<std::string_view, const std::string*>, 4> placeholders {{
        {"[%UserName%]", &values.userName},
        {"[%Group%]", &values.group},
        {"[%DepartCode%]", &values.departCode},
        {"[%ControlDepart%]", &values.controlDepart},
    }};

    // One pass, so a value that happens to hold a placeholder text stays as it is.
    std::string result;
    result.reserve(named.size());
    std::size_t pos = 0;
    while (pos < named.size()) {
        const std::size_t open = named.find("[%", pos);
        if (open == std::string::npos)
            break;
        result.append(named, pos, open - pos);
        const std::string_view rest = std::string_view(named).substr(open);
        bool replaced = false;
        for (const auto& [name, value] : placeholders) {
            if (rest.starts_with(name)) {
                result.append(*value);
                pos = open + name.size();
                replaced = true;
                break;
            }
        }
        // An unknown name such as "[%Other%]" stays in the text: only its "[%" is copied here, and
        // the search resumes right behind it, so pos always advances and the loop ends.
        if (!replaced) {
            result.append("[%");
            pos = open + 2;
        }
    }
    // Adds what follows the last placeholder, or the whole statement when it holds none.
    result.append(named, pos);
    return result;
}

bool ExpandSQLMacro(NamedSqlCache& cache, std::string& statement)
{
    // One block is handled per call, so true means that one was replaced and more may follow. An
    // opening mark without its "$]" counts as no block.
    const std::size_t open = statement.find("[$");
    if (open == std::string::npos)
        return false;
    const std::size_t close = statement.find("$]", open + 2);
    if (close == std::string::npos)
        return false;

    text::StringList lines;
    // Takes the text between the marks: in "A[$b$]C" open is 1 and close is 4, which leaves one
    // character, "b".
    lines.setText(std::string_view(statement).substr(open + 2, close - open - 2));
    if (lines.count() < 6)
        throw ServerError(
            "SQL宏定义不完整：需要 FunctionName、Table、UserName、Group、DepartCode、ControlDepart 六行，只有 "
            + std::to_string(lines.count()) + " 行");

    // Lines are taken by position, so their order must match the members of MacroValues; lines
    // after the sixth are ignored.
    const MacroValues values {
        lines.valueFromIndex(0),
        lines.valueFromIndex(1),
        lines.valueFromIndex(2),
        lines.valueFromIndex(3),
        lines.valueFromIndex(4),
        lines.valueFromIndex(5),
    };
    std::string expansion = GetMacroSQL(cache, values);
    // A block inside a string literal (a key list handed to a procedure) must not end the
    // literal with the quotes of its statement.
    if (std::count(statement.begin(), statement.begin() + static_cast<std::ptrdiff_t>(open), '\'') % 2 == 1) {
        // An odd number of quotes before the block means a literal is still open; an escaped ''
        // adds two and does not upset the count. Doubling comes after the placeholders are filled,
        // so quotes from the values are covered as well: name='A' becomes name=''A''.
        std::string doubled;
        doubled.reserve(expansion.size());
        for (const char c : expansion) {
            doubled += c;
            if (c == '\'')
                doubled += c;
        }
        expansion = std::move(doubled);
    }
    // The replaced length includes both marks: with open 1 and close 4 it is 5, all of "[$b$]".
    statement.replace(open, close + 2 - open, expansion);
    return true;
}

} // namespace tarvix::server
