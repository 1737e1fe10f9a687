#include "plugins/customer/custmain.h"

#include "plugins/base/pluginexports.h"
#include "plugins/customer/cust_recordlist.h"
#include "zaru/core/interfaces/servicesinterface.h"

TARVIX_PLUGIN_EXPORTS(TCRMClient);

namespace {

enum class TFormKind { MDI, Modal };

struct TCustomerFunction {
    const char* Name;
    TFormKind Kind;
    const QMetaObject* Form;
    const char* AppLink;
};

// The functions of the plug-in, in registration order.
const TCustomerFunction kFunctions[] = {
    {"业务.跟进记录列表", TFormKind::MDI, &TCust_RecordListFm::staticMetaObject, "CustRecordList"},
};

} // namespace

void TCRMClient::GetClientAppLink(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("app://CustomerCentre", Buf, Len);
}

void TCRMClient::GetClientName(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("客户模块[Tarvix插件] ", Buf, Len);
}

void TCRMClient::GetClientVersion(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("Ver 5.0 最后更新于2013-07-01", Buf, Len);
}

void TCRMClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn)
{
    for (const TCustomerFunction& function : kFunctions) {
        if (function.Kind == TFormKind::MDI)
            Services->RegisterDLLMDIForm(function.Name, function.Form, PlugIn);
        else
            Services->RegisterDLLModalForm(function.Name, function.Form, PlugIn);
        Services->RegisterFunctionAttr(function.Name, "AppLink", function.AppLink);
    }
    SetPlugInServices(Services);
}

void TCRMClient::UnregisterFromHost(IServicesInterface* Services)
{
    for (const TCustomerFunction& function : kFunctions)
        Services->UnRegisterFunction(function.Name);
}

IConnection* GetClientConnection()
{
    return PlugInClient<TCRMClient>().GetClientConnection().get();
}

IServicesInterface* GetClientServices()
{
    return GetPlugInServices();
}
