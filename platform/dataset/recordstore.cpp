/*
 * Keeps records by column: a slot number indexes parallel arrays of integers, reals or text cells,
 * next to a bitmap of nulls. A null cell reads as zero or empty in those arrays, so the bitmap has
 * to be asked first. Long byte values live in a pool per column, and the cell holds just their
 * offset and size. Replaced bytes count as garbage until compact rebuilds the pool, so cells, pool
 * and garbage count must change together.
 */
#include "platform/dataset/recordstore.h"

#include "platform/dataset/dataseterror.h"

#include <cstring>
#include <limits>

namespace tarvix::dataset {

namespace {

// Compacting costs one pass over the column; wait until it pays back at least a megabyte.
constexpr std::size_t kCompactAfter = 1u << 20;

void markNull(std::vector<std::uint64_t>& nulls, std::uint32_t slot, bool null)
{
    // Slot 70, for example, is bit 6 of word 1.
    const std::uint64_t bit = std::uint64_t {1} << (slot & 63);
    if (null)
        nulls[slot >> 6] |= bit;
    else
        nulls[slot >> 6] &= ~bit;
}

} // namespace

RecordStore::RecordStore(std::vector<FieldType> types)
{
    columns_.reserve(types.size());
    for (FieldType type : types) {
        Column column;
        column.type = type;
        column.storage = storageOf(type);
        columns_.push_back(std::move(column));
    }
}

RecordStore::Storage RecordStore::storageOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Bytes:
        return Storage::Bytes;
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return Storage::Real;
    // Whole numbers, booleans and money share 64-bit integers; value and set translate by type and
    // kind.
    default:
        return Storage::Integer;
    }
}

std::uint32_t RecordStore::addSlot()
{
    // Tested before any column grows, so a refused record leaves the store unchanged.
    if (slots_ == std::numeric_limits<std::uint32_t>::max())
        throw DataSetError("数据集的记录已达上限");
    const std::uint32_t slot = slots_++;
    for (Column& column : columns_) {
        // A fresh word has every bit set, so the slots it will hold start null.
        if ((slot & 63) == 0)
            column.nulls.push_back(~std::uint64_t {0});
        switch (column.storage) {
        case Storage::Integer:
            column.integers.push_back(0);
            break;
        case Storage::Real:
            column.reals.push_back(0);
            break;
        case Storage::Bytes:
            column.texts.emplace_back();
            break;
        }
    }
    return slot;
}

void RecordStore::clearSlot(std::uint32_t slot)
{
    for (std::size_t c = 0; c < columns_.size(); ++c)
        set(slot, c, Variant());
}

void RecordStore::reserve(std::size_t slots)
{
    for (Column& column : columns_) {
        // Rounds up to whole words of 64 slots: 65 slots need 2.
        column.nulls.reserve((slots + 63) / 64);
        switch (column.storage) {
        case Storage::Integer:
            column.integers.reserve(slots);
            break;
        case Storage::Real:
            column.reals.reserve(slots);
            break;
        case Storage::Bytes:
            column.texts.reserve(slots);
            break;
        }
    }
}

std::uint64_t RecordStore::offsetOf(const TextCell& cell)
{
    // The offset starts at byte 4 of the cell's data; memcpy moves it without any demand on
    // alignment.
    std::uint64_t offset;
    std::memcpy(&offset, cell.data.data() + 4, sizeof offset);
    return offset;
}

void RecordStore::setOffset(TextCell& cell, std::uint64_t offset)
{
    std::memcpy(cell.data.data() + 4, &offset, sizeof offset);
}

// The view points into the cell or the pool, so use it before the column changes again: a new
// slot, a longer text or a compaction can move either.
std::string_view RecordStore::bytes(std::uint32_t slot, std::size_t column) const
{
    const Column& c = columns_[column];
    const TextCell& cell = c.texts[slot];
    if (cell.size <= kInline)
        return {cell.data.data(), cell.size};
    return {c.pool.data() + offsetOf(cell), cell.size};
}

Variant RecordStore::value(std::uint32_t slot, std::size_t column) const
{
    if (isNull(slot, column))
        return {};
    const Column& c = columns_[column];
    switch (c.storage) {
    case Storage::Integer: {
        const std::int64_t v = c.integers[slot];
        if (c.type == FieldType::Boolean)
            return Variant(v != 0);
        // Money is kept as a count of 1/10,000 units, so 12.5 is stored as 125000.
        if (c.type == FieldType::Currency || c.type == FieldType::BCD)
            return Variant(Currency {v});
        return Variant(v);
    }
    case Storage::Real:
        if (c.type == FieldType::Float)
            return Variant(c.reals[slot]);
        return Variant::dateTime(c.reals[slot]);
    case Storage::Bytes: {
        const std::string_view b = bytes(slot, column);
        if (isBlobType(c.type)) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
            return Variant(Bytes(p, p + b.size()));
        }
        return Variant(std::string(b));
    }
    }
    return {};
}

