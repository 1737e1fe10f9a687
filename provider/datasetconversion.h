#pragma once

// Remote datasets in and out of client datasets. Query results arrive as remote datasets and
// are held in client datasets; postings send the current record (or every record) back.

#include "platform/dataset/recordloader.h"
#include "platform/remote/dataset.h"
#include "platform/remote/datasetsink.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <exception>
#include <optional>
#include <vector>

// The row-number column the paging statements add; dropped on arrival (exact letter case).
inline constexpr char kPageRowNumberField[] = "Row_numberID";

// Appends every remote row to the target and moves it to its first record. With rebuild the
// target first takes the remote field list (integer for integer and auto-increment fields).
// A row that cannot be appended is skipped and logged. Blank texts in required text fields
// are the server's own data, so the required check waits for what users type.
void RtcDataSetToClientDataSet(const tarvix::remote::DataSet& source, TClientDataSet& target, bool rebuild);

// Appends one remote row holding the source's current record. With rebuild the remote field
// list is first made from the source's fields. A picture that starts with the platform's
// 8-byte graphic header is sent without it.
void CurrentRecordToRtcDataSet(const TDataSet& source, tarvix::remote::DataSet& target, bool rebuild);

// Every field and every record of the source, nulls kept; the cursor comes back where it was.
tarvix::remote::DataSet ClientDataSetToRtcDataSet(TDataSet& source);

// A reply's dataset decoded straight into client records (a DataSetSink given to the call):
// the records RtcDataSetToClientDataSet with rebuild makes of the same dataset, built once
// instead of as remote values first. For replies holding one dataset; of several, the last.
class ClientDataSetRows final : public tarvix::remote::DataSetSink {
public:
    // Replaces the target's fields and records by the dataset's; the target's current index is
    // deleted first, since it may name fields the new data lacks. Throws DataSetError for fields
    // no dataset can take, leaving the target as it was.
    void fill(TClientDataSet& target);

    void begin(const std::vector<tarvix::remote::FieldDef>& fields, std::size_t rowCount) override;
    void boolean(std::size_t field, bool b) override;
    void integer(std::size_t field, std::int64_t i) override;
    void real(std::size_t field, double d) override;
    void currency(std::size_t field, tarvix::Currency c) override;
    void dateTime(std::size_t field, tarvix::remote::DateTime d) override;
    void text(std::size_t field, std::string_view s) override;
    void bytes(std::size_t field, std::string_view b) override;
    void endRow() override;

private:
    // Writes one cell into its client column, unless the field is dropped; a cell that cannot be
    // kept drops its row, logged once.
    template <class Write> void keep(std::size_t field, Write write);

    std::optional<tarvix::dataset::RecordLoader> loader_;
    std::exception_ptr failure_; // of the field list
    std::vector<std::size_t> columns_; // remote field -> client column; kNone when dropped
    std::vector<tarvix::FieldType> types_; // remote field types
    std::size_t row_ = 0;
    bool rowFailed_ = false;
};
