#include "plugins/guide/guideclient.h"

#include "plugins/base/pluginfunctions.h"
#include "plugins/guide/guidetabform.h"

namespace {

const TPlugInFunction kFunctions[] = {
    {"Guide", TPlugInFunction::MDI, &TGuideTabFm::staticMetaObject, "Guide"},
};

} // namespace

void TGuideClient::GetClientAppLink(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("app://Guide", Buf, Len);
}

void TGuideClient::GetClientName(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("Guide[TarvixDLL] ", Buf, Len);
}

void TGuideClient::GetClientVersion(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("Ver 5.0 2013-05-30", Buf, Len);
}

void TGuideClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn)
{
    RegisterPlugInFunctions(Services, PlugIn, kFunctions);
    SetPlugInServices(Services);
}

void TGuideClient::UnregisterFromHost(IServicesInterface* Services)
{
    UnregisterPlugInFunctions(Services, kFunctions);
}
