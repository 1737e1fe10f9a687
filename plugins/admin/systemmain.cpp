/*
 * Registers the administration windows with the host and gives them shared access to its
 * connection and services. The function table ties each function name to a window class, and the
 * plug-in client is constructed from that table. The windows then reach the database through
 * GetClientConnection, which goes through the client object, as does the user check at the end.
 */
#include "plugins/admin/systemmain.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "plugins/admin/adminlists/checkinputlist.h"
#include "plugins/admin/adminlists/computerlist.h"
#include "plugins/admin/adminlists/functionslist.h"
#include "plugins/admin/adminlists/loglist.h"
#include "plugins/admin/adminlists/noticelist.h"
#include "plugins/admin/adminlists/pagerightslist.h"
#include "plugins/admin/adminlists/popupmenulist.h"
#include "plugins/admin/adminlists/receiptnolist.h"
#include "plugins/admin/adminlists/recordeditlist.h"
#include "plugins/admin/adminlists/workflowlist.h"
#include "plugins/admin/menurightsform.h"
#include "plugins/admin/systemuserform.h"
#include "plugins/admin/usermanageform.h"
#include "plugins/base/pluginexports.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <stdexcept>

namespace {

// The functions of the plug-in, in registration order; three stay when it unregisters.
constexpr auto kMDI = TPlugInFunction::MDI;
constexpr auto kStays = TPlugInFunction::Stays;
// A row gives the function name, how the window opens, its class as a Qt meta-object, a short
// identifier and an optional flag. Creating a widget through a meta-object needs an invokable
// constructor, so a new window class must declare one.
const TPlugInFunction kFunctions[] = {
    {"系统管理.系统用户", TPlugInFunction::Modal, &TSys_SystemUserFm::staticMetaObject, "SystemUser", kStays},
    {"系统管理.用户管理", kMDI, &TFmSys_UserManage::staticMetaObject, "SysUserManage"},
    {"系统管理.菜单管理", kMDI, &TSysMenuFm::staticMetaObject, "SysMenuManage", kStays},
    {"系统管理.日志管理", kMDI, &TFmSys_LogManage::staticMetaObject, "Sys_LogList"},
    {"系统管理.单号规则设置", kMDI, &TSys_ReceiptNoFM::staticMetaObject, "ReceiptNoSetup"},
    {"系统管理.公告设置", kMDI, &TSys_DicNoticeFM::staticMetaObject, "NoticeSetup"},
    {"系统管理.工作流设置", kMDI, &TSys_DicWorkFlowFM::staticMetaObject, "WorkFlowSetup"},
    {"系统管理.功能参数设置", kMDI, &TSys_FunctionsFm::staticMetaObject, "SysFunctions", kStays},
    {"系统管理.单据参数设置", kMDI, &TSys_CheckInputFm::staticMetaObject, "SysCheckInput"},
    {"系统管理.页签权限设置", kMDI, &TSys_DicPageFM::staticMetaObject, "PagecontrolSetup"},
    {"系统管理.计算机注册", kMDI, &TSys_MacFM::staticMetaObject, "SysMac"},
    {"系统管理.修改记录", kMDI, &TSys_RecordEditFm::staticMetaObject, "SysRecordEdit"},
    {"系统管理.打印菜单", kMDI, &TSys_PopupmenuFm::staticMetaObject, "PopupmenuSetup"},
};

} // namespace

THollertClient::THollertClient()
    : TDescribedPlugInClient(
        {"app://SysUserManage", "系统管理模块[Tarvix插件] ", "Ver 5.3 最后更新于 2013-10-30", kFunctions})
{ }

THollertClient& GetHollertClient()
{
    return PlugInClient<THollertClient>();
}

// Throws when there is no connection instead of returning null, so callers use the result
// directly. They do not own it and must not delete it.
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

// Asks the stored procedure, whose first column says whether the user is allowed and whose second
// may hold a reason. A refusal with a reason is shown to the user; no row at all counts as a
// silent refusal.
bool CheckUserData(const std::string& UserName)
{
    // Quotes in the name are doubled to keep the literal whole: o'neil is sent as 'o''neil'.
    const auto rows
        = GetClientConnection()->OpenQuery("Exec CheckUserData '" + tarvix::text::quotesDoubled(UserName) + "'");
    rows->first();
    const bool allowed = !rows->eof() && rows->field(0).asBoolean();
    if (!allowed && !rows->eof() && rows->fieldCount() > 1)
        ShowMessage(rows->field(1).asString());
    return allowed;
}
