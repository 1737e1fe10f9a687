#pragma once

#include "database/procedurecommon.h"

#include <vector>

namespace tarvix::database {

// SP_TransDataObjects origin type, origin key, target type, target key: records the conversion
// in Sys_CustomerTrans. Keys must be whole numbers. No result.
std::optional<tarvix::db::ResultSet> SP_TransDataObjects(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments);

// AutoTaskCount user name, receipt type, table name: run after a save; this database keeps no
// task counts, so it only checks its arguments.
std::optional<tarvix::db::ResultSet> AutoTaskCount(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments);

// SP_SendSMS receipt type, table, text, customer flag, contact flag, keys, user name: one row whose
// vResult says that no message gateway is configured; nothing is sent.
std::optional<tarvix::db::ResultSet> SP_SendSMS(
    tarvix::db::Connection& connection, const std::vector<tarvix::db::ProcedureArgument>& arguments);

} // namespace tarvix::database
