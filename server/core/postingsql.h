#pragma once

#include "platform/db/executor.h"
#include "platform/remote/dataset.h"
#include "server/core/postingunit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvix::server {

// The statements posting writes: names from the table's own column list, every value bound.

using Assignments = std::vector<std::pair<std::string, db::Value>>; // column -> value

struct BoundStatement {
    std::string sql;
    db::NamedValues values;
};

// The row as the values given (with none, a row of defaults: the key column set to NULL, which
// the database numbers).
BoundStatement InsertStatement(const TableColumns& table, const Assignments& values, const db::ColumnInfo& key);
// The values written into the row of that key; nothing to write without values.
std::optional<BoundStatement> UpdateStatement(
    const TableColumns& table, const Assignments& values, const db::ColumnInfo& key, std::int64_t keyValue);

// A sent field that the table has, with the column it is written to.
struct SentColumn {
    std::size_t field; // in the sent dataset
    const db::ColumnInfo* column;
};

// The fields of the sent dataset that the table has, in the order sent, leaving out the columns
// named in `leftOut` (letter case aside): the one rule of which sent fields are written.
std::vector<SentColumn> SentColumns(
    const TableColumns& table, const remote::DataSet& data, std::initializer_list<std::string_view> leftOut);

} // namespace tarvix::server
