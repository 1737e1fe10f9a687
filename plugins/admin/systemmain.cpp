#include "plugins/admin/systemmain.h"

#include "plugins/admin/sys_checkinput.h"
#include "plugins/base/pluginexports.h"
#include "zaru/core/interfaces/servicesinterface.h"

TARVIX_PLUGIN_EXPORTS(THollertClient);

namespace {

enum class TFormKind { MDI, Modal };

struct TAdminFunction {
    const char* Name;
    TFormKind Kind;
    const QMetaObject* Form;
    const char* AppLink;
};

// The functions of the plug-in, in registration order; the other administration windows come
// with their own work.
const TAdminFunction kFunctions[] = {
    {"系统管理.单据参数设置", TFormKind::MDI, &TSys_CheckInputFm::staticMetaObject, "SysCheckInput"},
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
    for (const TAdminFunction& function : kFunctions) {
        if (function.Kind == TFormKind::MDI)
            Services->RegisterDLLMDIForm(function.Name, function.Form, PlugIn);
        else
            Services->RegisterDLLModalForm(function.Name, function.Form, PlugIn);
        Services->RegisterFunctionAttr(function.Name, "Applink", function.AppLink);
    }
    SetPlugInServices(Services);
}

void THollertClient::UnregisterFromHost(IServicesInterface* Services)
{
    TPlugInClient::UnregisterFromHost(Services);
    for (const TAdminFunction& function : kFunctions)
        Services->UnRegisterFunction(function.Name);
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
