/*
 * Builds the SQL for reading one page of a query and for counting its rows, and judges from a
 * query's tokens whether simpler forms apply. Order texts are checked character by character
 * before they enter a statement, and a bad one raises ServerError. The judging functions work on
 * the lexer's tokens and answer false or "" whenever the text is not of a form they know, so a
 * doubtful query gets the general treatment. There is no shared state; each result depends on the
 * arguments alone.
 */
#include "server/core/paging.h"

#include "platform/db/dberror.h"
#include "platform/db/tsqllexer.h"
#include "platform/text/textcompare.h"
#include "server/core/servererror.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tarvix::server {

namespace {

// Bytes from 0x80 up count as letters, so column names in UTF-8, such as Chinese ones, pass
// without being decoded.
bool identStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#' || c >= 0x80;
}

bool identPart(unsigned char c)
{
    return identStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// The blanks of SQL, not the platform's Trim: a client's order text goes into a statement, and any
// other control character is no blank to the database, so it stays in and the text is refused.
bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Words that would turn a sort expression into a statement of its own.
bool isStatementWord(std::string_view word)
{
    static constexpr std::array<std::string_view, 20> words {
        "SELECT",
        "FROM",
        "WHERE",
        "UNION",
        "INTO",
        "EXEC",
        "EXECUTE",
        "INSERT",
        "UPDATE",
        "DELETE",
        "DROP",
        "ALTER",
        "CREATE",
        "TRUNCATE",
        "DECLARE",
        "ATTACH",
        "DETACH",
        "PRAGMA",
        "GRANT",
        "SHUTDOWN",
    };
    // The whole word is compared, so a column called FromDate or Created is no match.
    for (std::string_view w : words)
        if (text::sameText(w, word))
            return true;
    return false;
}

[[noreturn]] void refuseOrderField(std::string_view orderField)
{
    throw ServerError("排序字段无效：" + std::string(orderField));
}

} // namespace

// Walks the text once and accepts only names, whole numbers, brackets, dots, commas and blanks.
// Quotes, semicolons, operators and the minus sign reach the last branch and are refused, so
// neither a string nor a "--" comment can begin. "Len(Name), [Create Date] DESC" passes, while
// "Name; x" fails at the semicolon. The text comes back trimmed but otherwise as given.
std::string ValidateOrderField(std::string_view orderField)
{
    const std::string_view field = trimmed(orderField);
    if (field.empty())
        refuseOrderField(orderField);
    int depth = 0;
    std::size_t i = 0;
    while (i < field.size()) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (isBlank(c) || c == '.' || c == ',') {
            ++i;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            // Checked at each step and not just at the end, since ")(" also adds up to zero.
            if (--depth < 0)
                refuseOrderField(orderField);
            ++i;
        } else if (c == '[') {
            // A bracketed name: letters, digits and blanks only.
            const std::size_t end = field.find(']', i + 1);
            // Refuses a bracket that is never closed and the empty name "[]".
            if (end == std::string_view::npos || end == i + 1)
                refuseOrderField(orderField);
            for (std::size_t k = i + 1; k < end; ++k) {
                const unsigned char b = static_cast<unsigned char>(field[k]);
                if (!identPart(b) && b != ' ')
                    refuseOrderField(orderField);
            }
            // The statement words are not looked for inside brackets, where they can only be part
            // of a name: "[From]" is accepted.
            i = end + 1;
        } else if (c >= '0' && c <= '9') {
            while (i < field.size() && field[i] >= '0' && field[i] <= '9')
                ++i;
            // A number must not run into a name, so "1a" is refused; "a1" never gets here because
            // the name branch takes it whole.
            if (i < field.size() && identPart(static_cast<unsigned char>(field[i])))
                refuseOrderField(orderField);
        } else if (identStart(c)) {
            const std::size_t start = i;
            while (i < field.size() && identPart(static_cast<unsigned char>(field[i])))
                ++i;
            if (isStatementWord(field.substr(start, i - start)))
                refuseOrderField(orderField);
        } else {
            refuseOrderField(orderField);
        }
    }
    if (depth != 0)
        refuseOrderField(orderField);
    return std::string(field);
}

// The result starts with a blank so that it can be appended straight to the order field. An empty
// type gives "", which leaves the direction to the field text or the database.
std::string ValidateOrderType(std::string_view orderType)
{
    const std::string_view type = trimmed(orderType);
    if (type.empty())
        return {};
    if (text::sameText(type, "ASC"))
        return " ASC";
    if (text::sameText(type, "DESC"))
        return " DESC";
    throw ServerError("排序方式无效：" + std::string(orderType));
}

