/*
 * Gives procedures written in C++ a common way to read their call arguments and run T-SQL.
 * ProcedureArguments sorts the given values into slots in the order of the declared parameters,
 * and its readers convert a slot by index or refuse with a message naming the procedure. runSql
 * and translateSql go through one shared translation cache.
 */
#include "database/procedurecommon.h"
#include "platform/text/textcompare.h"

#include "database/functionregistry.h"
#include "platform/db/dberror.h"
#include "platform/db/translationcache.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarvix::database {

using tarvix::db::DbError;
using tarvix::db::Value;

namespace {

tarvix::db::TranslationCache& procedureCache()
{
    // Set up on first use, which C++ guarantees happens once even when several threads arrive
    // together.
    static tarvix::db::TranslationCache& cache = tarvix::db::TranslationCache::forFunctions(databaseFunctions());
    return cache;
}

} // namespace

ProcedureArguments::ProcedureArguments(std::string_view procedure,
    const std::vector<tarvix::db::ProcedureArgument>& given, std::initializer_list<std::string_view> parameters)
    : procedure_(procedure)
    , names_(parameters.begin(), parameters.end())
    , values_(parameters.size())
{
    std::size_t position = 0;
    for (const auto& argument : given) {
        // names_.size() stands for no match. Only unnamed arguments advance position: with
        // parameters user, name and vDep, a call giving unnamed A, vDep B and unnamed C fills
        // slots 0, 2 and 1.
        std::size_t slot = names_.size();
        if (argument.name.empty()) {
            slot = position++;
            if (slot >= names_.size())
                refuse("参数过多（最多 " + std::to_string(names_.size()) + " 个）");
        } else {
            for (std::size_t i = 0; i < names_.size(); ++i)
                if (text::sameText(names_[i], argument.name))
                    slot = i;
            if (slot == names_.size())
                refuse("没有参数 @" + argument.name);
        }
        // This also catches a parameter given once by position and again by name.
        if (values_[slot])
            refuse("参数 @" + names_[slot] + " 重复");
        values_[slot] = argument.value;
    }
}

void ProcedureArguments::refuse(const std::string& what) const
{
    throw DbError(DbError::Kind::Procedure, "存储过程 " + procedure_ + ": " + what);
}

std::string ProcedureArguments::text(std::size_t index) const
{
    // at() throws for an index outside the parameters; a parameter the call left out reads as
    // empty text.
    return values_.at(index) ? values_[index]->asText() : std::string();
}

std::int64_t ProcedureArguments::integer(std::size_t index) const
{
    const auto& v = values_.at(index);
    if (v && v->isInteger())
        return v->asInteger();
    if (v && v->isText()) {
        const std::string& s = v->asText();
        std::int64_t n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The number must fill the whole text: "12x" leaves a rest, " 12" and "+12" do not parse,
        // and a value beyond 64 bits sets ec, so all of these are refused.
        if (!s.empty() && ec == std::errc() && end == s.data() + s.size())
            return n;
    }
    refuse("参数 @" + names_[index] + " 不是整数: " + (v ? v->asText() : std::string("(缺少)")));
}

bool ProcedureArguments::flag(std::size_t index) const
{
    const auto& v = values_.at(index);
    if (!v || v->isNull())
        return false;
    if (v->isText()) {
        const std::string& s = v->asText();
        // Text is true unless it is empty, "0" or "false" in any letter case, so "00" and "no"
        // count as true.
        return !s.empty() && s != "0" && !text::sameText(s, "false");
    }
    return v->asFloat() != 0;
}

std::optional<tarvix::db::ResultSet> runSql(
    tarvix::db::Connection& connection, std::string_view tsql, const tarvix::db::NamedValues& parameters)
{
    // The executor lives for this call only, while the cache it uses lasts for the whole process.
    tarvix::db::Executor executor(connection, procedureCache());
    return executor.query(tsql, parameters);
}

std::shared_ptr<const tarvix::db::Translation> translateSql(std::string_view tsql)
{
    return procedureCache().translate(tsql);
}

tarvix::db::ColumnInfo resultColumn(std::string name, tarvix::db::FieldType type, int size)
{
    tarvix::db::ColumnInfo column;
    column.name = std::move(name);
    column.type = type;
    column.size = size;
    column.typeDeclared = true;
    return column;
}

} // namespace tarvix::database
