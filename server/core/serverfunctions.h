#pragma once

#include "platform/remote/functiongroup.h"

#include <functional>
#include <string>

namespace tarvix::server {

class GlobalDatasets;
class IniTextCache;
class TdmSrvr;
class UserMessages;

// What the functions answering from the server's own state work on; all must outlive the group.
struct ServerState {
    TdmSrvr& dm;
    IniTextCache& iniTexts;
    UserMessages& messages;
    GlobalDatasets& globalData;
    std::function<std::string()> casher; // the account set, asked at each call
    std::function<void()> clear; // empties the server's caches
};

// Adds GetRemoteCasher, GetServerDate, ClearMem, GetIniText, GetUserMsg, DelUserMsg,
// GetGlobalData and GetCustomData. The callbacks are called from worker threads.
void RegisterServerFunctions(remote::FunctionGroup& group, ServerState state);

} // namespace tarvix::server
