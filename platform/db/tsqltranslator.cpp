/*
 * Translates T-SQL into statements for SQLite by rewriting the token list, not by building a
 * syntax tree. translateTsql() lexes the text, gives one that begins with DECLARE to
 * navigationBatch(), and cuts the others with splitStatements(); a StatementTranslator then works
 * on each piece. Its run() turns EXEC, TRUNCATE and DROP VIEW into results directly and sends the
 * rest through a fixed row of passes that edit t_ in place. A refused construct raises a
 * TranslationError, so a text is translated whole or not at all.
 */
#include "platform/db/tsqltranslator.h"

#include "platform/db/dberror.h"
#include "platform/db/tsqllexer.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarvix::db {

namespace {

using Toks = std::vector<Token>;
using Kind = Token::Kind;

// Helpers like this one make tokens that come from no place in the text, so their offset stays 0.
// The default lead of one blank keeps the new token apart from the one before, as joinTokens()
// adds nothing.
Token word(std::string text, std::string lead = " ")
{
    Token t;
    t.kind = Kind::Word;
    t.name = text;
    t.text = std::move(text);
    t.lead = std::move(lead);
    return t;
}

Token plainToken(Kind kind, std::string text, std::string lead)
{
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.lead = std::move(lead);
    return t;
}

Token symbol(std::string text, std::string lead = " ")
{
    return plainToken(Kind::Symbol, std::move(text), std::move(lead));
}

Token numberToken(std::string text, std::string lead = " ")
{
    return plainToken(Kind::Number, std::move(text), std::move(lead));
}

Token quotedName(std::string name, std::string lead = " ")
{
    Token t;
    t.kind = Kind::QuotedName;
    t.text = doubleQuoted(name);
    t.name = std::move(name);
    t.lead = std::move(lead);
    return t;
}

// The reverse of the lexer: name holds the bare value and text the quoted form, so it's gives
// 'it''s'.
Token stringLiteral(const std::string& value, std::string lead = " ")
{
    Token t;
    t.kind = Kind::String;
    t.name = value;
    t.text = "'";
    for (char c : value) {
        t.text += c;
        if (c == '\'')
            t.text += '\'';
    }
    t.text += "'";
    t.lead = std::move(lead);
    return t;
}

// Index of the ')' matching the '(' at i, or toks.size() when unbalanced.
std::size_t closeOf(const Toks& t, std::size_t i)
{
    // The token at i must be the '(' itself: it brings depth to 1, and the ')' that brings it back
    // to 0 is the match. In f ( a ( b ) ) with i at 1, the inner ')' only lowers depth from 2 to
    // 1, and the result is 6.
    int depth = 0;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (t[k].isSymbol("("))
            ++depth;
        else if (t[k].isSymbol(")") && --depth == 0)
            return k;
    }
    return t.size();
}

std::size_t openOf(const Toks& t, std::size_t i)
{
    int depth = 0;
    // The test comes before the decrement, so the loop visits i down to 0 and stops without
    // letting the unsigned index run below zero.
    for (std::size_t k = i + 1; k-- > 0;) {
        if (t[k].isSymbol(")"))
            ++depth;
        else if (t[k].isSymbol("(") && --depth == 0)
            return k;
    }
    return t.size();
}

// Depth of every token (a '(' has the depth outside it).
std::vector<int> depths(const Toks& t)
{
    std::vector<int> d(t.size());
    int depth = 0;
    // A ')' lowers the depth before it is stored and a '(' raises it after, so a ( b ) gives 0 0 1
    // 0. The table matches t by index, so a pass that inserts or erases tokens must build it again
    // or change it in step.
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (t[k].isSymbol(")"))
            --depth;
        d[k] = depth;
        if (t[k].isSymbol("("))
            ++depth;
    }
    return d;
}

// Keywords are Words too, so FROM is name-like; callers that need a real name also ask
// isSqlKeyword().
bool nameLike(const Token& t)
{
    return t.kind == Kind::Word || t.kind == Kind::QuotedName;
}

// The naming rule for text columns, a small v followed by a capital: vDep passes, value and v do
// not. concatenation() relies on it, as the tokens carry no column types.
bool textColumnName(std::string_view n)
{
    return n.size() > 1 && n[0] == 'v' && std::isupper(static_cast<unsigned char>(n[1]));
}

// Names are in lower case and looked up that way. ISNULL, SUBSTRING and SCOPE_IDENTITY are absent
// because functions() renames them; isCall() names them itself.
const std::set<std::string>& knownFunctions()
{
    static const std::set<std::string> names = {// SQLite core, aggregates and window functions
        "abs", "avg", "changes", "char", "coalesce", "count", "date", "datetime", "dense_rank", "first_value", "glob",
        "group_concat", "hex", "ifnull", "iif", "instr", "julianday", "lag", "last_insert_rowid", "last_value", "lead",
        "length", "like", "lower", "ltrim", "max", "min", "nullif", "ntile", "printf", "quote", "random", "rank",
        "replace", "round", "row_number", "rtrim", "strftime", "substr", "sum", "time", "total", "trim", "typeof",
        "unicode", "upper", "cast",
        // T-SQL built-ins installed on every connection
        "charindex", "getdate", "datediff",
        // the system's database functions
        "intersectstr", "depcontrol", "strtopy", "groupdate"};
    return names;
}

// Keywords that may stand before '(' without being a call.
bool structuralBeforeParen(const Token& t)
{
    return isAny(t,
        {"in", "exists", "values", "as", "on", "using", "over", "filter", "from", "join", "where", "and", "or", "not",
            "select", "when", "then", "else", "case", "by", "into", "table", "view", "set", "is", "between", "like",
            "union", "all", "any", "some", "distinct", "having", "check", "key", "unique", "references", "default",
            "constraint", "index", "with", "partition", "order", "group", "limit", "offset", "escape", "end", "if",
            "top", "except", "intersect", "window", "returning", "rollup"});
}

// The same names that datediff() in tsqlfunctions.cpp accepts. Keep the two in step: a part known
// only here would pass translation and fail when the statement runs.
const std::set<std::string>& dateParts()
{
    static const std::set<std::string> parts = {"year", "yy", "yyyy", "quarter", "q", "qq", "month", "m", "mm", "week",
        "wk", "ww", "day", "d", "dd", "dayofyear", "dy", "y", "hour", "hh", "minute", "mi", "n", "second", "ss", "s"};
    return parts;
}

// Rewrites one statement. t_ holds its tokens without the End token and must not be empty, because
// run() and several passes read t_[0] unchecked. options_ and source_ are not copied, so what they
// refer to must outlive the object; source_ is the whole text, not just this statement, as token
// offsets count from its start.
class StatementTranslator {
public:
    StatementTranslator(Toks toks, const TranslatorOptions& options, std::string_view source)
        : t_(std::move(toks))
        , options_(options)
        , source_(source)
    { }

