#pragma once

// Records made beside a dataset and given to it whole (ClientDataSet::load): each cell is kept as
// its field keeps a value set on it, as appending the records one by one would keep them, but
// no cursor, view or event takes part until the end. For large results arriving at once.

#include "platform/dataset/fieldvalue.h"
#include "platform/dataset/recordstore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvix::dataset {

class RecordLoader {
public:
    // Throws DataSetError for definitions no dataset can take (checkFieldDefs).
    explicit RecordLoader(std::vector<FieldDef> defs, std::size_t expectedRows = 0);

    const std::vector<FieldDef>& fieldDefs() const { return defs_; }
    // The rows ended so far.
    std::size_t rowCount() const { return store_.slotCount() - (open_ ? 1 : 0); }

    // Cells of the row under way; a cell not set stays null. A value its field cannot keep throws
    // DataSetError naming both, as the field would, and leaves the cell as it was.
    void set(std::size_t column, const Variant& value);
    void setInteger(std::size_t column, std::int64_t value);
    void setText(std::size_t column, std::string_view value);
    // Keeps the row under way; the next cell starts another.
    void endRow();
    // Forgets the row under way.
    void dropRow();

private:
    friend class ClientDataSet;
    std::uint32_t rowSlot();

    std::vector<FieldDef> defs_;
    RecordStore store_;
    bool open_ = false; // the last slot is the row under way
};

} // namespace tarvix::dataset