namespace {

// The direction the last term of an order runs in, for a tie-breaker that keeps an index usable.
std::string_view lastDirection(std::string_view order)
{
    // Example: "a, b DESC" leaves "b DESC" and gives " DESC". A comma inside a call does no harm,
    // as "f(a, b) DESC" leaves "b) DESC", whose last word is the same.
    const std::size_t comma = order.rfind(',');
    std::string_view last = trimmed(comma == std::string_view::npos ? order : order.substr(comma + 1));
    const std::size_t blank = last.find_last_of(" \t\r\n");
    if (blank != std::string_view::npos && text::sameText(last.substr(blank + 1), "DESC"))
        return " DESC";
    return "";
}

} // namespace

// Only the range and the order are checked here; the source and the condition go in as they are.
// With the source "SELECT * FROM T", order Name, type desc, tie-breaker Id, start 40 and count 20,
// the statement ends in ORDER BY Name DESC, "Id" DESC LIMIT 20 OFFSET 40.
std::string PageStatement(std::string_view source, std::string_view condition, std::string_view orderField,
    std::string_view orderType, std::int64_t startId, std::int64_t recordCount, std::string_view tieBreaker)
{
    if (startId < 0 || recordCount < 0)
        throw ServerError("分页范围无效：起始 " + std::to_string(startId) + "，行数 " + std::to_string(recordCount));
    std::string order = ValidateOrderField(orderField) + ValidateOrderType(orderType);
    // Without a tie-breaker, rows with equal order values may change places between two page
    // queries, so that a row shows up twice or not at all. It is left out when it is itself the
    // order field.
    if (!tieBreaker.empty() && !text::sameText(trimmed(orderField), tieBreaker))
        order += ", " + db::doubleQuoted(tieBreaker) + std::string(lastDirection(order));
    std::string page = "SELECT a.* FROM (" + std::string(source) + ") a";
    if (!trimmed(condition).empty())
        page += " WHERE " + std::string(condition);
    page += " ORDER BY " + order + " LIMIT " + std::to_string(recordCount) + " OFFSET " + std::to_string(startId);
    return page;
}

// Follows the tokens outside brackets and counts the names between FROM and the next clause. A
// derived table in place of the table is judged by calling this function on its inner text.
bool ReadsOneTable(std::string_view source)
{
    std::vector<db::Token> t;
    try {
        t = db::lexTsql(source);
    } catch (const db::DbError&) {
        return false;
    }
    int depth = 0;
    int selects = 0;
    bool inFrom = false;
    int names = 0;
    std::string_view derived; // a derived table read instead of a table
    for (std::size_t i = 0; i < t.size(); ++i) {
        const db::Token& token = t[i];
        if (token.isSymbol("(")) {
            if (depth == 0 && inFrom) {
                // A bracket after a name, or a second derived table, is not a form known here.
                if (names != 0 || !derived.empty())
                    return false;
                const std::size_t open = i;
                // Runs to the matching bracket and leaves i on it, so the outer loop goes on
                // behind the derived table.
                for (int inner = 0; i < t.size(); ++i) {
                    inner += t[i].isSymbol("(") ? 1 : t[i].isSymbol(")") ? -1 : 0;
                    if (inner == 0)
                        break;
                }
                if (i == t.size())
                    return false;
                derived = source.substr(t[open].end, t[i].offset - t[open].end);
                continue;
            }
            // Brackets elsewhere, such as calls or subqueries in the select list, are only
            // counted, and their contents are skipped.
            ++depth;
            continue;
        }
        if (token.isSymbol(")")) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        if (token.is("select") && ++selects > 1)
            return false;
        for (const char* word : {"union", "except", "intersect", "join", "group", "with", "values"})
            if (token.is(word))
                return false;
        if (token.is("from")) {
            inFrom = true;
            continue;
        }
        if (!inFrom)
            continue;
        if (token.is("where") || token.is("order") || token.is("limit") || token.kind == db::Token::Kind::End)
            break;
        // A comma after FROM brings in another table.
        if (token.isSymbol(","))
            return false;
        if (token.kind == db::Token::Kind::Word || token.kind == db::Token::Kind::QuotedName)
            ++names;
    }
    if (selects != 1)
        return false;
    // A derived table and at most "AS" and an alias; or the table ("schema.table"), "AS", alias.
    if (!derived.empty())
        return names <= 2 && ReadsOneTable(derived);
    // "FROM dbo.T AS x" gives the most names allowed: dbo, T, AS and x make 4, as the dot is a
    // symbol and not counted.
    return names >= 1 && names <= 4;
}