    void run(std::vector<TranslatedStatement>& out)
    {
        // A reference into t_, so it may be used only up to the passes below, which insert and
        // erase tokens.
        const Token& first = t_[0];
        if (isAny(first, {"exec", "execute"})) {
            TranslatedStatement s;
            s.call = parseExec();
            out.push_back(std::move(s));
            return;
        }
        if (first.is("truncate")) {
            truncate(out);
            return;
        }
        if (first.is("drop") && t_.size() > 1 && t_[1].is("view")) {
            dropViews(out);
            return;
        }
        if (!isAny(first, {"select", "insert", "update", "delete", "with", "create", "drop", "alter"})
            && !first.isSymbol("("))
            throw TranslationError("statement " + first.text, first.offset);
        std::string viewName, viewSource;
        if (t_.size() > 3 && isAny(first, {"create", "alter"}) && t_[1].is("view")) {
            std::size_t n = 2;
            if (t_[n].is("dbo") && n + 2 < t_.size() && t_[n + 1].isSymbol("."))
                n += 2;
            viewName = t_[n].name;
            // Cut from the caller's text before the passes change the tokens, so the view's source
            // keeps its T-SQL form, brackets and comments included.
            viewSource = std::string(source_.substr(first.offset, t_.back().end - first.offset));
            if (first.is("alter")) {
                // SQLite cannot alter a view: replace it.
                TranslatedStatement drop;
                drop.sql = "DROP VIEW IF EXISTS " + t_[n].text;
                out.push_back(std::move(drop));
                // Only the written text changes; as is() compares that text, the passes see a
                // CREATE from here on.
                t_[0].text = "CREATE";
            }
        }
        // The order of the passes matters. Refusals come first, while the tokens still carry their
        // places in the text. The dbo prefix must go before functions(), since isCall() takes no
        // name after a dot for a call. top() comes before rollup(), which refuses the LIMIT that
        // top() has added to the same SELECT.
        checkRefused();
        stripDbo();
        textColumnOrder();
        functions();
        stringAliases();
        concatenation();
        bool zeroProbe = false;
        top(zeroProbe);
        deleteFrom();
        updateFrom();
        rollup();

        TranslatedStatement s;
        s.sql = text(t_);
        if (!viewName.empty())
            s.viewChange = TranslatedStatement::ViewChange::Defined;
        s.viewName = std::move(viewName);
        s.viewSource = std::move(viewSource);
        if (zeroProbe) {
            // SELECT TOP 0 a FROM t becomes SELECT a FROM t LIMIT 0, and probeSql is the same with
            // LIMIT 1. The change is made only where LIMIT and 0 are the last two tokens, so a TOP
            // 0 inside a subquery keeps its meaning.
            Toks probe = t_;
            for (std::size_t k = 0; k + 1 < probe.size(); ++k)
                if (probe[k].is("LIMIT") && probe[k].lead == " " && probe[k + 1].text == "0" && k + 2 == probe.size())
                    probe[k + 1].text = "1";
            s.probeSql = text(probe);
        }
        out.push_back(std::move(s));
    }

    static std::string text(const Toks& t)
    {
        std::string r = joinTokens(t);
        const auto b = r.find_first_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : r.substr(b);
    }

private:
    [[noreturn]] void refuse(const std::string& construct, std::size_t at) const
    {
        // An index past the end is allowed and reports the last token, so a pass can refuse a
        // statement for something that is missing.
        throw TranslationError(construct, at < t_.size() ? t_[at].offset : (t_.empty() ? 0 : t_.back().offset));
    }

    void checkRefused()
    {
        const bool insert = t_[0].is("insert");
        const bool ddl = isAny(t_[0], {"create", "drop"});
        for (std::size_t k = 0; k < t_.size(); ++k) {
            const Token& x = t_[k];
            if (x.kind == Kind::Variable)
                refuse(x.text.rfind("@@", 0) == 0 ? x.text : "variable " + x.text, k);
            if (isAny(x, {"output", "merge", "pivot", "unpivot", "go", "backup", "declare", "openquery", "openrowset"}))
                refuse(text::lowerAscii(x.text), k);
            if (x.is("into") && !insert && !ddl)
                refuse("SELECT ... INTO", k);
            // A WITH at the start opens a common table expression and is let through, as is WITH
            // ROLLUP, which rollup() handles later.
            if (x.is("with") && k > 0 && k + 1 < t_.size()) {
                if (t_[k + 1].isSymbol("("))
                    refuse("table hint WITH (...)", k);
                if (t_[k + 1].is("ties"))
                    refuse("WITH TIES", k);
                if (t_[k + 1].is("cube"))
                    refuse("WITH CUBE", k);
            }
        }
    }