void RecordStore::set(std::uint32_t slot, std::size_t column, const Variant& value)
{
    Column& c = columns_[column];
    // Null also resets the stored value and gives up pooled bytes, so the old value no longer
    // shows in the column's arrays.
    if (value.isNull()) {
        switch (c.storage) {
        case Storage::Integer:
            c.integers[slot] = 0;
            break;
        case Storage::Real:
            c.reals[slot] = 0;
            break;
        case Storage::Bytes:
            release(c, slot);
            break;
        }
        markNull(c.nulls, slot, true);
        return;
    }
    using Kind = Variant::Kind;
    switch (c.storage) {
    case Storage::Integer:
        if (value.kind() == Kind::Boolean)
            c.integers[slot] = value.asBoolean() ? 1 : 0;
        else if (value.kind() == Kind::Currency)
            c.integers[slot] = value.asCurrency().units;
        else
            c.integers[slot] = value.asInteger();
        break;
    case Storage::Real:
        c.reals[slot] = value.kind() == Kind::DateTime ? value.asDateTime() : value.asFloat();
        break;
    case Storage::Bytes:
        if (value.kind() == Kind::Bytes) {
            const Bytes& b = value.asBytes();
            setBytes(c, slot, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        } else {
            setBytes(c, slot, value.asText());
        }
        break;
    }
    // The null bit is cleared last, so a conversion or length error that throws above leaves a
    // null cell null.
    markNull(c.nulls, slot, false);
}

void RecordStore::setInteger(std::uint32_t slot, std::size_t column, std::int64_t value)
{
    // The column must have Integer storage, because the integers array of other columns stays
    // empty.
    Column& c = columns_[column];
    c.integers[slot] = value;
    markNull(c.nulls, slot, false);
}

void RecordStore::setBytes(std::uint32_t slot, std::size_t column, std::string_view value)
{
    Column& c = columns_[column];
    setBytes(c, slot, value);
    markNull(c.nulls, slot, false);
}

void RecordStore::removeLastSlot()
{
    if (slots_ == 0)
        return;
    const std::uint32_t slot = --slots_;
    for (Column& column : columns_) {
        switch (column.storage) {
        case Storage::Integer:
            column.integers.pop_back();
            break;
        case Storage::Real:
            column.reals.pop_back();
            break;
        case Storage::Bytes:
            // Releasing first counts the pooled bytes as garbage; once the cell is popped, nothing
            // would refer to them.
            release(column, slot);
            column.texts.pop_back();
            break;
        }
        // A word's slots not yet added read null, as a fresh word's do.
        if ((slot & 63) == 0)
            column.nulls.pop_back();
        else
            markNull(column.nulls, slot, true);
    }
}

void RecordStore::release(Column& column, std::uint32_t slot)
{
    TextCell& cell = column.texts[slot];
    if (cell.size > kInline)
        column.garbage += cell.size;
    // Size 0 makes the cell an inline, empty one; its old pool bytes stay where they are and are
    // merely counted.
    cell.size = 0;
}

void RecordStore::setBytes(Column& column, std::uint32_t slot, std::string_view value)
{
    if (value.size() > std::numeric_limits<std::uint32_t>::max())
        throw DataSetError("值太长，一个字段最多容纳4GB");
    TextCell& cell = column.texts[slot];
    const auto size = static_cast<std::uint32_t>(value.size());
    if (size <= kInline) {
        // The old size must still be in the cell here, because it tells whether pooled bytes are
        // being abandoned.
        release(column, slot);
        std::memcpy(cell.data.data(), value.data(), size);
        cell.size = size;
        return;
    }
    // Both sizes must exceed kInline, since a short value belongs in the cell. Replacing 100
    // pooled bytes with 60 leaves 40 as garbage.
    if (cell.size > kInline && size <= cell.size) {
        // A shorter value reuses the room of the longer one it replaces.
        std::memcpy(column.pool.data() + offsetOf(cell), value.data(), size);
        column.garbage += cell.size - size;
        cell.size = size;
        return;
    }
    release(column, slot);
    setOffset(cell, column.pool.size());
    column.pool.append(value);
    // The size must be set before compacting: compact would take a cell still at size 0 for an
    // inline one and leave its offset stale.
    cell.size = size;
    // Both limits keep copying rare: a 3 MiB pool with 1.2 MiB of garbage waits, with 1.6 MiB it
    // is rebuilt. The branches above return before this test, so garbage they leave waits for a
    // later append.
    if (column.garbage > kCompactAfter && column.garbage > column.pool.size() / 2)
        compact(column);
}

void RecordStore::compact(Column& column)
{
    std::string pool;
    // The pool's size is the live bytes plus the garbage, so the difference is exactly what gets
    // copied.
    pool.reserve(column.pool.size() - column.garbage);
    for (TextCell& cell : column.texts) {
        if (cell.size <= kInline)
            continue;
        const std::uint64_t offset = pool.size();
        // The old offset has to be read before setOffset overwrites it.
        pool.append(column.pool, offsetOf(cell), cell.size);
        setOffset(cell, offset);
    }
    column.pool = std::move(pool);
    column.garbage = 0;
}

// Records are renumbered from 0 in the order listed, and a slot listed twice is copied twice.
RecordStore RecordStore::copySlots(const std::vector<std::uint32_t>& slots) const
{
    std::vector<FieldType> types;
    types.reserve(columns_.size());
    for (const Column& c : columns_)
        types.push_back(c.type);
    RecordStore out(std::move(types));
    out.reserve(slots.size());
    for (std::uint32_t slot : slots) {
        const std::uint32_t to = out.addSlot();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (isNull(slot, i))
                continue;
            const Column& from = columns_[i];
            Column& into = out.columns_[i];
            switch (from.storage) {
            case Storage::Integer:
                into.integers[to] = from.integers[slot];
                break;
            case Storage::Real:
                into.reals[to] = from.reals[slot];
                break;
            case Storage::Bytes:
                // The bytes go into the copy's own pool, so the garbage of the source is left
                // behind.
                out.setBytes(into, to, bytes(slot, i));
                break;
            }
            markNull(into.nulls, to, false);
        }
    }
    return out;
}

} // namespace tarvix::dataset
