#pragma once

#include "platform/db/resultset.h"
#include "platform/remote/dataset.h"

namespace tarvix::server {

// A read result as the remote dataset the client receives: every column with its type, size
// and required flag, every row. NULL stays a cell without value; blobs travel as bytes; dates
// stored as text become date-times.
remote::DataSet ToRemoteDataSet(const db::ResultSet& result);

// The field type a column travels as.
remote::FieldType RemoteFieldType(const db::ColumnInfo& column);

// One cell for a field of that type. A stored value that does not fit the type (a text that is
// no date in a date column) travels as it is rather than being lost.
remote::Value RemoteCell(const db::Value& value, remote::FieldType type);

} // namespace tarvix::server