    // In one pass: a text may hold hundreds of thousands of prefixes. "dbo.dbo.x" loses both, so
    // the result holds no prefix a second translation would strip.
    void stripDbo()
    {
        // k reads and kept writes, and kept never runs ahead of k. For FROM dbo.x the inner loop
        // hands the blank before dbo to x and moves k on by two. A dbo after a kept dot, as in
        // a.dbo.x, is part of a longer name and stays.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < t_.size(); ++k) {
            while (k + 2 < t_.size() && t_[k].is("dbo") && t_[k + 1].isSymbol(".") && nameLike(t_[k + 2])
                && (kept == 0 || !t_[kept - 1].isSymbol("."))) {
                t_[k + 2].lead = std::move(t_[k].lead);
                k += 2;
            }
            if (kept != k)
                t_[kept] = std::move(t_[k]);
            ++kept;
        }
        t_.resize(kept);
    }

    bool isCall(std::size_t k) const
    {
        if (t_[k].kind != Kind::Word || k + 1 >= t_.size() || !t_[k + 1].isSymbol("("))
            return false;
        // The word before rules some cases out: in INTO t (a, b) the name is a table, and in vName
        // varchar(20) it is a column type. After a keyword, as in SELECT max(a), it may still be a
        // call.
        if (k > 0) {
            const Token& p = t_[k - 1];
            if (isAny(p, {"into", "table", "view", "references", "index", "as", "with", "trigger"}) || p.isSymbol("."))
                return false;
            if (p.kind == Kind::QuotedName || (p.kind == Kind::Word && !isSqlKeyword(p.text)))
                return false; // a type after a column name, or a column list after a table name
        }
        // Known names are checked before the structural words. An unknown word before '(' that is
        // not structural also counts as a call, so that functions() gets to refuse it by name.
        const std::string n = text::lowerAscii(t_[k].text);
        if (knownFunctions().count(n) || options_.extraFunctions.count(n) || n == "isnull" || n == "scope_identity"
            || n == "substring" || n == "grouping")
            return true;
        return !structuralBeforeParen(t_[k]);
    }

    void functions()
    {
        for (std::size_t k = 0; k < t_.size(); ++k) {
            if (!isCall(k))
                continue;
            const std::string n = text::lowerAscii(t_[k].text);
            if (n == "isnull") {
                t_[k].text = "ifnull";
            } else if (n == "substring") {
                t_[k].text = "substr";
            } else if (n == "scope_identity") {
                if (k + 2 >= t_.size() || !t_[k + 2].isSymbol(")"))
                    refuse("SCOPE_IDENTITY with arguments", k);
                t_[k].text = "last_insert_rowid";
            } else if (n == "datediff") {
                // A bare date part would be read as a column by SQLite, so DateDiff(Day, a, b)
                // becomes datediff('day', a, b). From the name at k, k + 1 is '(', k + 2 the part
                // and k + 3 the comma. A part given in another form is left for datediff() to
                // check at run time.
                if (k + 3 < t_.size() && t_[k + 2].kind == Kind::Word && t_[k + 3].isSymbol(",")) {
                    if (!dateParts().count(text::lowerAscii(t_[k + 2].text)))
                        refuse("DateDiff date part " + t_[k + 2].text, k + 2);
                    t_[k + 2] = stringLiteral(text::lowerAscii(t_[k + 2].text), t_[k + 2].lead);
                }
                t_[k].text = "datediff";
            } else if (n == "grouping") {
                // Taken apart by rollup(), the only place it means something.
            } else if (!knownFunctions().count(n) && !options_.extraFunctions.count(n)) {
                // A call that is neither rewritten above nor known is refused now, rather than
                // failing when the statement runs.
                refuse("unknown function " + t_[k].text + "()", k);
            }
        }
    }

    void stringAliases()
    {
        for (std::size_t k = 1; k < t_.size(); ++k) {
            if (t_[k].kind != Kind::String || !t_[k - 1].is("as"))
                continue;
            // The alias goes through the lexer as a bracketed name, so the rule for quoting lives
            // in one place: AS 'Total' becomes AS Total and AS 'Order' becomes AS "Order". A ']'
            // in it is doubled first, or the name would end there.
            Token n = lexTsql("[" + [&] {
                std::string c;
                for (char ch : t_[k].name) {
                    c += ch;
                    if (ch == ']')
                        c += ']';
                }
                return c;
            }() + "]")[0];
            n.lead = t_[k].lead;
            n.offset = t_[k].offset;
            t_[k] = n;
        }
    }

    // ---- '+' between texts becomes '||' -------------------------------------------------------

    // Operand ending at e (inclusive): its first index, or npos.
    std::size_t operandStart(std::size_t e) const
    {
        // A collation belongs to the operand before it: for vA COLLATE NOCASE the search goes on
        // from vA.
        if (e >= 2 && nameLike(t_[e]) && t_[e - 1].is("collate"))
            return operandStart(e - 2);
        const Token& x = t_[e];
        if (x.isSymbol(")")) {
            std::size_t o = openOf(t_, e);
            if (o == t_.size())
                return std::string::npos;
            // A call, its name quoted too (dbo."GroupDate"(...)).
            if (o > 0
                && ((t_[o - 1].kind == Kind::Word && !structuralBeforeParen(t_[o - 1]))
                    || t_[o - 1].kind == Kind::QuotedName))
                return o - 1;
            return o;
        }
        if (x.is("end")) {
            int depth = 0;
            for (std::size_t k = e + 1; k-- > 0;) {
                if (t_[k].is("end"))
                    ++depth;
                else if (t_[k].is("case") && --depth == 0)
                    return k;
            }
            return std::string::npos;
        }
        if (nameLike(x)) {
            // A keyword other than NULL is no operand. In SELECT + 1 the word before the sign is
            // SELECT, so concatenation() leaves that '+' alone.
            if (x.kind == Kind::Word && isSqlKeyword(x.text) && !x.is("null"))
                return std::string::npos;
            std::size_t s = e;
            while (s >= 2 && t_[s - 1].isSymbol(".") && nameLike(t_[s - 2]))
                s -= 2;
            return s;
        }
        if (x.kind == Kind::String || x.kind == Kind::Number || x.kind == Kind::Parameter)
            return e;
        return std::string::npos;
    }

    // Operand starting at s, with a COLLATE after it: its last index, or npos.
    std::size_t operandEnd(std::size_t s) const
    {
        std::size_t e = bareOperandEnd(s);
        while (e != std::string::npos && e + 2 < t_.size() && t_[e + 1].is("collate") && nameLike(t_[e + 2]))
            e += 2;
        return e;
    }

    std::size_t bareOperandEnd(std::size_t s) const
    {
        if (s >= t_.size())
            return std::string::npos;
        const Token& x = t_[s];
        // A sign belongs to its operand, so in a + -b the second operand is -b.
        if (x.isSymbol("-") || x.isSymbol("+"))
            return operandEnd(s + 1);
        if (x.isSymbol("(")) {
            std::size_t c = closeOf(t_, s);
            return c == t_.size() ? std::string::npos : c;
        }
        if (x.is("case")) {
            int depth = 0;
            for (std::size_t k = s; k < t_.size(); ++k) {
                if (t_[k].is("case"))
                    ++depth;
                else if (t_[k].is("end") && --depth == 0)
                    return k;
            }
            return std::string::npos;
        }
        if (nameLike(x)) {
            if (s + 1 < t_.size() && t_[s + 1].isSymbol("(")) { // a call, its name quoted or not
                std::size_t c = closeOf(t_, s + 1);
                return c == t_.size() ? std::string::npos : c;
            }
            // Asked after the test for a call, because some function names, REPLACE among them,
            // are SQLite keywords.
            if (x.kind == Kind::Word && isSqlKeyword(x.text) && !x.is("null"))
                return std::string::npos;
            std::size_t e = s;
            while (e + 2 < t_.size() && t_[e + 1].isSymbol(".") && nameLike(t_[e + 2]))
                e += 2;
            return e;
        }
        if (x.kind == Kind::String || x.kind == Kind::Number || x.kind == Kind::Parameter)
            return s;
        return std::string::npos;
    }

    // Does the operand [s, e] yield text by the naming rule, a literal or a text function?
    bool textOperand(std::size_t s, std::size_t e) const
    {
        const Token& x = t_[s];
        if (x.isSymbol("-") || x.isSymbol("+"))
            return false;
        if (e >= s + 2 && t_[e - 1].is("collate"))
            return true; // only texts have a collation
        if (s == e)
            return x.kind == Kind::String || (nameLike(x) && textColumnName(x.name));
        if (x.isSymbol("(")) {
            // A group is text when, at its own depth, it joins texts or is a single text operand.
            std::size_t inner = s + 1;
            int depth = 0;
            for (std::size_t k = s + 1; k < e; ++k) {
                if (t_[k].isSymbol("("))
                    ++depth;
                else if (t_[k].isSymbol(")"))
                    --depth;
                else if (depth == 0 && t_[k].isSymbol("||"))
                    return true;
            }
            // Handles nested groups. In (vA + vB) + nC the inner chain is converted first and ends
            // in COLLATE, so the group's one operand counts as text and the outer '+' is converted
            // too.
            std::size_t ie = operandEnd(inner);
            return ie == e - 1 && textOperand(inner, ie);
        }
        if (x.is("case")) {
            for (std::size_t k = s + 1; k < e; ++k)
                if (isAny(t_[k], {"then", "else"}) && t_[k + 1].kind == Kind::String)
                    return true;
            return false;
        }
        if (nameLike(x) && s + 1 <= e && t_[s + 1].isSymbol(".")) {
            // Of a qualified name the last part decides: C.vDep is text, C.nId is not.
            return textColumnName(t_[e].name) && t_[e].kind != Kind::Symbol;
        }
        if (x.kind == Kind::Word && t_[s + 1].isSymbol("(")) {
            const std::string n = text::lowerAscii(x.text);
            if (isAny(x,
                    {"replace", "ltrim", "rtrim", "trim", "upper", "lower", "substr", "substring", "left", "right",
                        "char", "strtopy", "groupdate", "printf", "quote", "hex", "group_concat"}))
                return true;
            // These hand back one of their arguments, so a text among them makes the result text:
            // max(vName) is text, max(nQty) is not. A name counts at the call's own depth, unless
            // it is a call itself.
            if (isAny(x, {"ifnull", "isnull", "coalesce", "nullif", "max", "min"})) {
                int depth = 0;
                for (std::size_t k = s + 2; k < e; ++k) {
                    if (t_[k].isSymbol("("))
                        ++depth;
                    else if (t_[k].isSymbol(")"))
                        --depth;
                    else if (depth == 0
                        && (t_[k].kind == Kind::String
                            || (nameLike(t_[k]) && textColumnName(t_[k].name) && !t_[k + 1].isSymbol("("))))
                        return true;
                }
                return false;
            }
            if (x.is("cast")) {
                for (std::size_t k = s + 2; k + 1 < e; ++k)
                    if (t_[k].is("as"))
                        return isAny(t_[k + 1], {"varchar", "nvarchar", "char", "nchar", "text", "ntext", "clob"});
            }
        }
        return false;
    }

    void concatenation()
    {
        // Repeats until a scan converts nothing. A conversion shifts the indices and can turn an
        // operand of an outer chain into text, so the scan starts over after it. This ends because
        // each conversion turns at least one '+' into '||' and adds no new '+'.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t k = 1; k < t_.size(); ++k) {
                if (!t_[k].isSymbol("+"))
                    continue;
                // The chain this '+' belongs to, from its first operand.
                std::size_t ls = operandStart(k - 1);
                if (ls == std::string::npos)
                    continue;
                std::vector<std::size_t> pluses;
                std::vector<std::pair<std::size_t, std::size_t>> operands {{ls, k - 1}};
                std::size_t p = k;
                // Each turn takes one operand and lands behind it. The chain ends where no '+'
                // follows or the next operand cannot be made out.
                while (p < t_.size() && t_[p].isSymbol("+")) {
                    std::size_t re = operandEnd(p + 1);
                    if (re == std::string::npos)
                        break;
                    pluses.push_back(p);
                    operands.push_back({p + 1, re});
                    p = re + 1;
                }
                if (pluses.empty())
                    continue;
                // One text operand makes the whole chain a join, as in 'No. ' + nId; SQLite's ||
                // turns numbers into text.
                const bool text = std::any_of(
                    operands.begin(), operands.end(), [&](const auto& o) { return textOperand(o.first, o.second); });
                if (!text) {
                    // T-SQL adds days to a date; SQLite would add to the number it reads from the text.
                    for (const auto& [os, oe] : operands) {
                        const Token& last = t_[oe];
                        // A date is known by a small d and a capital, or as a plain getdate(),
                        // whose call is three tokens long. So dStart + 7 and getdate() + 1 are
                        // refused while nDays + 7 passes.
                        const bool dateName = os == oe || t_[os + 1].isSymbol(".");
                        if ((dateName && nameLike(last) && last.name.size() > 1 && last.name[0] == 'd'
                                && std::isupper(static_cast<unsigned char>(last.name[1])))
                            || (t_[os].is("getdate") && oe == os + 2))
                            refuse("date arithmetic with +", pluses.front());
                    }
                }
                if (text) {
                    for (std::size_t q : pluses)
                        t_[q].text = "||";
                    // A joined text is no column, so it would compare byte by byte; the
                    // database compares texts in the system's text order.
                    const std::size_t last = operands.back().second;
                    // The tail goes in before the '(' does, so that ls still points at the first
                    // operand. SELECT vA + vB becomes SELECT (vA || vB) COLLATE x, with x the
                    // configured collation.
                    t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(last + 1),
                        {symbol(")", ""), word("COLLATE"), word(options_.textCollation)});
                    t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(ls), symbol("(", t_[ls].lead));
                    t_[ls + 1].lead.clear();
                    changed = true;
                    break;
                }
                // Go on behind this chain; without the jump its later signs would be examined
                // again as chains of their own.
                k = pluses.back();
            }
        }
    }

    // ---- text columns of CREATE TABLE and ALTER TABLE ... ADD compare in the text order -----

    void textColumnOrder()
    {
        if (t_.size() < 2 || !isAny(t_[0], {"create", "alter"}) || !t_[1].is("table"))
            return;
        // Column definitions sit inside CREATE TABLE's parentheses, or after ALTER TABLE's ADD.
        const int columnDepth = t_[0].is("create") ? 1 : 0;
        auto d = depths(t_);
        for (std::size_t k = 2; k < t_.size(); ++k) {
            // Types count only at the depth of the column definitions, so one inside a nested
            // expression is passed over. A column in CREATE TABLE that is itself called text
            // follows '(' or ',' and so is not taken for a type.
            if (d[k] != columnDepth || !isAny(t_[k], {"varchar", "nvarchar", "char", "nchar", "text", "ntext", "clob"}))
                continue;
            // The type follows its column's name (a CAST's type follows AS).
            if (!nameLike(t_[k - 1]) || t_[k - 1].is("as"))
                continue;
            std::size_t e = k;
            // With a length given, the insertion point moves behind its ')': vName varchar(20) NOT
            // NULL becomes vName varchar(20) COLLATE x NOT NULL, with x the configured collation.
            if (e + 1 < t_.size() && t_[e + 1].isSymbol("(")) {
                e = closeOf(t_, e + 1);
                if (e == t_.size())
                    return;
            }
            if (e + 1 < t_.size() && t_[e + 1].is("collate"))
                continue;
            t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(e + 1), {word("COLLATE"), word(options_.textCollation)});
            // d must keep matching t_ by index, since the loop goes on with it.
            d.insert(d.begin() + static_cast<std::ptrdiff_t>(e + 1), {columnDepth, columnDepth});
            k = e + 2;
        }
    }

    // ---- TOP n -> LIMIT n ---------------------------------------------------------------------

    void top(bool& zeroProbe)
    {
        // A subquery's SELECT is treated like the outer one: x IN (SELECT TOP 3 a FROM t ORDER BY
        // b) becomes x IN (SELECT a FROM t ORDER BY b LIMIT 3). Depths are built again for each
        // TOP, because the one before moved tokens.
        for (std::size_t k = 0; k < t_.size(); ++k) {
            if (!t_[k].is("select"))
                continue;
            std::size_t at = k + 1;
            if (at < t_.size() && isAny(t_[at], {"distinct", "all"}))
                ++at;
            if (at >= t_.size() || !t_[at].is("top"))
                continue;
            if (at + 1 >= t_.size() || t_[at + 1].kind != Kind::Number)
                refuse("TOP (expression)", at);
            const std::string n = t_[at + 1].text;
            if (n.find_first_not_of("0123456789") != std::string::npos)
                refuse("TOP with a fraction", at + 1);
            if (at + 2 < t_.size() && t_[at + 2].is("percent"))
                refuse("TOP n PERCENT", at);
            // End of this SELECT: the ')' closing its depth, or the end of the statement.
            const auto d = depths(t_);
            std::size_t end = t_.size();
            // A ')' has the depth outside it, so the first token shallower than the SELECT closes
            // its subquery. LIMIT goes in front of that token, or at the end of the statement when
            // there is none.
            for (std::size_t q = at + 2; q < t_.size(); ++q) {
                if (d[q] < d[k]) {
                    end = q;
                    break;
                }
                // In SQLite a LIMIT applies to the whole compound SELECT, not to one part of it,
                // so a TOP in one part has no direct counterpart.
                if (d[q] == d[k] && isAny(t_[q], {"union", "except", "intersect"}))
                    refuse("TOP in a UNION", at);
                if (d[q] == d[k] && t_[q].is("limit"))
                    refuse("TOP together with LIMIT", at);
            }
            if (d[k] == 0 && k == 0 && n.find_first_not_of('0') == std::string::npos)
                zeroProbe = true;
            // The token after the number takes over the blanks before TOP, so removing the two
            // leaves the spacing as it was.
            if (at + 2 < t_.size())
                t_[at + 2].lead = t_[at].lead;
            t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(end), {word("LIMIT"), [&] {
                                                                          Token num;
                                                                          num.kind = Kind::Number;
                                                                          num.text = n;
                                                                          num.lead = " ";
                                                                          return num;
                                                                      }()});
            t_.erase(t_.begin() + static_cast<std::ptrdiff_t>(at), t_.begin() + static_cast<std::ptrdiff_t>(at + 2));
        }
        // What the loop above did not consume does not belong to a SELECT; UPDATE TOP (5) and
        // DELETE TOP (5) end here.
        for (std::size_t k = 0; k < t_.size(); ++k)
            if (t_[k].is("top"))
                refuse("TOP outside a SELECT", k);
    }

    // ---- DELETE T WHERE -> DELETE FROM T WHERE ------------------------------------------------

    void deleteFrom()
    {
        if (!t_[0].is("delete"))
            return;
        if (t_.size() > 1 && nameLike(t_[1]) && !t_[1].is("from"))
            t_.insert(t_.begin() + 1, word("FROM"));
        const auto d = depths(t_);
        for (std::size_t k = 2; k < t_.size(); ++k)
            if (d[k] == 0 && t_[k].is("from"))
                refuse("DELETE with a second FROM clause", k);
    }

    // ---- UPDATE T SET ... FROM T AS C, (...) AS B -> UPDATE T AS C SET ... FROM (...) AS B ----

    void updateFrom()
    {
        // SQLite's UPDATE ... FROM lists only the other tables; the target named there again would
        // be joined with itself. So the target's entry is taken out of the list and its alias
        // moves up behind UPDATE T. Statements of another form pass unchanged.
        if (!t_[0].is("update") || t_.size() < 4 || !nameLike(t_[1]) || !t_[2].is("set"))
            return;
        const auto d = depths(t_);
        std::size_t from = t_.size(), where = t_.size();
        for (std::size_t k = 3; k < t_.size(); ++k) {
            if (d[k] != 0)
                continue;
            // A FROM inside a subquery is deeper and does not count, and a WHERE is looked for
            // only behind the FROM.
            if (t_[k].is("from") && from == t_.size())
                from = k;
            else if (t_[k].is("where") && from != t_.size()) {
                where = k;
                break;
            }
        }
        if (from == t_.size())
            return;
        // FROM items at depth 0, split by commas.
        std::vector<std::pair<std::size_t, std::size_t>> items; // [begin, end)
        std::size_t b = from + 1;
        // k runs up to and including where, to close the last item. That test stands first because
        // where may be t_.size(), an index at which d must not be read.
        for (std::size_t k = from + 1; k <= where; ++k) {
            if (k == where || (d[k] == 0 && t_[k].isSymbol(","))) {
                items.push_back({b, k});
                b = k + 1;
            }
        }
        const std::string target = text::lowerAscii(t_[1].name);
        int hit = -1;
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto [s, e] = items[i];
            for (std::size_t k = s; k < e; ++k)
                if (d[k] == 0 && isAny(t_[k], {"join"})) {
                    // A target inside a JOIN cannot be taken out without taking the join apart, so
                    // it is refused. A name before a dot is a qualifier, as in T.id, and does not
                    // count.
                    for (std::size_t q = s; q < e; ++q)
                        if (nameLike(t_[q]) && text::lowerAscii(t_[q].name) == target && !(q + 1 < e && t_[q + 1].isSymbol(".")))
                            refuse("UPDATE ... FROM with the target in a JOIN", q);
                }
            if (s < e && nameLike(t_[s]) && text::lowerAscii(t_[s].name) == target && !(s + 1 < e && t_[s + 1].isSymbol("."))) {
                if (hit >= 0)
                    refuse("UPDATE ... FROM naming the target twice", s);
                hit = static_cast<int>(i);
            }
        }
        // The list names other tables only, which SQLite takes as it is.
        if (hit < 0)
            return;
        auto [s, e] = items[static_cast<std::size_t>(hit)];
        Toks alias;
        std::size_t a = s + 1;
        if (a < e && t_[a].is("as"))
            ++a;
        if (a < e) {
            if (a + 1 != e || !nameLike(t_[a]))
                refuse("UPDATE ... FROM target with more than an alias", a);
            alias = {word("AS"), t_[a]};
            alias[1].lead = " ";
        }
        Toks out(t_.begin(), t_.begin() + 2);
        out.insert(out.end(), alias.begin(), alias.end());
        out.insert(out.end(), t_.begin() + 2, t_.begin() + static_cast<std::ptrdiff_t>(from));
        // The remaining FROM items, without the target.
        Toks rest;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (static_cast<int>(i) == hit)
                continue;
            if (!rest.empty())
                rest.push_back(symbol(",", ""));
            rest.insert(rest.end(), t_.begin() + static_cast<std::ptrdiff_t>(items[i].first),
                t_.begin() + static_cast<std::ptrdiff_t>(items[i].second));
        }
        // With the target as the only item no FROM is left: UPDATE T SET a = 1 FROM T C WHERE C.b
        // = 2 becomes UPDATE T AS C SET a = 1 WHERE C.b = 2.
        if (!rest.empty()) {
            out.push_back(t_[from]);
            out.insert(out.end(), rest.begin(), rest.end());
        }
        out.insert(out.end(), t_.begin() + static_cast<std::ptrdiff_t>(where), t_.end());
        t_ = std::move(out);
    }

    // ---- GROUP BY g WITH ROLLUP -> the grouped rows UNION ALL the total row -------------------
    // GROUPING(g) tells them apart where g itself may be NULL: 0 in the grouped rows, 1 in the
    // total row. In ORDER BY it becomes a column of both parts that the outer query orders by
    // but does not show.

    // The end (past its ')') of "grouping ( g )" at k, or 0 when no GROUPING call starts there.
    std::size_t groupingEnd(const Toks& toks, std::size_t k, const Toks& g) const
    {
        if (!toks[k].is("grouping") || k + 1 >= toks.size() || !toks[k + 1].isSymbol("("))
            return 0;
        const std::size_t close = closeOf(toks, k + 1);
        // Compares token by token, without regard to case, what stands between the brackets. For
        // grouping(vDep) close is k + 3, which leaves one token to match g.
        bool same = close != toks.size() && close - (k + 2) == g.size();
        for (std::size_t q = 0; same && q < g.size(); ++q)
            same = toks[k + 2 + q].kind == g[q].kind
                && text::lowerAscii(toks[k + 2 + q].text) == text::lowerAscii(g[q].text);
        // toks may be a copied part of t_, so the token's own offset is used instead of refuse(),
        // which takes an index into t_.
        if (!same)
            throw TranslationError("GROUPING of another expression than WITH ROLLUP groups by", toks[k].offset);
        return close + 1;
    }

    // SELECT vDep, SUM(n) AS q FROM t GROUP BY vDep WITH ROLLUP becomes SELECT * FROM (SELECT
    // vDep, SUM(n) AS q FROM t GROUP BY vDep UNION ALL SELECT NULL, SUM(n) AS q FROM t). The
    // second part has no GROUP BY, so its aggregates run over all source rows. t_ is replaced only
    // at the very end, so d and the indices taken below stay good throughout.
    void rollup()
    {
        const auto d = depths(t_);
        std::size_t with = t_.size();
        for (std::size_t k = 0; k + 1 < t_.size(); ++k)
            if (d[k] == 0 && t_[k].is("with") && t_[k + 1].is("rollup"))
                with = k;
        // No ROLLUP at the top level: a nested one, or a GROUPING call without it, is refused, and
        // other statements pass unchanged.
        if (with == t_.size()) {
            for (std::size_t k = 0; k < t_.size(); ++k) {
                if (t_[k].is("rollup"))
                    refuse("ROLLUP in this shape", k);
                if (t_[k].is("grouping") && isCall(k))
                    refuse("GROUPING without WITH ROLLUP", k);
            }
            return;
        }
        const char* shape = "GROUP BY ... WITH ROLLUP in this shape";
        if (!t_[0].is("select") || (t_.size() > 1 && isAny(t_[1], {"distinct", "all"})))
            refuse(shape, 0);
        std::size_t from = t_.size(), group = t_.size(), order = t_.size();
        // Finds the clauses at depth 0 and refuses those that the rebuilt statement has no place
        // for.
        for (std::size_t k = 1; k < t_.size(); ++k) {
            if (d[k] != 0)
                continue;
            if (t_[k].is("from") && from == t_.size())
                from = k;
            else if (t_[k].is("group") && k + 1 < t_.size() && t_[k + 1].is("by"))
                group = k;
            else if (t_[k].is("order") && k > with)
                order = k;
            else if (isAny(t_[k], {"having", "union", "except", "intersect", "limit", "window"}))
                refuse(shape, k);
            else if (t_[k].is("with") && k != with)
                refuse(shape, k);
        }
        if (from == t_.size() || group == t_.size() || group > with || from > group)
            refuse(shape, with);
        if (with + 2 != order && with + 2 != t_.size())
            refuse(shape, with + 2);
        const Toks g(
            t_.begin() + static_cast<std::ptrdiff_t>(group + 2), t_.begin() + static_cast<std::ptrdiff_t>(with));
        if (g.empty())
            refuse(shape, with);
        for (std::size_t k = group + 2; k < with; ++k)
            if (d[k] == 0 && t_[k].isSymbol(","))
                refuse("WITH ROLLUP over several columns", k);
        for (std::size_t k = from; k < with; ++k)
            if (t_[k].is("grouping") && isCall(k))
                refuse("GROUPING outside the select list and ORDER BY", k);

        // list[k] is t_[k + 1], which is why d is read at k + 1 below.
        const Toks list(t_.begin() + 1, t_.begin() + static_cast<std::ptrdiff_t>(from));
        // The total row must be an aggregate: "*" or a list without sums would repeat detail rows.
        bool aggregate = false;
        for (std::size_t k = 0; k < list.size(); ++k) {
            // The '*' of count(*) is deeper and the one in a * b follows no comma, so both pass; a
            // '*' that is a column of its own is refused.
            if (list[k].isSymbol("*") && d[k + 1] == 0 && (k == 0 || list[k - 1].isSymbol(",")))
                refuse(shape, k + 1);
            if (k + 1 < list.size() && list[k + 1].isSymbol("(")
                && isAny(list[k], {"sum", "count", "avg", "min", "max", "total"}))
                aggregate = true;
        }
        if (!aggregate)
            refuse(shape, 1);
        const Toks source(
            t_.begin() + static_cast<std::ptrdiff_t>(from), t_.begin() + static_cast<std::ptrdiff_t>(group));
        // The grouped rows: GROUPING(g) is 0.
        Toks grouped;
        for (std::size_t k = 0; k < list.size();) {
            if (const std::size_t end = groupingEnd(list, k, g)) {
                grouped.push_back(numberToken("0", list[k].lead));
                k = end;
            } else {
                grouped.push_back(list[k++]);
            }
        }
        // The total row: GROUPING(g) is 1, and every use of the grouping expression in the list
        // becomes NULL, but not an alias (after AS or right after an expression) nor a qualifier
        // or function name.
        Toks total;
        auto same = [&](std::size_t at) {
            if (at + g.size() > list.size())
                return false;
            for (std::size_t q = 0; q < g.size(); ++q) {
                const Token& x = list[at + q];
                if (x.kind != g[q].kind || text::lowerAscii(x.text) != text::lowerAscii(g[q].text))
                    return false;
            }
            return true;
        };
        for (std::size_t k = 0; k < list.size();) {
            if (const std::size_t end = groupingEnd(list, k, g)) {
                total.push_back(numberToken("1", list[k].lead));
                k = end;
                continue;
            }
            bool replace = same(k);
            // With vDep as the grouping expression, vDep AS vDep becomes NULL AS vDep: the second
            // one follows AS and is kept.
            if (replace && k > 0) {
                const Token& p = list[k - 1];
                if (p.is("as") || p.isSymbol(".") || p.isSymbol(")") || p.kind == Kind::String || p.kind == Kind::Number
                    || p.kind == Kind::QuotedName || (p.kind == Kind::Word && !isSqlKeyword(p.text)))
                    replace = false;
            }
            const std::size_t after = k + g.size();
            if (replace && after < list.size() && (list[after].isSymbol(".") || list[after].isSymbol("(")))
                replace = false;
            // The NULL needs no alias, since a compound SELECT takes its column names from the
            // first part.
            if (replace) {
                total.push_back(word("NULL", list[k].lead));
                k = after;
            } else {
                total.push_back(list[k++]);
            }
        }
        // The ordering, GROUPING(g) read from the column both parts add.
        const Token flag = quotedName("$grouping");
        Toks ordering;
        bool flagged = false;
        const Toks rest(t_.begin() + static_cast<std::ptrdiff_t>(with + 2), t_.end());
        for (std::size_t k = 0; k < rest.size();) {
            // ORDER BY GROUPING(vDep), vDep becomes ORDER BY "$grouping", vDep, which puts the
            // total row, with 1, after the grouped rows, with 0.
            if (const std::size_t end = groupingEnd(rest, k, g)) {
                ordering.push_back(flag);
                ordering.back().lead = rest[k].lead;
                flagged = true;
                k = end;
            } else {
                ordering.push_back(rest[k++]);
            }
        }
        Toks out {word("SELECT", "")};
        if (flagged) {
            // The outer query shows the list's columns by name, so each needs one.
            std::vector<std::string> seen;
            std::size_t s = 0;
            // Runs one step past the end, so that the last column is closed as well; the size is
            // tested before a token is read.
            for (std::size_t k = 0; k <= list.size(); ++k) {
                if (k < list.size() && !(d[k + 1] == 0 && list[k].isSymbol(",")))
                    continue;
                // The last token of a column is its alias or its bare name. A keyword such as END,
                // or a ')', means there is no name to use.
                if (k == s || !nameLike(list[k - 1])
                    || (list[k - 1].kind == Kind::Word && isSqlKeyword(list[k - 1].text)))
                    refuse("ORDER BY GROUPING beside a column without a name", k);
                const Token& name = list[k - 1];
                const std::string key = text::lowerAscii(name.name);
                // Two columns with one name could not be told apart by the outer query.
                if (std::find(seen.begin(), seen.end(), key) != seen.end())
                    refuse("ORDER BY GROUPING beside two columns of one name", k);
                seen.push_back(key);
                if (s > 0)
                    out.push_back(symbol(",", ""));
                out.push_back(name);
                out.back().lead = " ";
                s = k + 1;
            }
        } else {
            out.push_back(symbol("*"));
        }
        // Appends , 0 AS "$grouping" or the same with 1. Both parts must get it, as the two sides
        // of a UNION ALL need the same number of columns.
        const auto addFlag = [&](Toks& part, const char* value) {
            if (!flagged)
                return;
            part.push_back(symbol(",", ""));
            part.push_back(numberToken(value));
            part.push_back(word("AS"));
            part.push_back(flag);
        };
        addFlag(grouped, "0");
        addFlag(total, "1");
        out.insert(out.end(), {word("FROM"), symbol("("), word("SELECT", "")});
        out.insert(out.end(), grouped.begin(), grouped.end());
        out.insert(out.end(), source.begin(), source.end());
        out.insert(
            out.end(), t_.begin() + static_cast<std::ptrdiff_t>(group), t_.begin() + static_cast<std::ptrdiff_t>(with));
        out.push_back(word("UNION"));
        out.push_back(word("ALL"));
        out.push_back(word("SELECT"));
        out.insert(out.end(), total.begin(), total.end());
        out.insert(out.end(), source.begin(), source.end());
        out.push_back(symbol(")"));
        // The ordering stands outside the brackets, so it sorts the grouped rows and the total row
        // together.
        out.insert(out.end(), ordering.begin(), ordering.end());
        t_ = std::move(out);
    }

    // ---- TRUNCATE TABLE T ---------------------------------------------------------------------

    void truncate(std::vector<TranslatedStatement>& out)
    {
        if (t_.size() != 3 || !t_[1].is("table") || !nameLike(t_[2]))
            refuse("TRUNCATE in this shape", t_.size() > 1 ? 1 : 0);
        TranslatedStatement del;
        del.sql = "DELETE FROM " + t_[2].text;
        out.push_back(del);
        // SQL Server's TRUNCATE also restarts the identity.
        TranslatedStatement seq;
        // sqlite_sequence keeps the table's name as a text value, so the bare name goes into a
        // literal; NOCASE because SQLite matches table names without regard to case.
        seq.sql = "DELETE FROM sqlite_sequence WHERE name = " + stringLiteral(t_[2].name, "").text + " COLLATE NOCASE";
        out.push_back(seq);
    }

    // ---- DROP VIEW [IF EXISTS] a, b ----------------------------------------------------------

    // One statement a view, as SQLite drops one view at a time.
    void dropViews(std::vector<TranslatedStatement>& out)
    {
        const char* shape = "DROP VIEW in this shape";
        // DROP VIEW IF EXISTS a, dbo.b gives two statements, DROP VIEW IF EXISTS a and DROP VIEW
        // IF EXISTS b, which share this head. The dbo prefix is skipped below because stripDbo()
        // does not run for this statement.
        std::string head = "DROP VIEW ";
        std::size_t k = 2;
        if (k + 1 < t_.size() && t_[k].is("if") && t_[k + 1].is("exists")) {
            head += "IF EXISTS ";
            k += 2;
        }
        while (true) {
            if (k + 2 < t_.size() && t_[k].is("dbo") && t_[k + 1].isSymbol("."))
                k += 2;
            if (k >= t_.size() || !nameLike(t_[k]) || (t_[k].kind == Kind::Word && isSqlKeyword(t_[k].text)))
                refuse(shape, k);
            TranslatedStatement s;
            s.sql = head + t_[k].text;
            s.viewChange = TranslatedStatement::ViewChange::Dropped;
            s.viewName = t_[k].name;
            out.push_back(std::move(s));
            if (++k == t_.size())
                return;
            if (!t_[k].isSymbol(","))
                refuse(shape, k);
            ++k;
        }
    }

    // ---- EXEC name literal, ... ---------------------------------------------------------------

