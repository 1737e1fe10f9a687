/*
 * Takes the literals a T-SQL text compares with out of it and leaves numbered parameters in their
 * place. parameterizeLiterals() lexes the text, gives up if a token rules it out, then walks the
 * tokens with a current clause for each depth of parentheses and notes the literals that qualify.
 * A last pass rebuilds the text around them by byte offsets. literalParameterIndex() turns the
 * same names back into numbers for binding.
 */
#include "platform/db/literalparameters.h"

#include "platform/db/tsqllexer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>

namespace tarvix::db {

namespace {

using Kind = Token::Kind;

constexpr std::string_view kPrefix = ":_";

// The clause a token stands in, per depth of parentheses.
enum class Clause { Other, SelectList, Condition, Set };

// IN and BETWEEN do not count as comparisons, so the 2 in "a between 2 and 5" stays in the text.
bool comparison(const Token& t)
{
    if (t.kind == Kind::Symbol)
        return t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "<" || t.text == ">" || t.text == "<="
            || t.text == ">=";
    return t.is("like");
}

// What may follow a literal that is its own operand: the end of the condition or of the clause.
bool endsOperand(const Token& t)
{
    if (t.kind == Kind::End)
        return true;
    if (t.kind == Kind::Symbol)
        return t.text == ")" || t.text == "," || t.text == ";";
    return isAny(t,
        {"and", "or", "then", "when", "else", "end", "where", "group", "order", "having", "union", "except",
            "intersect", "limit", "offset", "join", "inner", "left", "right", "full", "cross", "outer", "on", "from"});
}

// The flags 0 and 1 and the empty text are the code's constants rather than values that vary
// from call to call, and the database's partial indexes are chosen by them as written
// ("bShare = 1"): they stay in the text.
std::optional<Value> literalValue(const Token& t)
{
    if (t.kind == Kind::String)
        return t.name.empty() ? std::nullopt : std::optional(Value(t.name));
    if (t.kind != Kind::Number || t.text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::int64_t n = 0;
    // 9223372036854775808 is one past the range: from_chars reports an error and the number stays
    // as written.
    const auto [end, error] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), n);
    if (error != std::errc() || end != t.text.data() + t.text.size() || n == 0 || n == 1)
        return std::nullopt;
    return Value(n);
}

bool identifierCharacter(char c)
{
    // isalnum is undefined for a negative char, hence the cast; bytes from 0x80 up belong to
    // multi-byte characters and count as part of a word.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '#' || c == '$' || u >= 0x80;
}

} // namespace

std::optional<LiteralParameters> parameterizeLiterals(std::string_view tsql)
{
    const std::vector<Token> t = lexTsql(tsql);
    for (const Token& x : t) {
        if (x.kind == Kind::Parameter || x.kind == Kind::Variable)
            return std::nullopt;
        if (isAny(x, {"create", "alter", "drop", "exec", "execute", "declare", "truncate", "if", "rollup"}))
            return std::nullopt;
    }
    std::vector<Clause> clauses {Clause::Other};
    bool update = false;
    std::vector<std::size_t> taken;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const Token& x = t[k];
        if (x.isSymbol("(")) {
            // The inner level starts with the outer clause, so "where (a = 5)" is still a
            // condition. In "where x in (select y from t where z = 7) and w = 8" the inner select
            // changes its own entry, and the closing parenthesis brings the condition back for the
            // 8.
            clauses.push_back(clauses.back());
            continue;
        }
        if (x.isSymbol(")")) {
            // The bottom entry stays even with a ')' too many, so back() has something to read.
            if (clauses.size() > 1)
                clauses.pop_back();
            continue;
        }
        if (x.isSymbol(";")) {
            clauses.back() = Clause::Other;
            update = false;
            continue;
        }
        if (x.kind == Kind::Word) {
            // SET starts a list of assignments only after UPDATE; the flag holds until the next
            // ';'.
            if (x.is("update"))
                update = true;
            if (x.is("select"))
                clauses.back() = Clause::SelectList;
            else if (isAny(x, {"where", "on", "having"}))
                clauses.back() = Clause::Condition;
            else if (x.is("set") && update)
                clauses.back() = Clause::Set;
            else if (isAny(x,
                         {"from", "join", "group", "order", "values", "union", "except", "intersect", "limit", "offset",
                             "into", "insert", "delete", "update", "with"}))
                clauses.back() = Clause::Other;
            continue;
        }
        const Clause here = clauses.back();
        if ((here != Clause::Condition && here != Clause::Set) || k == 0 || k + 1 >= t.size())
            continue;
        // A literal run together with the word after it ("2and") is left for the database to judge.
        if (comparison(t[k - 1]) && endsOperand(t[k + 1]) && literalValue(x)
            && !(x.end < tsql.size() && identifierCharacter(tsql[x.end])))
            taken.push_back(k);
    }
    if (taken.empty())
        return std::nullopt;

    LiteralParameters out;
    out.values.reserve(taken.size());
    std::size_t copied = 0;
    for (std::size_t k : taken) {
        const Token& x = t[k];
        // "b = 7 and c = 'x'" becomes "b = :_1 and c = :_2" with the values 7 and x; what lies
        // between the literals is copied byte for byte.
        out.text.append(tsql.substr(copied, x.offset - copied));
        out.text += kPrefix;
        out.text += std::to_string(out.values.size() + 1);
        out.values.push_back(*literalValue(x));
        copied = x.end;
    }
    out.text.append(tsql.substr(copied));
    return out;
}

std::size_t literalParameterIndex(std::string_view name)
{
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix)
        return 0;
    std::size_t index = 0;
    const char* begin = name.data() + kPrefix.size();
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(begin, end, index);
    // The whole rest must be a number: ":_3x" gives 0, and so do ":_0" and a number too large for
    // size_t.
    return error == std::errc() && stop == end ? index : 0;
}

} // namespace tarvix::db
