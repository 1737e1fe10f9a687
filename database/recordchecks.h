#pragma once

#include "database/procedurecommon.h"

#include <vector>

namespace tarvix::database {

// CheckCanDelete receipt type, key: one row, vMessage (the refusal text, '' when allowed) then
// iResult (0 = may delete). A party (customer, supplier, ...) is kept while contacts or
// follow-up records of its kind still refer to it.
std::optional<tarvix::db::ResultSet> CheckCanDelete(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments);

// CheckUserData user name: one row, bResult (true = the login name may change or the user be
// deleted) then vMessage (the refusal text). Refused while business records name the user as
// their owner, since they would be left to a name nobody logs in with.
std::optional<tarvix::db::ResultSet> CheckUserData(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments);

} // namespace tarvix::database
