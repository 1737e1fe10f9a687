#pragma once

#include "database/procedurecommon.h"

#include <filesystem>

namespace tarvix::database {

struct ProcedureOptions {
    std::filesystem::path navFolder; // the server's Proc folder (see NavProcedureFolder)
    ProcedureClock clock = tarvix::text::now; // "now" for logins and receipt numbers
};

// The database's procedures for the EXEC dispatcher: SP_Sys_UserLogin, GetReceiptNo,
// CheckCanDelete, CheckUserData, SP_TransDataObjects, AutoTaskCount, SP_SendSMS, and for any
// other name the navigation procedure file of that name.
tarvix::db::ProcedureRegistry systemProcedures(const ProcedureOptions& options);

} // namespace tarvix::database
