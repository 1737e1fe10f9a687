#pragma once

// Remote datasets in and out of client datasets. Query results arrive as remote datasets and
// are held in client datasets; postings send the current record (or every record) back.

#include "platform/remote/dataset.h"
#include "zaru/core/interfaces/platformtypes.h"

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

// Replaces the target's fields and records by the remote dataset's. The target's current
// index is deleted first, since it may name fields the new data lacks.
void FillClientDataSet(TClientDataSet& target, const tarvix::remote::DataSet& source);
