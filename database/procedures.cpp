/*
 * Maps procedure names to the functions that run them, binding the configured clock as a third
 * argument to the two that need the current time. A name not registered here goes to the fallback.
 */
#include "database/procedures.h"

#include "database/navprocedures.h"
#include "database/receiptno.h"
#include "database/recordchecks.h"
#include "database/serviceprocedures.h"
#include "database/userlogin.h"

namespace tarvix::database {

using namespace std::placeholders;

tarvix::db::ProcedureRegistry systemProcedures(const ProcedureOptions& options)
{
    tarvix::db::ProcedureRegistry registry;
    registry.add("SP_Sys_UserLogin", std::bind(SP_Sys_UserLogin, _1, _2, options.clock));
    registry.add("GetReceiptNo", std::bind(GetReceiptNo, _1, _2, options.clock));
    registry.add("CheckCanDelete", CheckCanDelete);
    registry.add("CheckUserData", CheckUserData);
    registry.add("SP_TransDataObjects", SP_TransDataObjects);
    registry.add("AutoTaskCount", AutoTaskCount);
    registry.add("SP_SendSMS", SP_SendSMS);
    // The capture makes the folder object part of the fallback, so it lives as long as that
    // function.
    registry.setFallback(
        [nav = NavProcedureFolder(options.navFolder)](std::string_view name) { return nav.resolve(name); });
    return registry;
}

} // namespace tarvix::database
