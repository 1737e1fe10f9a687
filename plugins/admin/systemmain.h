#pragma once

// Hollert, the administration plug-in: its client object and the functions it offers.

#include "plugins/base/describedclient.h"

#include <string>

// Unregistering leaves the user card, the menu authorization and the function settings.
class THollertClient final : public TDescribedPlugInClient {
public:
    THollertClient();
};

THollertClient& GetHollertClient();
// The connection and services every form of the plug-in works with. The connection raises when
// the plug-in has not registered or the host has none yet.
IConnection* GetClientConnection();
IServicesInterface* GetClientServices();

// Whether the user may get another login name or be deleted, as the database procedure decides;
// its refusal is shown. The procedure's errors reach the caller.
bool CheckUserData(const std::string& UserName);
