/*
 * Converts tables between the remote call format and the client dataset, in both directions.
 * Inbound cells pass through incoming() and toVariant(), outbound fields through outgoing() and
 * toValue(), and empty fields travel as Null. Rows arrive either as a finished remote table,
 * copied by RtcDataSetToClientDataSet, or one value at a time through ClientDataSetRows. The
 * latter needs begin() first, then the value calls of a row followed by endRow(), and fill() last.
 * On both inbound paths a row that cannot be stored is logged and left out, and the rest still
 * load.
 */
#include "provider/datasetconversion.h"

#include "platform/dataset/clientdataset.h"

#include <QtGlobal>

#include <cstring>
#include <vector>

using tarvix::FieldType;
using tarvix::ValueClass;
using tarvix::dataset::Field;
using tarvix::dataset::Variant;
namespace remote = tarvix::remote;

namespace {

// Maps by the kind the value itself carries, whatever the field's declared type. Both integer
// widths end up as one Variant integer.
Variant toVariant(const remote::Value& value)
{
    switch (value.kind()) {
    case remote::Kind::Null:
        return {};
    case remote::Kind::Boolean:
        return value.asBoolean();
    case remote::Kind::Integer:
    case remote::Kind::LargeInt:
        return value.asInteger();
    case remote::Kind::Float:
        return value.asFloat();
    case remote::Kind::Currency:
        return value.asCurrency();
    case remote::Kind::DateTime:
        return Variant::dateTime(value.asDateTime().toDays());
    case remote::Kind::Text:
        return value.asText();
    case remote::Kind::Bytes:
        return value.asBytes();
    default:
        // Kinds that have no single-cell form end here; the message says that a field value cannot
        // be of that kind.
        throw remote::WrongKind("字段值不能是" + std::string(remote::kindName(value.kind())));
    }
}

remote::Value toValue(const Variant& value)
{
    switch (value.kind()) {
    case Variant::Kind::Null:
        return {};
    case Variant::Kind::Boolean:
        return value.asBoolean();
    case Variant::Kind::Integer:
        return value.asInteger();
    case Variant::Kind::Float:
        return value.asFloat();
    case Variant::Kind::Currency:
        return value.asCurrency();
    case Variant::Kind::DateTime:
        return remote::DateTime::fromDays(value.asDateTime());
    case Variant::Kind::Text:
        return value.asText();
    case Variant::Kind::Bytes:
        return value.asBytes();
    }
    // Reached only by a kind outside the list above, which is sent as Null.
    return {};
}

// A cell as the target field receives it, read by the remote field's value class. A zero
// date-time means "no date" to the platform, so it leaves the field empty.
Variant incoming(const remote::Value& cell, FieldType remoteType)
{
    if (cell.isNull())
        return {};
    switch (remote::valueClassOf(remoteType)) {
    case ValueClass::Text:
        return cell.kind() == remote::Kind::Text ? Variant(cell.asText()) : toVariant(cell);
    case ValueClass::Currency:
        return cell.kind() == remote::Kind::Currency ? Variant(cell.asCurrency()) : toVariant(cell);
    case ValueClass::DateTime:
        // Only a true date-time cell is tested for zero; a number in a date column goes on to
        // toVariant() as it is.
        if (cell.kind() == remote::Kind::DateTime && cell.asDateTime().ms == 0)
            return {};
        return toVariant(cell);
    case ValueClass::Other:
        break;
    }
    return toVariant(cell);
}

// 16-bit 1, 16-bit 0x0100, then the 32-bit length of what follows, all little-endian.
bool hasGraphicHeader(const tarvix::dataset::Bytes& bytes)
{
    constexpr std::size_t headerSize = 8;
    // The size test comes first, so the eight header bytes exist before they are read.
    if (bytes.size() < headerSize || bytes[0] != 1 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 1)
        return false;
    // The top byte is widened to unsigned before its shift, since 0x80 << 24 would not fit a
    // signed int. Bytes 10 00 00 00 (hex) give 16, so the header counts only if the whole blob is
    // 24 bytes long.
    const std::uint32_t rest = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint32_t(bytes[7]) << 24;
    return rest == bytes.size() - headerSize;
}

remote::Value blobValue(const Field& field)
{
    tarvix::dataset::Bytes bytes = field.asBytes();
    // Only the picture data goes out: a 24-byte value with a valid header is sent as its last 16
    // bytes. A graphic without that header is sent whole.
    if (field.dataType() == FieldType::Graphic && hasGraphicHeader(bytes))
        bytes.erase(bytes.begin(), bytes.begin() + 8);
    return remote::Value(std::move(bytes));
}

// Expects a field that is not null; both callers test isNull() first and send Null themselves.
remote::Value outgoing(const Field& field)
{
    // Tested before the value class, so a blob type goes as raw bytes whichever class it belongs
    // to.
    if (tarvix::isBlobType(field.dataType()))
        return blobValue(field);
    switch (field.valueClass()) {
    case ValueClass::Text:
        return field.asString();
    case ValueClass::Currency:
        return field.asCurrency();
    case ValueClass::DateTime:
        return remote::DateTime::fromDays(field.asDateTime());
    case ValueClass::Other:
        break;
    }
    return toValue(field.asVariant());
}

FieldType clientFieldType(FieldType remoteType)
{
    // The numbers come from the server, so the client column holds them as ordinary integers.
    return remoteType == FieldType::AutoInc ? FieldType::Integer : remoteType;
}

// Leaves the fields' required flags as they were, whatever happens in between.
class RequiredFlagsSuspended {
public:
    // Rows from the server may have nulls in required fields, and they must still be accepted. The
    // dataset has to outlive this object, which keeps only a reference to it.
    explicit RequiredFlagsSuspended(TClientDataSet& data)
        : data_(data)
    {
        for (std::size_t i = 0; i < data_.fieldCount(); ++i) {
            flags_.push_back(data_.field(i).required());
            data_.field(i).setRequired(false);
        }
    }
    ~RequiredFlagsSuspended()
    {
        // Flags are matched to fields by position, and both counts bound the loop in case the
        // number of fields has changed meanwhile.
        for (std::size_t i = 0; i < flags_.size() && i < data_.fieldCount(); ++i)
            data_.field(i).setRequired(flags_[i]);
    }
    // A copy would write the saved flags back a second time.
    RequiredFlagsSuspended(const RequiredFlagsSuspended&) = delete;
    RequiredFlagsSuspended& operator=(const RequiredFlagsSuspended&) = delete;

private:
    TClientDataSet& data_;
    std::vector<bool> flags_;
};

} // namespace

