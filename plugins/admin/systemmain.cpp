#include "plugins/admin/systemmain.h"

#include "plugins/admin/sys_checkinput.h"
#include "plugins/base/pluginexports.h"
#include "plugins/base/pluginfunctions.h"

TARVIX_PLUGIN_EXPORTS(THollertClient);

namespace {

// The functions of the plug-in, in registration order; the other administration windows come
// with their own work.
const TPlugInFunction kFunctions[] = {
    {"系统管理.单据参数设置", TPlugInFunction::MDI, &TSys_CheckInputFm::staticMetaObject, "SysCheckInput"},
};

} // namespace

void THollertClient::GetClientAppLink(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("app://SysUserManage", Buf, Len);
}

void THollertClient::GetClientName(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("系统管理模块[Tarvix插件] ", Buf, Len);
}

void THollertClient::GetClientVersion(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("Ver 5.3 最后更新于 2013-10-30", Buf, Len);
}

void THollertClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn)
{
    TPlugInClient::RegisterToHost(Services, PlugIn);
    RegisterPlugInFunctions(Services, PlugIn, kFunctions);
    SetPlugInServices(Services);
}

void THollertClient::UnregisterFromHost(IServicesInterface* Services)
{
    TPlugInClient::UnregisterFromHost(Services);
    UnregisterPlugInFunctions(Services, kFunctions);
}

THollertClient& GetHollertClient()
{
    return PlugInClient<THollertClient>();
}

IConnection* GetClientConnection()
{
    return GetHollertClient().GetClientConnection().get();
}

IServicesInterface* GetClientServices()
{
    return GetPlugInServices();
}