// Wraps the source and applies the condition just as the page statement does, so the count covers
// the same rows that the pages divide up.
std::string CountStatement(std::string_view source, std::string_view condition)
{
    std::string sql = "SELECT COUNT(*) FROM (" + std::string(source) + ") a";
    if (!trimmed(condition).empty())
        sql += " WHERE " + std::string(condition);
    return sql;
}

namespace {

// The tokens of a text with nothing between them but blanks: no comments, and no character that
// one reader takes for a blank and another does not. Nothing when the text does not lex.
std::optional<std::vector<db::Token>> plainTokens(std::string_view text)
{
    std::vector<db::Token> tokens;
    try {
        tokens = db::lexTsql(text);
    } catch (const db::DbError&) {
        return std::nullopt;
    }
    for (const db::Token& token : tokens)
        if (!std::all_of(
                token.lead.begin(), token.lead.end(), [](char c) { return isBlank(static_cast<unsigned char>(c)); }))
            return std::nullopt;
    return tokens;
}

bool isOne(const db::Token& token)
{
    // Compared as text, so other spellings of the number, such as 1.0, do not count.
    return token.kind == db::Token::Kind::Number && token.text == "1";
}

bool isName(const db::Token& token)
{
    return token.kind == db::Token::Kind::Word || token.kind == db::Token::Kind::QuotedName;
}

} // namespace

// Recognizes a blank condition or terms "1=1" joined by AND, with brackets anywhere around them.
// False means only that the condition was not recognized, not that it excludes rows. In "(1=1) AND
// 1=1" the depth goes to 1 and back to 0, AND asks for another term, and the end is reached with
// none wanted.
bool ConditionAlwaysTrue(std::string_view condition)
{
    const auto tokens = plainTokens(condition);
    if (!tokens)
        return false;
    const std::vector<db::Token>& t = *tokens;
    if (t.size() == 1)
        return true; // blank
    // Read without recursion, so no depth of brackets costs the stack: a term is wanted after the
    // start, "(" and AND; after a term come ")", AND or the end.
    bool wantTerm = true;
    int depth = 0;
    for (std::size_t i = 0; i < t.size();) {
        if (wantTerm) {
            if (t[i].isSymbol("(")) {
                ++depth;
                ++i;
            } else if (i + 2 < t.size() && isOne(t[i]) && t[i + 1].isSymbol("=") && isOne(t[i + 2])) {
                wantTerm = false;
                i += 3;
            } else {
                return false;
            }
        } else if (t[i].isSymbol(")") && depth > 0) {
            --depth;
            ++i;
        } else if (t[i].is("and")) {
            wantTerm = true;
            ++i;
        } else {
            // OR, a stray ")" or any other token is refused here; only the end of the text with
            // all brackets closed is a success.
            return t[i].kind == db::Token::Kind::End && depth == 0;
        }
    }
    return false;
}

// Gives the table name exactly as written, including schema and quoting, when the source is
// nothing but "SELECT * FROM" and that name: "SELECT * FROM dbo.T" gives "dbo.T".
std::string WholeTable(std::string_view source)
{
    const auto tokens = plainTokens(source);
    if (!tokens)
        return {};
    const std::vector<db::Token>& t = *tokens;
    if (t.size() < 5 || !t[0].is("select") || !t[1].isSymbol("*") || !t[2].is("from"))
        return {};
    std::size_t i = 3;
    while (true) {
        if (!isName(t[i]))
            return {};
        // Looking one token ahead stays in range because the last token is the End token, and
        // neither a name nor a dot can be that one.
        if (!t[i + 1].isSymbol("."))
            break;
        i += 2;
    }
    // An alias, a WHERE or anything else after the name means it is not the plain whole table.
    if (t[i + 1].kind != db::Token::Kind::End)
        return {};
    return std::string(source.substr(t[3].offset, t[i].end - t[3].offset));
}

// Counts the table directly, without the wrapping subquery, when the condition drops no row and
// the source is one whole table. An empty answer says that this short form does not apply.
std::string WholeTableCount(std::string_view named, std::string_view condition)
{
    if (!ConditionAlwaysTrue(condition))
        return {};
    const std::string table = WholeTable(named);
    return table.empty() ? std::string() : "SELECT COUNT(*) FROM " + table;
}

} // namespace tarvix::server
