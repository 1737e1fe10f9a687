#pragma once

// The client a plug-in makes of its description: the link, name and version it answers the host
// with, and the table of its functions, which it registers (then keeps the services for its
// forms) and takes back, but for those that stay, when the host lets it go.

#include "plugins/base/interfacedclient.h"
#include "plugins/base/pluginfunctions.h"

#include <span>

struct TPlugInDescription {
    const char* AppLink;
    const char* Name;
    const char* Version;
    std::span<const TPlugInFunction> Functions;
};

class TDescribedPlugInClient : public TPlugInClient {
public:
    void GetClientAppLink(char* Buf, std::int32_t& Len) override;
    void GetClientName(char* Buf, std::int32_t& Len) override;
    void GetClientVersion(char* Buf, std::int32_t& Len) override;
    void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
    void UnregisterFromHost(IServicesInterface* Services) override;

protected:
    // The function table outlives the client: a constant of the plug-in.
    explicit TDescribedPlugInClient(const TPlugInDescription& Description)
        : FDescription(Description)
    { }
    ~TDescribedPlugInClient() override = default;

private:
    const TPlugInDescription FDescription;
};
