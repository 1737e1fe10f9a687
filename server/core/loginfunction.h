#pragma once

#include "platform/remote/functiongroup.h"

namespace tarvix::server {

class TdmSrvr;

// Adds RemoteLogin: runs the login procedure with the user name, password, computer name and
// adapter address quoted into its call, and answers the Record "1" (accepted), "2" (refusal
// text, "" when accepted), "3" (the procedure's whole result). A failing call is an Error.
void RegisterLoginFunction(remote::FunctionGroup& group, TdmSrvr& dm);

} // namespace tarvix::server
