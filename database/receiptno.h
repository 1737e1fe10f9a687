#pragma once

#include "database/procedurecommon.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvix::database {

// The date part of a receipt number: in the rule's format the letters Y, M and D (either case)
// stand for the year ("YYYY" four digits, "YY" two), month and day digits ("MM", "DD"); any
// other character is kept. "YYMM" in October 2013 gives "1310".
std::string receiptDatePart(std::string_view format, tarvix::text::DateTime date);

// GetReceiptNo receipt name: one row whose first column vReceiptNo is the next number of the
// rule, prefix + date part + separator + running number padded with zeros to iLength digits.
// iCurrentValue is the number the next call issues; it starts again at 1 when the date part
// differs from vGenDate. The rule's row is advanced in one update, so concurrent callers never
// share a number. An unknown receipt name gives no row.
std::optional<tarvix::db::ResultSet> GetReceiptNo(tarvix::db::Connection& connection,
    const std::vector<tarvix::db::ProcedureArgument>& arguments, const ProcedureClock& clock);

} // namespace tarvix::database
