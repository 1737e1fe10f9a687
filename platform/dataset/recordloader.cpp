/*
 * Fills a RecordStore row by row. The first cell set after a row has ended opens a new slot
 * through rowSlot, and endRow or dropRow closes it; integers and texts that a field keeps
 * unchanged skip the Variant conversion.
 */
#include "platform/dataset/recordloader.h"

#include <string>

namespace tarvix::dataset {

namespace {

std::vector<FieldType> typesOf(const std::vector<FieldDef>& defs)
{
    checkFieldDefs(defs);
    std::vector<FieldType> types;
    types.reserve(defs.size());
    for (const FieldDef& d : defs)
        types.push_back(d.type);
    return types;
}

} // namespace

RecordLoader::RecordLoader(std::vector<FieldDef> defs, std::size_t expectedRows)
    : defs_(std::move(defs))
    , store_(typesOf(defs_))
{
    store_.reserve(expectedRows);
}

std::uint32_t RecordLoader::rowSlot()
{
    if (!open_) {
        store_.addSlot();
        open_ = true;
    }
    return store_.slotCount() - 1;
}

void RecordLoader::set(std::size_t column, const Variant& value)
{
    // Conversion comes before rowSlot, so a value that is refused adds no slot.
    const Variant kept = toFieldValue(defs_.at(column), value);
    store_.set(rowSlot(), column, kept);
}

void RecordLoader::setInteger(std::size_t column, std::int64_t value)
{
    if (keepsIntegerAsIs(defs_.at(column), value))
        store_.setInteger(rowSlot(), column, value);
    else
        set(column, Variant(value));
}

void RecordLoader::setText(std::size_t column, std::string_view value)
{
    if (keepsTextAsIs(defs_.at(column), value))
        store_.setBytes(rowSlot(), column, value);
    else
        set(column, Variant(std::string(value)));
}

void RecordLoader::endRow()
{
    // Calling rowSlot first keeps a row in which no cell was set, as a record of nulls.
    rowSlot();
    open_ = false;
}

void RecordLoader::dropRow()
{
    if (open_)
        store_.removeLastSlot();
    open_ = false;
}

} // namespace tarvix::dataset
