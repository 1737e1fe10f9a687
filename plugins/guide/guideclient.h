#pragma once

// Guide, the start-page plug-in: its client object and the one function it offers, "Guide"
// (app://Guide), which the shell opens after login and from its toolbar.

#include "plugins/base/pluginexports.h"

class TGuideClient final : public TPlugInClient {
public:
    void GetClientAppLink(char* Buf, std::int32_t& Len) override;
    void GetClientName(char* Buf, std::int32_t& Len) override;
    void GetClientVersion(char* Buf, std::int32_t& Len) override;
    void RegisterToHost(IServicesInterface* Services, TObject* PlugIn) override;
    void UnregisterFromHost(IServicesInterface* Services) override;
};
