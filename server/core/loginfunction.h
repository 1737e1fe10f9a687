#pragma once

#include "platform/remote/functiongroup.h"

namespace tarvix::server {

class SessionTable;
class TdmSrvr;

// Adds RemoteLogin: runs the login procedure with the user name, password, computer name and
// adapter address quoted into its call, and answers the Record "1" (accepted), "2" (refusal
// text, "" when accepted), "3" (the procedure's result without the password column). A name
// longer than any user's is refused at once, the procedure unasked ("3" holds only Result and
// Msg). An accepted login opens a session, handed to the caller with the reply, and ends the one
// the caller came with. A failing call is an Error.
// Adds RemoteLogout: ends the caller's session; True.
void RegisterLoginFunction(remote::FunctionGroup& group, TdmSrvr& dm, SessionTable& sessions);

} // namespace tarvix::server
