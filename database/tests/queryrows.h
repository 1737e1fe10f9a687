#pragma once

// Every row of a statement, read straight off a connection, for checks against the database.

#include "platform/db/connection.h"

#include <string>
#include <vector>

namespace tarvix::database::test {

using Rows = std::vector<std::vector<tarvix::db::Value>>;

inline Rows query(tarvix::db::Connection& connection, const std::string& sql)
{
    auto statement = connection.prepare(sql);
    Rows rows;
    while (statement->step()) {
        std::vector<tarvix::db::Value> row;
        for (int i = 0; i < statement->columnCount(); ++i)
            row.push_back(statement->value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tarvix::database::test
