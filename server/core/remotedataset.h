#pragma once

#include "platform/db/resultset.h"
#include "platform/remote/dataset.h"
#include "platform/remote/datasetwriter.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tarvix::server {

// A stored value the wire cannot carry (a date outside the years 1 to 9999): the call fails with
// it, where a failing statement may only give nothing.
class CellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read result as the remote dataset the client receives: every column with its type, size
// and required flag, every row. NULL stays a cell without value; blobs travel as bytes; dates
// stored as text become date-times.
remote::DataSet ToRemoteDataSet(const db::ResultSet& result);

// The field type a column travels as.
remote::FieldType RemoteFieldType(const db::ColumnInfo& column);

// One cell for a field of that type. A stored value that does not fit the type (a text that is
// no date in a date column) travels as it is rather than being lost; one that cannot travel
// raises CellError.
remote::Value RemoteCell(const db::Value& value, remote::FieldType type);

// The rows of a statement stepped from its start, written into the encoding as they are read:
// the same dataset ToRemoteDataSet(readResult(statement)) gives, without copying a cell, for
// statements whose columns db::typedWithoutLookingBack accepts. With numberAfter, the rows also
// carry their number (numberAfter + 1 onward) in the last column, as NumberRows adds it.
remote::Value StreamRemoteDataSet(
    db::Statement& statement, remote::Encoding encoding, std::optional<std::int64_t> numberAfter = {});

// The column a list page numbers its rows in.
inline constexpr char kRowNumberColumn[] = "Row_numberID";

// Adds the column "Row_numberID" numbering the rows in their order from after + 1, typed as a
// column of those values reads.
void NumberRows(db::ResultSet& result, std::int64_t after);

} // namespace tarvix::server