// With rebuild, the target is closed and gets its fields from the source. Without it, the target
// keeps its own fields, and columns are matched by name. Rows are appended in both cases.
void RtcDataSetToClientDataSet(const remote::DataSet& source, TClientDataSet& target, bool rebuild)
{
    if (rebuild) {
        target.close();
        auto& defs = target.fieldDefs();
        defs.clear();
        for (const remote::FieldDef& f : source.fields())
            if (f.name != kPageRowNumberField)
                defs.push_back({f.name, clientFieldType(f.type), f.size, f.required});
        target.createDataSet();
    }
    target.open();

    struct Column {
        std::size_t remote;
        std::size_t client;
    };
    std::vector<Column> columns;
    // Pairs column positions once, so that names are not looked up for each row. If a source of
    // row number, Code and Name rebuilds the target, the pairs are (1,0) and (2,1): the row number
    // has no client field and drops out.
    for (std::size_t i = 0; i < source.fieldCount(); ++i)
        if (const Field* f = target.findField(source.fields()[i].name))
            columns.push_back({i, static_cast<std::size_t>(f->index())});

    // Lives until the function returns, so the flags come back even if an exception leaves it.
    RequiredFlagsSuspended serverRows(target);
    target.disableControls();
    // Reused for each row. Every paired slot is assigned again before the append, so no value
    // carries over from the row before, and client fields without a remote column stay null.
    std::vector<Variant> values(target.fieldCount());
    for (std::size_t row = 0; row < source.rowCount(); ++row) {
        // The try is inside the loop, so a bad row costs only itself. The warning counts rows from
        // 1.
        try {
            for (const Column& c : columns)
                values[c.client] = incoming(source.cell(row, c.remote), source.fields()[c.remote].type);
            target.appendRecord(values);
        } catch (const std::exception& e) {
            qWarning("skipped remote row %zu: %s", row + 1, e.what());
        }
    }
    target.enableControls();
    target.first();
}

// Adds one row per call. To send several records in one table, pass rebuild for the first and not
// for the rest; later calls then fill the fields already there by name, and those without a source
// field are left unset.
void CurrentRecordToRtcDataSet(const TDataSet& source, remote::DataSet& target, bool rebuild)
{
    if (rebuild) {
        target = remote::DataSet();
        for (std::size_t i = 0; i < source.fieldCount(); ++i) {
            const Field& f = source.field(i);
            target.addField({f.fieldName(), f.dataType(), f.size(), f.required()});
        }
    }
    remote::Row& row = target.appendRow();
    // An empty field goes as Null: as "", 0 or day zero it would be stored as a value.
    for (std::size_t i = 0; i < target.fieldCount(); ++i)
        if (const Field* f = source.findField(target.fields()[i].name))
            row[i] = f->isNull() ? remote::Value() : outgoing(*f);
}

