#include "server/core/remotedataset.h"

#include "platform/text/datetime.h"

#include <cmath>

namespace tarvix::server {

remote::FieldType RemoteFieldType(const db::ColumnInfo& column)
{
    switch (column.type) {
    case db::FieldType::Text:
        // A text without declared size (an expression) has no limit the client could use.
        return column.size > 0 ? remote::FieldType::String : remote::FieldType::Memo;
    case db::FieldType::Integer:
        if (column.wide)
            return remote::FieldType::LargeInt;  // a client's integer field holds 32 bits
        return column.autoIncrement ? remote::FieldType::AutoInc : remote::FieldType::Integer;
    case db::FieldType::Float:
        return remote::FieldType::Float;
    case db::FieldType::Boolean:
        return remote::FieldType::Boolean;
    case db::FieldType::DateTime:
        return remote::FieldType::DateTime;
    case db::FieldType::Blob:
        return remote::FieldType::Blob;
    }
    return remote::FieldType::Variant;
}

remote::Value RemoteCell(const db::Value& value, remote::FieldType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case remote::FieldType::Boolean:
        if (value.isInteger() || value.isFloat())
            return value.asFloat() != 0;
        break;
    case remote::FieldType::DateTime:
        if (value.isText()) {
            if (const auto days = text::tryParseDateTime(value.asText()))
                return remote::DateTime::fromDays(*days);
        } else if (value.isFloat() || value.isInteger()) {
            const double days = value.asFloat();
            if (std::isfinite(days) && std::fabs(days) <= 2.0e6)
                return remote::DateTime::fromDays(days);
        }
        break;
    case remote::FieldType::Blob:
        if (value.isBlob())
            return remote::Bytes(value.asBlob());
        if (value.isText()) {
            const std::string& s = value.asText();
            return remote::Bytes(s.begin(), s.end());
        }
        break;
    default:
        break;
    }
    if (value.isInteger())
        return value.asInteger();
    if (value.isFloat())
        return value.asFloat();
    if (value.isBlob())
        return remote::Bytes(value.asBlob());
    return value.asText();
}

remote::DataSet ToRemoteDataSet(const db::ResultSet& result)
{
    remote::DataSet data;
    std::vector<remote::FieldType> types;
    types.reserve(result.columns.size());
    for (const db::ColumnInfo& column : result.columns) {
        const remote::FieldType type = RemoteFieldType(column);
        types.push_back(type);
        const int size = type == remote::FieldType::String ? column.size : 0;
        data.addField({column.name, type, size, column.required});
    }
    data.reserveRows(result.rows.size());
    for (const auto& row : result.rows) {
        remote::Row cells;
        cells.reserve(row.size());
        for (std::size_t i = 0; i < row.size(); ++i)
            cells.push_back(RemoteCell(row[i], types[i]));
        data.appendRow(std::move(cells));
    }
    return data;
}

} // namespace tarvix::server
