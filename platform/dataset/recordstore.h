#pragma once

#include "platform/dataset/variant.h"
#include "platform/datatypes/fieldtype.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::dataset {

// The rows of a client dataset, held column by column so a million rows of twenty fields stay
// compact and a sort or filter walks one array per field: numbers take 8 bytes, texts and
// binary values of up to 12 bytes live inside their 16-byte cell, longer ones in one byte pool
// per column. No cell allocates on its own.
//
// A record is addressed by its slot, which never changes while the store lives (bookmarks
// name slots); a deleted record's slot is cleared and not reused.
class RecordStore {
public:
    enum class Storage : std::uint8_t { Integer, Real, Bytes };

    RecordStore() = default;
    explicit RecordStore(std::vector<FieldType> types);

    std::size_t columnCount() const { return columns_.size(); }
    FieldType type(std::size_t column) const { return columns_[column].type; }
    Storage storage(std::size_t column) const { return columns_[column].storage; }
    std::uint32_t slotCount() const { return slots_; }

    std::uint32_t addSlot(); // every cell null
    void clearSlot(std::uint32_t slot);
    void reserve(std::size_t slots);

    bool isNull(std::uint32_t slot, std::size_t column) const
    {
        return (columns_[column].nulls[slot >> 6] >> (slot & 63)) & 1u;
    }
    // Integer storage: integers, Boolean as 0/1, currency in units of 1/10,000.
    std::int64_t integer(std::uint32_t slot, std::size_t column) const { return columns_[column].integers[slot]; }
    // Real storage: floats and date-times.
    double real(std::uint32_t slot, std::size_t column) const { return columns_[column].reals[slot]; }
    // Bytes storage: texts and binary values; valid until the column is written again.
    std::string_view bytes(std::uint32_t slot, std::size_t column) const;

    Variant value(std::uint32_t slot, std::size_t column) const;
    // `value` must have the kind the column's type keeps (a field converts it first) or be null.
    void set(std::uint32_t slot, std::size_t column, const Variant& value);

    // Writes of a value already of the column's storage kind, as set() stores it.
    void setInteger(std::uint32_t slot, std::size_t column, std::int64_t value);
    void setBytes(std::uint32_t slot, std::size_t column, std::string_view value);
    // Forgets the last slot, as if it had never been added.
    void removeLastSlot();

    // A store holding the given slots, in that order, as slots 0, 1, ...
    RecordStore copySlots(const std::vector<std::uint32_t>& slots) const;

    static Storage storageOf(FieldType type);

private:
    static constexpr std::size_t kInline = 12;

    struct TextCell {
        std::uint32_t size = 0;
        // Up to kInline bytes of the value, or (from byte 4) the offset of a longer one in the pool.
        std::array<char, kInline> data {};
    };

    struct Column {
        FieldType type = FieldType::String;
        Storage storage = Storage::Integer;
        std::vector<std::uint64_t> nulls; // one bit per slot, set when null
        std::vector<std::int64_t> integers;
        std::vector<double> reals;
        std::vector<TextCell> texts;
        std::string pool;
        std::size_t garbage = 0; // pool bytes no cell points to any more
    };

    void setBytes(Column& column, std::uint32_t slot, std::string_view value);
    void release(Column& column, std::uint32_t slot);
    void compact(Column& column);
    static std::uint64_t offsetOf(const TextCell& cell);
    static void setOffset(TextCell& cell, std::uint64_t offset);

    std::vector<Column> columns_;
    std::uint32_t slots_ = 0;
};

} // namespace tarvix::dataset