// The source is not const because its cursor walks through all rows. The cursor returns to its
// starting row on success, with controls disabled meanwhile so that bound views do not follow it.
remote::DataSet ClientDataSetToRtcDataSet(TDataSet& source)
{
    remote::DataSet data;
    for (std::size_t i = 0; i < source.fieldCount(); ++i) {
        const Field& f = source.field(i);
        data.addField({f.fieldName(), f.dataType(), f.size(), f.required()});
    }
    const tarvix::dataset::Bookmark here = source.bookmark();
    source.disableControls();
    try {
        for (source.first(); !source.eof(); source.next()) {
            remote::Row& row = data.appendRow();
            for (std::size_t i = 0; i < source.fieldCount(); ++i) {
                const Field& f = source.field(i);
                row[i] = f.isNull() ? remote::Value() : outgoing(f);
            }
        }
        // The bookmark may not name a row, for instance when the dataset is empty, so it is
        // checked before the jump.
        if (source.bookmarkValid(here))
            source.gotoBookmark(here);
    } catch (...) {
        // Disabling must be paired with enabling on this path as well, or the views would stay
        // frozen after the error.
        source.enableControls();
        throw;
    }
    source.enableControls();
    return data;
}

namespace {
// The largest size_t, which no real column position can reach.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
}

// Clears what an earlier table left behind, so one object can take several in turn. columns_ maps
// a remote position to a loader column: for fields A, row number, B it holds 0, kNone, 1.
void ClientDataSetRows::begin(const std::vector<remote::FieldDef>& fields, std::size_t rowCount)
{
    loader_.reset();
    failure_ = nullptr;
    columns_.assign(fields.size(), kNone);
    types_.clear();
    row_ = 0;
    rowFailed_ = false;
    std::vector<tarvix::dataset::FieldDef> defs;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const remote::FieldDef& f = fields[i];
        // Stored before the row number is skipped, so types_ stays indexed by remote position.
        types_.push_back(f.type);
        if (f.name == kPageRowNumberField)
            continue;
        columns_[i] = defs.size();
        defs.push_back({f.name, clientFieldType(f.type), f.size, f.required});
    }
    try {
        loader_.emplace(std::move(defs), rowCount);
    } catch (...) {
        // Raised by fill(), once the call is over: the reply itself was read.
        failure_ = std::current_exception();
    }
}

// All value calls go through here. Values are ignored for the row number column, when no loader
// could be made, and for the rest of a row after its first failure.
template <class Write> void ClientDataSetRows::keep(std::size_t field, Write write)
{
    const std::size_t to = columns_[field];
    if (to == kNone || !loader_ || rowFailed_)
        return;
    try {
        write(*loader_, to);
    } catch (const std::exception& e) {
        rowFailed_ = true;
        qWarning("skipped remote row %zu: %s", row_ + 1, e.what());
    }
}

void ClientDataSetRows::boolean(std::size_t field, bool b)
{
    keep(field, [&](auto& rows, std::size_t to) { rows.set(to, Variant(b)); });
}

void ClientDataSetRows::integer(std::size_t field, std::int64_t i)
{
    keep(field, [&](auto& rows, std::size_t to) { rows.setInteger(to, i); });
}

void ClientDataSetRows::real(std::size_t field, double d)
{
    keep(field, [&](auto& rows, std::size_t to) { rows.set(to, Variant(d)); });
}

void ClientDataSetRows::currency(std::size_t field, tarvix::Currency c)
{
    keep(field, [&](auto& rows, std::size_t to) { rows.set(to, Variant(c)); });
}

void ClientDataSetRows::dateTime(std::size_t field, remote::DateTime d)
{
    // A zero date-time in a date field is no date (see incoming()).
    if (d.ms == 0 && remote::valueClassOf(types_[field]) == ValueClass::DateTime)
        return;
    keep(field, [&](auto& rows, std::size_t to) { rows.set(to, Variant::dateTime(d.toDays())); });
}

void ClientDataSetRows::text(std::size_t field, std::string_view s)
{
    keep(field, [&](auto& rows, std::size_t to) { rows.setText(to, s); });
}

void ClientDataSetRows::bytes(std::size_t field, std::string_view b)
{
    // The view is copied into a byte array of its own, which the stored value then holds.
    keep(field, [&](auto& rows, std::size_t to) { rows.set(to, Variant(tarvix::dataset::Bytes(b.begin(), b.end()))); });
}

void ClientDataSetRows::endRow()
{
    // A failed row may already have some values written, so it is dropped as a whole.
    if (loader_) {
        if (rowFailed_)
            loader_->dropRow();
        else
            loader_->endRow();
    }
    // Reset for the next row. row_ also counts dropped rows, which keeps the numbers in warnings
    // equal to positions in the reply.
    rowFailed_ = false;
    ++row_;
}

// Hands the collected rows to the target. An error kept by begin() is raised first, before the
// target is touched.
void ClientDataSetRows::fill(TClientDataSet& target)
{
    if (failure_)
        std::rethrow_exception(failure_);
    if (!loader_)
        throw std::logic_error("no dataset arrived");
    // The active index is removed before the new rows and fields replace those it was built on.
    if (!target.indexName().empty())
        target.deleteIndex(target.indexName());
    target.load(std::move(*loader_));
    // The loader's content has been moved out, so a second fill() without a new begin() throws
    // instead of loading an empty shell.
    loader_.reset();
}