public:
    // The value of a number literal: an integer (decimal, or hexadecimal after "0x") or, with a
    // point or an exponent, a float. Nothing for one that is no number at all ("1.2.3", "0x"); a
    // number no integer or float holds sets outOfRange.
    static std::optional<Value> number(const std::string& literal, bool negative, bool& outOfRange)
    {
        const bool hex = literal.size() > 1 && (literal[1] == 'x' || literal[1] == 'X');
        // from_chars() takes no 0x, so it is cut off and 0x1F is read as 1F in base 16, giving 31.
        // The minus sign is parsed with the digits, because the lowest 64-bit integer has no
        // positive counterpart.
        const std::string n = (negative ? "-" : "") + (hex ? literal.substr(2) : literal);
        const char* end = n.data() + n.size();
        std::optional<Value> value;
        std::from_chars_result r {};
        // Hexadecimal is ruled out first, since the E in 0x1E is a digit.
        if (!hex && literal.find_first_of(".eE") != std::string::npos) {
            double d = 0;
            r = std::from_chars(n.data(), end, d);
            value = Value(d);
        } else {
            std::int64_t i = 0;
            r = std::from_chars(n.data(), end, i, hex ? 16 : 10);
            value = Value(i);
        }
        outOfRange = r.ec == std::errc::result_out_of_range;
        // r.ptr stops short of the end for 1.2.3, and "0x" leaves no digits at all. A number out
        // of range also gives nothing, so callers must look at outOfRange first.
        if (r.ec != std::errc() || r.ptr != end)
            return std::nullopt;
        return value;
    }

    // Parses literal arguments from k to the end of the statement.
    static std::vector<ProcedureArgument> parseArguments(const Toks& t, std::size_t k, const std::string& what)
    {
        std::vector<ProcedureArgument> args;
        // Argument numbers in messages count from 1. t must hold at least one token, as the last
        // one's offset serves when the text ends too early.
        auto bad = [&](std::size_t at, std::size_t number) -> TranslationError {
            return TranslationError(what + " argument " + std::to_string(number) + " is not a literal",
                at < t.size() ? t[at].offset : t.back().offset);
        };
        while (k < t.size()) {
            if (args.empty() && t[k].isSymbol(";") && k + 1 == t.size())
                break;
            ProcedureArgument a;
            if (t[k].kind == Kind::Variable && k + 1 < t.size() && t[k + 1].isSymbol("=")) {
                a.name = t[k].text.substr(1);
                k += 2;
            }
            if (k >= t.size())
                throw bad(k, args.size() + 1);
            bool negative = false;
            // k stays on a sign and v goes to the value; where v must equal k, as for strings and
            // NULL, no sign is allowed.
            std::size_t v = k;
            if (t[v].isSymbol("-") || t[v].isSymbol("+")) {
                negative = t[v].isSymbol("-");
                ++v;
            }
            if (v >= t.size())
                throw bad(k, args.size() + 1);
            if (t[v].kind == Kind::String && v == k) {
                a.value = Value(t[v].name);
            } else if (t[v].kind == Kind::Number) {
                bool outOfRange = false;
                std::optional<Value> n = number(t[v].text, negative, outOfRange);
                if (outOfRange)
                    throw TranslationError(
                        what + " argument " + std::to_string(args.size() + 1) + " is a number out of range",
                        t[k].offset);
                if (!n)
                    throw bad(k, args.size() + 1);
                a.value = std::move(*n);
            } else if (t[v].is("null") && v == k) {
                a.value = Value();
            } else {
                throw bad(k, args.size() + 1);
            }
            args.push_back(std::move(a));
            k = v + 1;
            if (k < t.size() && t[k].isSymbol(";") && k + 1 == t.size())
                break;
            if (k < t.size()) {
                // The argument just read is the one reported: in EXEC p 1 + 2 the '+' stands where
                // a comma should, and the message names argument 1.
                if (!t[k].isSymbol(","))
                    throw bad(k, args.size());
                if (k + 1 >= t.size())
                    throw bad(k + 1, args.size() + 1);
                ++k;
            }
        }
        return args;
    }

