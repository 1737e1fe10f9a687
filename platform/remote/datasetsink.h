#pragma once

// A reply dataset's rows handed to the caller as they are decoded, without a Value per cell:
// the reading counterpart of DataSetWriter. A large result goes straight into the caller's own
// storage instead of being built twice.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/remote/value.h"

namespace tarvix::remote {

class DataSetSink {
public:
    virtual ~DataSetSink() = default;

    // Once per dataset of the reply, before its rows; rowCount is what it declares, never more
    // than its bytes can hold, so it may be reserved for.
    virtual void begin(const std::vector<FieldDef>& fields, std::size_t rowCount) = 0;
    // Each row: one call per cell in field order (a Null cell calls nothing), then endRow. The
    // texts and bytes given are valid only during the call.
    virtual void boolean(std::size_t field, bool b) = 0;
    virtual void integer(std::size_t field, std::int64_t i) = 0;
    virtual void real(std::size_t field, double d) = 0;
    virtual void currency(std::size_t field, Currency c) = 0;
    virtual void dateTime(std::size_t field, DateTime d) = 0;
    virtual void text(std::size_t field, std::string_view s) = 0;
    virtual void bytes(std::size_t field, std::string_view b) = 0;
    virtual void endRow() = 0;
};

// Gives the dataset's fields and rows to the sink.
void giveRows(const DataSet& data, DataSetSink& sink);

// Gives the rows of every dataset in `value` (itself, or in its records and arrays, in the order
// they appear) to the sink and leaves the datasets with their fields alone, as a decoder with
// a sink leaves them. For replies decoded some other way first.
void moveRowsToSink(Value& value, DataSetSink& sink);

} // namespace tarvix::remote
