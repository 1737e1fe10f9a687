#pragma once

// Hollert, the administration plug-in: its client object and the functions it offers.

#include "plugins/base/interfacedclient.h"

#include <string>

class THollertClient final : public TPlugInClient {
public:
    void GetClientAppLink(char* Buf, std::int32_t& Len) override;
    void GetClientName(char* Buf, std::int32_t& Len) override;
    void GetClientVersion(char* Buf, std::int32_t& Len) override;
    // Registers the plug-in's functions and keeps the services for its forms.
    void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
    // The user card, the menu authorization and the function settings stay registered.
    void UnregisterFromHost(IServicesInterface* Services) override;
};

THollertClient& GetHollertClient();
// The connection and services every form of the plug-in works with. The connection raises when
// the plug-in has not registered or the host has none yet.
IConnection* GetClientConnection();
IServicesInterface* GetClientServices();

// Whether the user may get another login name or be deleted, as the database procedure decides;
// its refusal is shown. The procedure's errors reach the caller.
bool CheckUserData(const std::string& UserName);
