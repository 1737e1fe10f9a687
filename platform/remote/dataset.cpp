/*
 * Keeps rows and fields in step: fields come first and are refused once a row exists, and a
 * complete row is refused unless it has one cell per field, so a field's index is also its cell's
 * index.
 */
#include "platform/remote/dataset.h"

#include <stdexcept>

namespace tarvix::remote {

void DataSet::addField(FieldDef field)
{
    if (!rows_.empty())
        throw std::logic_error("fields are fixed once a dataset holds rows");
    fields_.push_back(std::move(field));
}

int DataSet::fieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (equalsNoCase(fields_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

Row& DataSet::appendRow()
{
    // The reference returned lasts only until another row is added, since a growing vector may
    // move its rows.
    rows_.emplace_back(fields_.size());
    return rows_.back();
}

void DataSet::appendRow(Row row)
{
    if (row.size() != fields_.size())
        throw std::invalid_argument(
            "a row holds " + std::to_string(row.size()) + " cells for " + std::to_string(fields_.size()) + " fields");
    rows_.push_back(std::move(row));
}

} // namespace tarvix::remote
