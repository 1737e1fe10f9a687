#pragma once

#include "platform/remote/functiongroup.h"

#include <functional>
#include <string>

namespace tarvix::server {

class TdmSrvr;

// Adds the functions that answer from the server's own state: GetRemoteCasher (the database name
// and the account set given by casher at each call), GetServerDate and ClearMem (clear runs
// whatever empties the server's caches). Both callbacks are called from worker threads.
void RegisterServerFunctions(remote::FunctionGroup& group, std::function<std::string()> casher,
                             std::function<void()> clear);

} // namespace tarvix::server