private:
    ProcedureCall parseExec() const
    {
        std::size_t k = 1;
        // stripDbo() has not run for EXEC, so the prefix is skipped here.
        if (k + 2 < t_.size() && t_[k].is("dbo") && t_[k + 1].isSymbol("."))
            k += 2;
        if (k >= t_.size())
            refuse("EXEC without a procedure name", 0);
        if (t_[k].kind == Kind::Variable)
            refuse("EXEC @variable outside the navigation batch", k);
        if (t_[k].kind != Kind::Word || isSqlKeyword(t_[k].text) || t_[k].text.find_first_of("#$") != std::string::npos)
            refuse("EXEC of something other than a procedure name", k);
        ProcedureCall call;
        call.name = t_[k].text;
        call.arguments = parseArguments(t_, k + 1, "EXEC " + call.name);
        return call;
    }

    Toks t_;
    const TranslatorOptions& options_;
    std::string_view source_;
};

// The navigation batch, recognised whole:
//   declare @p varchar(20) select @p=<column> from sys_nav where vDep='<dept>'
//   if (@p is null or @p='') select null as <label> else exec @p @user='..', @name='..', @vDep='..'
ProcedureCall navigationBatch(const Toks& t)
{
    // k is the place in t that the helpers below test and move past. The batch must match this
    // fixed pattern up to the arguments; the first token that does not fit raises the error with
    // its offset.
    std::size_t k = 0;
    std::string var;
    auto fail = [&]() -> TranslationError {
        return TranslationError("DECLARE outside the navigation batch", k < t.size() ? t[k].offset : t.back().offset);
    };
    auto expectWord = [&](std::string_view w) {
        if (k >= t.size() || !t[k].is(w))
            throw fail();
        ++k;
    };
    auto expectSymbol = [&](std::string_view s) {
        if (k >= t.size() || !t[k].isSymbol(s))
            throw fail();
        ++k;
    };
    auto expectVar = [&]() {
        if (k >= t.size() || t[k].kind != Kind::Variable || text::lowerAscii(t[k].text) != var)
            throw fail();
        ++k;
    };
    expectWord("declare");
    if (k >= t.size() || t[k].kind != Kind::Variable || t[k].text.rfind("@@", 0) == 0)
        throw fail();
    // Kept in lower case, so that @P and @p are one variable in expectVar().
    var = text::lowerAscii(t[k++].text);
    if (k < t.size() && (t[k].is("varchar") || t[k].is("nvarchar")))
        ++k;
    else
        throw fail();
    if (k < t.size() && t[k].isSymbol("(")) {
        ++k;
        if (k >= t.size() || t[k].kind != Kind::Number)
            throw fail();
        ++k;
        expectSymbol(")");
    }
    expectWord("select");
    expectVar();
    expectSymbol("=");
    if (k >= t.size() || t[k].kind != Kind::Word || isSqlKeyword(t[k].text))
        throw fail();
    ProcedureCall call;
    ProcedureCall::NameLookup lookup;
    lookup.column = t[k++].text;
    expectWord("from");
    expectWord("sys_nav");
    expectWord("where");
    expectWord("vdep");
    expectSymbol("=");
    if (k >= t.size() || t[k].kind != Kind::String)
        throw fail();
    lookup.department = t[k++].name;
    expectWord("if");
    expectSymbol("(");
    expectVar();
    expectWord("is");
    expectWord("null");
    expectWord("or");
    expectVar();
    expectSymbol("=");
    if (k >= t.size() || t[k].kind != Kind::String || !t[k].name.empty())
        throw fail();
    ++k;
    expectSymbol(")");
    expectWord("select");
    expectWord("null");
    expectWord("as");
    if (k >= t.size() || !nameLike(t[k]))
        throw fail();
    lookup.emptyLabel = t[k++].text;
    expectWord("else");
    expectWord("exec");
    expectVar();
    // k is behind exec @p here. The procedure's name is not in the text but comes from a table, so
    // call.name is left as it is and the lookup describes where to find it.
    call.arguments = StatementTranslator::parseArguments(t, k, "exec @p");
    call.lookup = std::move(lookup);
    return call;
}

