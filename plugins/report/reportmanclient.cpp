/*
 * Registers the report functions with the host and ties the view texts to the logged-in user,
 * whose values are read from the global state by LoggedInCubeUser.
 */
#include "plugins/report/reportmanclient.h"

#include "plugins/report/cubewizardform.h"
#include "plugins/report/sqlcubefm.h"
#include "zaru/core/global.h"

namespace {

const TPlugInFunction kFunctions[] = {
    {"报表管理.报表中心", TPlugInFunction::MDI, &TSQLCubeFm::staticMetaObject, "OpenReport"},
    {"报表管理.报表编辑", TPlugInFunction::Modal, &TCubeWizardForm::staticMetaObject, "EditCube", TPlugInFunction::Goes,
        "Action=Create"},
    {"报表管理.*数据导出", TPlugInFunction::Modal, &TCubeWizardForm::staticMetaObject, "EditCube"},
};

} // namespace

TReportManClient::TReportManClient()
    : TDescribedPlugInClient({"app://OpenReport", "报表模块[Tarvix插件] ", "Ver 5.2 最后更新于2013-9-21", kFunctions})
{ }

std::string TReportManClient::GetViewSQL(const std::string& ViewName) const
{
    // The source lives only for this call; its user also goes into turning the text into a select.
    ConnectionCubeSource source(GetClientConnection().get(), LoggedInCubeUser());
    return ViewSQLFromText(source.ViewText(ViewName), source.User());
}

TCubeUser LoggedInCubeUser()
{
    const TGlobal& g = *TGlobal::GetInstance();
    // Filled by position, so the order here must match TCubeUser.
    return {g.UserName, g.Group, g.DepartCode, g.ControlDepart};
}
