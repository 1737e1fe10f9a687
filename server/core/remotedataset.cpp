/*
 * Turns database results into the datasets a remote client receives, by two routes that have to
 * agree. ToRemoteDataSet converts a result already in memory, while StreamRemoteDataSet writes
 * each row as the statement is stepped and settles the field definitions after the last one. Both
 * pass their cells through convertCell, which writes to a sink, so a cell is mapped the same way
 * whether it ends in a Value or goes straight to the writer. RemoteFieldType chooses the field
 * types for both.
 */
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
        // Width is tested before autoIncrement, so a wide identity column travels as LargeInt and
        // not as AutoInc.
        if (column.wide)
            return remote::FieldType::LargeInt; // a client's integer field holds 32 bits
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
    // A type outside the cases above becomes Variant, for which convertCell writes each cell in
    // the kind it is stored in.
    return remote::FieldType::Variant;
}

namespace {

remote::DateTime wireDate(double days)
{
    try {
        return remote::DateTime::fromDays(days);
    } catch (const text::DateTimeError& e) {
        throw CellError(e.what());
    }
}

// The one mapping of a stored cell to a wire cell, for a Value and for a writer alike.
template <class Sink> void convertCell(const db::CellView& cell, remote::FieldType type, Sink& sink)
{
    using CellKind = db::CellView::Kind;
    // Tested before the field type: a NULL let through would reach the last switch and be written
    // as a text.
    if (cell.kind == CellKind::Null)
        return sink.null();
    const bool number = cell.kind == CellKind::Integer || cell.kind == CellKind::Float;
    const double asFloat = cell.kind == CellKind::Integer ? static_cast<double>(cell.integerValue) : cell.floatValue;
    // A case returns only when the cell fits the field; a break hands it to the switch on the
    // stored kind below. In a Boolean field the integer 2 becomes true and 0 false, while a text
    // stays a text.
    switch (type) {
    case remote::FieldType::Boolean:
        if (number)
            return sink.boolean(asFloat != 0);
        break;
    case remote::FieldType::DateTime:
        if (cell.kind == CellKind::Text) {
            if (const auto days = text::tryParseDateTime(cell.bytes))
                return sink.dateTime(wireDate(*days));
        } else if (number && std::isfinite(asFloat) && std::fabs(asFloat) <= 2.0e6) {
            // NaN, infinities and numbers beyond two million either way do not get here and travel
            // as plain numbers. A number within that bound which fromDays refuses still fails the
            // call with CellError.
            return sink.dateTime(wireDate(asFloat));
        }
        break;
    case remote::FieldType::Blob:
        if (cell.kind == CellKind::Blob || cell.kind == CellKind::Text)
            return sink.bytes(cell.bytes);
        break;
    default:
        break;
    }
    switch (cell.kind) {
    case CellKind::Integer:
        return sink.integer(cell.integerValue);
    case CellKind::Float:
        return sink.real(cell.floatValue);
    case CellKind::Blob:
        return sink.bytes(cell.bytes);
    default:
        return sink.text(cell.bytes);
    }
}

// Has the same member functions as the dataset writer, so convertCell compiles against either.
// null() does nothing because a default Value already is the cell without value.
struct ValueSink {
    remote::Value value;
    void null() { }
    void boolean(bool b) { value = b; }
    void integer(std::int64_t i) { value = i; }
    void real(double d) { value = d; }
    void dateTime(remote::DateTime d) { value = d; }
    void text(std::string_view s) { value = remote::Value(s); }
    void bytes(std::string_view b) { value = remote::Bytes(b.begin(), b.end()); }
};

// The view points into the text or blob of v and copies nothing, so v must outlive it.
db::CellView viewOf(const db::Value& v)
{
    if (v.isInteger())
        return db::CellView::integer(v.asInteger());
    if (v.isFloat())
        return db::CellView::real(v.asFloat());
    if (v.isText())
        return db::CellView::text(v.textView());
    if (v.isBlob())
        return db::CellView::blob({reinterpret_cast<const char*>(v.asBlob().data()), v.asBlob().size()});
    return {};
}

} // namespace

remote::Value RemoteCell(const db::Value& value, remote::FieldType type)
{
    ValueSink sink;
    convertCell(viewOf(value), type, sink);
    return std::move(sink.value);
}

remote::Value StreamRemoteDataSet(
    db::Statement& statement, remote::Encoding encoding, std::optional<std::int64_t> numberAfter)
{
    const int n = statement.columnCount();
    const int cells = numberAfter ? n + 1 : n;
    std::vector<db::ColumnInfo> columns;
    std::vector<remote::FieldType> types; // as the cells are written; settled by the values when untyped
    columns.reserve(cells);
    for (int i = 0; i < n; ++i) {
        columns.push_back(statement.column(i));
        // A column without a declared type is written as Variant, since its type is known only
        // when all its values have been seen.
        types.push_back(columns.back().typeDeclared ? RemoteFieldType(columns.back()) : remote::FieldType::Variant);
    }
    if (numberAfter) {
        columns.emplace_back().name = kRowNumberColumn;
        types.push_back(remote::FieldType::Variant);
    }
    std::vector<db::ValueSummary> values(cells);
    auto writer = remote::DataSetWriter::create(encoding);
    std::int64_t number = numberAfter.value_or(0);
    while (statement.step()) {
        writer->beginRow(cells);
        for (int i = 0; i < n; ++i) {
            const db::CellView cell = statement.cell(i);
            if (!columns[i].typeDeclared)
                values[i].add(cell);
            convertCell(cell, types[i], *writer);
        }
        if (numberAfter) {
            // Incremented before use: with numberAfter 20 the first row is numbered 21.
            const auto cell = db::CellView::integer(++number);
            values[n].add(cell);
            convertCell(cell, types[n], *writer);
        }
        writer->endRow();
    }
    // The definitions come after the rows because an undeclared column takes its type from the
    // summary gathered in the loop; finish() joins them to the cells already written.
    std::vector<remote::FieldDef> fields;
    fields.reserve(cells);
    for (int i = 0; i < cells; ++i) {
        db::ColumnInfo& column = columns[i];
        if (!column.typeDeclared)
            db::typeByValues(column, values[i]);
        const remote::FieldType type = RemoteFieldType(column);
        // Only a String field carries a size; the others, Memo included, get 0.
        fields.push_back({column.name, type, type == remote::FieldType::String ? column.size : 0, column.required});
    }
    return writer->finish(std::move(fields));
}

void NumberRows(db::ResultSet& result, std::int64_t after)
{
    db::ColumnInfo column;
    column.name = kRowNumberColumn;
    db::ValueSummary values;
    for (auto& row : result.rows) {
        // The increment happens here, so the summary on the next line sees the same number as the
        // row. With after = 20, three rows get 21, 22 and 23.
        row.emplace_back(++after);
        values.add(db::CellView::integer(after));
    }
    db::typeByValues(column, values);
    // The column is added even when there are no rows, and comes last to match the cell appended
    // to each row.
    result.columns.push_back(std::move(column));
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
        // The types are looked up by cell position, so no row may hold more cells than the result
        // has columns. A CellError from one cell abandons the whole dataset.
        for (std::size_t i = 0; i < row.size(); ++i)
            cells.push_back(RemoteCell(row[i], types[i]));
        data.appendRow(std::move(cells));
    }
    return data;
}

} // namespace tarvix::server