// Splits a text into statements at top level: at ';', and where T-SQL starts a new statement.
std::vector<Toks> splitStatements(const Toks& all)
{
    std::vector<Toks> out;
    Toks cur;
    int depth = 0;
    bool seenSelect = false, seenValues = false;
    auto flush = [&] {
        // Empty pieces are dropped, so ;; adds no statement and each result has a first token.
        if (!cur.empty())
            out.push_back(std::move(cur));
        cur.clear();
        seenSelect = seenValues = false;
    };
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Token& x = all[k];
        // Inside brackets nothing starts a statement, so the SELECT of a subquery stays where it
        // is.
        if (depth == 0) {
            if (x.isSymbol(";")) {
                flush();
                continue;
            }
            bool starts = false;
            // After CREATE, DROP or ALTER only a ';' ends the statement, because the body of a
            // view or trigger holds words that would start one elsewhere.
            if (!cur.empty() && !isAny(cur[0], {"create", "drop", "alter"})) {
                if (isAny(x, {"insert", "update", "delete", "exec", "execute", "declare", "if", "truncate"})) {
                    starts = true;
                } else if (x.is("select")) {
                    // A SELECT may continue what came before: after UNION it is the next part, and
                    // after INSERT INTO t it supplies the rows. INSERT INTO t VALUES (1) SELECT 2
                    // is split, since VALUES has already supplied them.
                    const Token& p = cur.back();
                    if (isAny(p, {"union", "all", "except", "intersect"}) || p.isSymbol("("))
                        starts = false;
                    else if (cur[0].is("insert"))
                        starts = seenValues || seenSelect;
                    else if (cur[0].is("with"))
                        starts = seenSelect;
                    else
                        starts = true;
                }
            }
            if (starts)
                flush();
            if (isAny(x, {"exec", "execute"}) && cur.empty()) {
                // A procedure call takes the rest of the text: its arguments must all be literals.
                cur.assign(all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
                flush();
                break;
            }
            if (x.is("select"))
                seenSelect = true;
            if (x.is("values"))
                seenValues = true;
        }
        // A ')' too many is caught at once; a '(' left open shows only at the end.
        if (x.isSymbol("("))
            ++depth;
        else if (x.isSymbol(")") && --depth < 0)
            throw TranslationError("unbalanced ')'", x.offset);
        cur.push_back(x);
    }
    if (depth > 0)
        throw TranslationError("unbalanced '('", all.empty() ? 0 : all.back().offset);
    flush();
    return out;
}

} // namespace

