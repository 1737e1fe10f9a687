/*
 * Replays an already decoded dataset into a sink: begin with the fields and row count, then for
 * each row a typed call per cell that is not Null, closed by endRow. To reach datasets inside a
 * reply, moveRowsToSink descends through records and arrays, replays each dataset it meets and
 * then empties it.
 */
#include "platform/remote/datasetsink.h"

namespace tarvix::remote {

namespace {

void giveCell(DataSetSink& sink, std::size_t field, const Value& cell)
{
    switch (cell.kind()) {
    case Kind::Null:
        break;
    case Kind::Boolean:
        sink.boolean(field, cell.asBoolean());
        break;
    case Kind::Integer:
    case Kind::LargeInt:
        sink.integer(field, cell.asInteger());
        break;
    case Kind::Float:
        sink.real(field, cell.asFloat());
        break;
    case Kind::Currency:
        sink.currency(field, cell.asCurrency());
        break;
    case Kind::DateTime:
        sink.dateTime(field, cell.asDateTime());
        break;
    case Kind::Text:
        sink.text(field, cell.asText());
        break;
    case Kind::Bytes: {
        const Bytes& b = cell.asBytes();
        sink.bytes(field, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        break;
    }
    default:
        // Datasets, records and arrays inside a cell have no call in the sink. The throw comes
        // midway: begin and the cells before this one have already been given.
        throw WrongKind("a dataset cell holds a " + std::string(kindName(cell.kind())));
    }
}

} // namespace

void giveRows(const DataSet& data, DataSetSink& sink)
{
    sink.begin(data.fields(), data.rowCount());
    for (const Row& row : data.rows()) {
        for (std::size_t i = 0; i < row.size(); ++i)
            giveCell(sink, i, row[i]);
        sink.endRow();
    }
}

void moveRowsToSink(Value& value, DataSetSink& sink)
{
    switch (value.kind()) {
    case Kind::DataSet: {
        DataSet& data = value.asDataSet();
        giveRows(data, sink);
        // The rows are dropped only after the sink has taken them all, so a throw from the sink
        // leaves this dataset whole. The new dataset copies the fields before the assignment
        // replaces them.
        data = DataSet(data.fields());
        break;
    }
    case Kind::Record:
        // A record's members are reached for writing by their names only.
        for (const auto& [name, member] : value.asRecord().entries())
            moveRowsToSink(*value.asRecord().find(name), sink);
        break;
    case Kind::Array:
        for (Value& element : value.asArray())
            moveRowsToSink(element, sink);
        break;
    default:
        break;
    }
}

} // namespace tarvix::remote
