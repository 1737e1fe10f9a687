/*
 * Builds the insert and update texts for posting and picks the sent fields that go into them.
 * SentColumns matches a dataset's fields with the table's columns, the caller turns them into
 * Assignments, and the statement builders join the names into the SQL while the values travel
 * beside it as named parameters. Nothing is executed here.
 */
#include "server/core/postingsql.h"

#include <algorithm>

namespace tarvix::server {

namespace {

// ":v<i>" names the i-th assigned value.
std::string valueName(std::size_t i)
{
    return "v" + std::to_string(i);
}

} // namespace

BoundStatement InsertStatement(const TableColumns& table, const Assignments& values, const db::ColumnInfo& key)
{
    // An insert needs at least one column, so the key stands in, as in "insert into T (iNo) values
    // (null)".
    if (values.empty())
        return {"insert into " + table.name + " (" + key.name + ") values (null)", {}};
    BoundStatement s;
    std::string columns, parameters;
    // Columns and parameters grow in step: values for a and b give "(a, b) values (:v0, :v1)",
    // with v0 and v1 bound in that order.
    for (std::size_t i = 0; i < values.size(); ++i) {
        columns += i ? ", " : "";
        columns += values[i].first;
        parameters += i ? ", :" : ":";
        parameters += valueName(i);
        s.values.emplace_back(valueName(i), values[i].second);
    }
    s.sql = "insert into " + table.name + " (" + columns + ") values (" + parameters + ")";
    return s;
}

std::optional<BoundStatement> UpdateStatement(
    const TableColumns& table, const Assignments& values, const db::ColumnInfo& key, std::int64_t keyValue)
{
    if (values.empty())
        return std::nullopt;
    BoundStatement s;
    // The name "key" cannot clash with the assigned values, which are named v0, v1 and so on,
    // whatever their columns are called.
    s.values.emplace_back("key", db::Value(keyValue));
    std::string sets;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sets += i ? ", " : "";
        sets += values[i].first + " = :" + valueName(i);
        s.values.emplace_back(valueName(i), values[i].second);
    }
    s.sql = "update " + table.name + " set " + sets + " where " + key.name + " = :key";
    return s;
}

std::vector<SentColumn> SentColumns(
    const TableColumns& table, const remote::DataSet& data, std::initializer_list<std::string_view> leftOut)
{
    std::vector<SentColumn> sent;
    for (std::size_t i = 0; i < data.fieldCount(); ++i) {
        const db::ColumnInfo* c = table.column(data.fields()[i].name);
        // A sent field unknown to the table is skipped without an error, so clients may send
        // computed or joined columns.
        if (!c || std::any_of(leftOut.begin(), leftOut.end(), [&](std::string_view name) {
                return remote::equalsNoCase(c->name, name);
            }))
            continue;
        sent.push_back({i, c});
    }
    return sent;
}

} // namespace tarvix::server
