#pragma once

// Quendra, the customer and supplier plug-in: its client object and the functions it offers.

#include "plugins/base/describedclient.h"

class TCRMClient final : public TDescribedPlugInClient {
public:
    TCRMClient();

    // The customer quota: how many customers the user may own (0: any number), and owns.
    std::int64_t GetMaxCustomerCount(const std::string& UserName);
    std::int64_t GetOwnedCustomerCount(const std::string& UserName);
};

// The connection and services every form of the plug-in works with.
IConnection* GetClientConnection();
IServicesInterface* GetClientServices();
