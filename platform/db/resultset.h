#pragma once

#include "platform/db/connection.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvix::db {

// A fully read result: field definitions and rows.
struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Value>> rows;

    int columnIndex(std::string_view name) const;  // without regard to case; -1 when absent
};

// Reads every row of a stepped-from-the-start statement and types its columns.
// Columns without a declared type are typed by, in order: the first row's value; for a zero-row
// probe, the first row of `probe` (the same query with LIMIT 1) when given; the type letter of
// the name (i integer, n float, d date-time, b flag, v text, img blob); text.
ResultSet readResult(Statement &statement, const std::function<std::unique_ptr<Statement>()> &probe = {});

// Field type from a declared column type such as "VARCHAR(8)", "FLAG" or "DATETIME"; size set for texts.
bool fieldTypeFromDeclared(std::string_view declared, FieldType &type, int &size);
// Field type from the system's naming rule (type letter followed by an upper-case letter).
bool fieldTypeFromName(std::string_view name, FieldType &type);

} // namespace tarvix::db
