#include "plugins/admin/systemmain.h"

#include "plugins/admin/adminlists/checkinputlist.h"
#include "plugins/admin/menurightsform.h"
#include "plugins/admin/usermanageform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "plugins/base/pluginexports.h"
#include "plugins/base/pluginfunctions.h"
#include "zaru/core/dialogs.h"

#include <stdexcept>

namespace {

// The functions of the plug-in, in registration order.
const TPlugInFunction kFunctions[] = {
    {"系统管理.用户管理", TPlugInFunction::MDI, &TFmSys_UserManage::staticMetaObject, "SysUserManage"},
    {"系统管理.菜单管理", TPlugInFunction::MDI, &TSysMenuFm::staticMetaObject, "SysMenuManage"},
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
    const InterfacePtr<IConnection> connection = GetHollertClient().GetClientConnection();
    if (!connection)
        throw std::runtime_error("系统管理模块没有数据库连接");
    // The host's one connection lives until the process ends.
    return connection.get();
}

IServicesInterface* GetClientServices()
{
    return GetPlugInServices();
}

bool CheckUserData(const std::string& UserName)
{
    const auto rows
        = GetClientConnection()->OpenQuery("Exec CheckUserData '" + tarvix::text::quotesDoubled(UserName) + "'");
    rows->first();
    const bool allowed = !rows->eof() && rows->field(0).asBoolean();
    if (!allowed && !rows->eof() && rows->fieldCount() > 1)
        ShowMessage(rows->field(1).asString());
    return allowed;
}
