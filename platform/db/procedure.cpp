/*
 * Writes a parsed procedure call back as T-SQL, and finds the body for a procedure name, first
 * among the registered ones and then through the fallback.
 */
#include "platform/db/procedure.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <cctype>

namespace tarvix::db {

namespace {

std::string literal(const Value& v)
{
    if (v.isNull())
        return "NULL";
    if (!v.isText())
        return v.asText();
    // A quote inside the text is doubled: O'Neil becomes 'O''Neil'.
    std::string r = "'";
    for (char c : v.asText()) {
        r += c;
        if (c == '\'')
            r += '\'';
    }
    return r + "'";
}

} // namespace

std::string ProcedureCall::text() const
{
    std::string r;
    if (lookup) {
        r = "declare @p varchar(20) select @p=" + lookup->column
            + " from sys_nav where vDep=" + literal(Value(lookup->department))
            + " if (@p is null or @p='') select null as " + lookup->emptyLabel + " else exec @p";
    } else {
        r = "EXEC " + name;
    }
    // A positional 5 and an argument x of 'a' give " 5, @x='a'" after the name, or after "exec @p"
    // for a lookup.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        r += i ? ", " : " ";
        if (!arguments[i].name.empty())
            r += "@" + arguments[i].name + "=";
        r += literal(arguments[i].value);
    }
    return r;
}

void ProcedureRegistry::add(std::string name, ProcedureBody body)
{
    // Adding a name again, in whatever case, replaces the earlier body.
    byKey_[text::lowerAscii(name)] = std::move(body);
}

const ProcedureBody* ProcedureRegistry::find(std::string_view name) const
{
    auto it = byKey_.find(text::lowerAscii(name));
    // The pointer stays good while other procedures are added, since a map does not move its
    // entries.
    return it == byKey_.end() ? nullptr : &it->second;
}

void ProcedureRegistry::setFallback(Fallback fallback)
{
    fallback_ = std::move(fallback);
}

ProcedureBody ProcedureRegistry::resolve(std::string_view name) const
{
    if (const ProcedureBody* body = find(name))
        return *body;
    return fallback_ ? fallback_(name) : ProcedureBody();
}

} // namespace tarvix::db
