#pragma once

// Hollert, the administration plug-in: its client object and the functions it offers.

#include "plugins/base/interfacedclient.h"

class THollertClient final : public TPlugInClient {
public:
    void GetClientAppLink(char* Buf, std::int32_t& Len) override;
    void GetClientName(char* Buf, std::int32_t& Len) override;
    void GetClientVersion(char* Buf, std::int32_t& Len) override;
    // Registers the plug-in's functions and keeps the services for its forms.
    void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
    void UnregisterFromHost(IServicesInterface* Services) override;
};

THollertClient& GetHollertClient();
// The connection and services every form of the plug-in works with.
IConnection* GetClientConnection();
IServicesInterface* GetClientServices();
