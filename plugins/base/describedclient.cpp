/*
 * Answers the host's text queries from a fixed description and registers or withdraws the
 * plug-in's functions from the same table.
 */
#include "plugins/base/describedclient.h"

void TDescribedPlugInClient::GetClientAppLink(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer(FDescription.AppLink, Buf, Len);
}

void TDescribedPlugInClient::GetClientName(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer(FDescription.Name, Buf, Len);
}

void TDescribedPlugInClient::GetClientVersion(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer(FDescription.Version, Buf, Len);
}

void TDescribedPlugInClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn)
{
    TPlugInClient::RegisterToHost(Services, PlugIn);
    // An exception thrown while registering leaves before the next line, so the services are kept
    // only after the whole table went through.
    RegisterPlugInFunctions(Services, PlugIn, FDescription.Functions);
    SetPlugInServices(Services);
}

void TDescribedPlugInClient::UnregisterFromHost(IServicesInterface* Services)
{
    TPlugInClient::UnregisterFromHost(Services);
    UnregisterPlugInFunctions(Services, FDescription.Functions);
}
