#pragma once

#include "platform/remote/functiongroup.h"

namespace tarvix::server {

class TdmSrvr;

// Adds the query functions to the function group: GetRemoteQuery, GetRemoteExec, GetPageQuery,
// GetPageQueryEx, GetText, LoadStreamComm, SaveStreamComm. The data module must outlive the group.
void RegisterQueryFunctions(remote::FunctionGroup& group, TdmSrvr& dm);

} // namespace tarvix::server
