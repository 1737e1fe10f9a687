#pragma once

// Quendra, the customer and supplier plug-in: its client object and the functions it offers.

#include "plugins/base/interfacedclient.h"

class TCRMClient final : public TPlugInClient {
public:
    void GetClientAppLink(char* Buf, std::int32_t& Len) override;
    void GetClientName(char* Buf, std::int32_t& Len) override;
    void GetClientVersion(char* Buf, std::int32_t& Len) override;
    // Registers the plug-in's functions and keeps the services for its forms.
    void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
    void UnregisterFromHost(IServicesInterface* Services) override;

    // The customer quota: how many customers the user may own (0: any number), and owns.
    std::int64_t GetMaxCustomerCount(const std::string& UserName);
    std::int64_t GetOwnedCustomerCount(const std::string& UserName);
};

// The connection and services every form of the plug-in works with.
IConnection* GetClientConnection();
IServicesInterface* GetClientServices();
