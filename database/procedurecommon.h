#pragma once

#include "platform/db/connection.h"
#include "platform/db/executor.h"
#include "platform/db/procedure.h"
#include "platform/db/resultset.h"
#include "platform/db/tsqltranslator.h"
#include "platform/text/datetime.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::database {

// Where the procedures take "now" from; tests put the calendar where they need it.
using ProcedureClock = std::function<tarvix::text::DateTime()>;

// The arguments of one call laid out by the procedure's parameter names: positional ones in
// order, "@name = value" ones by name (without regard to case). Too many arguments, an unknown
// name or a parameter given twice is refused with DbError (Procedure).
class ProcedureArguments {
public:
    ProcedureArguments(std::string_view procedure, const std::vector<tarvix::db::ProcedureArgument>& given,
        std::initializer_list<std::string_view> parameters);

    // A missing argument or NULL reads as "".
    std::string text(std::size_t index) const;
    // A number, or a text holding a whole number; anything else (missing included) is refused.
    std::int64_t integer(std::size_t index) const;
    // 0 / NULL / missing are false, -1, 1 and any other number true.
    bool flag(std::size_t index) const;

private:
    [[noreturn]] void refuse(const std::string& what) const;

    std::string procedure_;
    std::vector<std::string> names_;
    std::vector<std::optional<tarvix::db::Value>> values_;
};

// Runs the system's T-SQL on the procedure's connection with ":name" parameters bound; the last
// result set, none when nothing returns rows.
std::optional<tarvix::db::ResultSet> runSql(
    tarvix::db::Connection& connection, std::string_view tsql, const tarvix::db::NamedValues& parameters = {});

// The translation runSql would use (same options and cache).
std::shared_ptr<const tarvix::db::Translation> translateSql(std::string_view tsql);

tarvix::db::ColumnInfo resultColumn(std::string name, tarvix::db::FieldType type, int size = 0);

} // namespace tarvix::database