bool TranslatedStatement::returnsRows() const
{
    if (call)
        return true;
    // Skips blanks and opening brackets, so (SELECT 1) counts as a SELECT. Six characters are
    // enough for the longest word compared.
    std::size_t b = sql.find_first_not_of(" \t\r\n(");
    if (b == std::string::npos)
        return false;
    const std::string head = text::lowerAscii(sql.substr(b, 6));
    return head == "select" || head.rfind("with", 0) == 0 || head.rfind("values", 0) == 0;
}

std::string Translation::text() const
{
    std::string r;
    for (const auto& s : statements) {
        if (!r.empty())
            r += ";\n";
        r += s.call ? s.call->text() : s.sql;
    }
    return r;
}

std::string stripDoubleQuotes(std::string_view s)
{
    // Drops double quotes but copies strings, bracketed names and comments as they are: SELECT "a"
    // FROM t WHERE b = '"' becomes SELECT a FROM t WHERE b = '"'. Each branch moves i on by at
    // least one, also for an unclosed part, which is copied to the end.
    std::string r;
    r.reserve(s.size());
    std::size_t i = 0;
    auto copyTo = [&](std::size_t end) {
        r.append(s.substr(i, end - i));
        i = end;
    };
    // End of the part opened at i and closed by `close`, where a doubled closer stays inside
    // ('it''s', [a]]b]); the rest of the text when it is never closed.
    auto closedAt = [&](char close) {
        for (std::size_t e = i + 1; e < s.size(); ++e) {
            if (s[e] != close)
                continue;
            if (e + 1 < s.size() && s[e + 1] == close) {
                ++e;
                continue;
            }
            return e + 1;
        }
        return s.size();
    };
    while (i < s.size()) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '\'') {
            copyTo(closedAt('\''));
        } else if (c == '[') {
            copyTo(closedAt(']'));
        } else if (c == '-' && next == '-') {
            const std::size_t e = s.find('\n', i);
            copyTo(e == std::string_view::npos ? s.size() : e);
        } else if (c == '/' && next == '*') {
            const std::size_t e = s.find("*/", i + 2);
            copyTo(e == std::string_view::npos ? s.size() : e + 2);
        } else {
            if (c != '"')
                r += c;
            ++i;
        }
    }
    return r;
}

Translation translateTsql(std::string_view tsql, const TranslatorOptions& options)
{
    Toks all = lexTsql(tsql);
    // lexTsql() puts an End token last even for an empty text, so there is one to remove.
    all.pop_back(); // End: trailing blanks and comments
    Translation result;
    if (all.empty())
        return result;
    if (all[0].is("declare")) {
        TranslatedStatement s;
        s.call = navigationBatch(all);
        result.statements.push_back(std::move(s));
        return result;
    }
    for (auto& statement : splitStatements(all)) {
        if (isAny(statement[0], {"declare", "if"}))
            throw TranslationError(text::lowerAscii(statement[0].text) + " outside the navigation batch", statement[0].offset);
        // Offsets count from the start of the whole text, so tsql is passed and not the piece.
        StatementTranslator(std::move(statement), options, tsql).run(result.statements);
    }
    return result;
}

} // namespace tarvix::db
