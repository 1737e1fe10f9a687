#include "plugins/report/reportmanclient.h"

#include "plugins/report/cubewizardform.h"
#include "plugins/report/sqlcubefm.h"
#include "zaru/core/global.h"

void TReportManClient::GetClientAppLink(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("app://OpenReport", Buf, Len);
}

void TReportManClient::GetClientName(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("报表模块[Tarvix插件] ", Buf, Len);
}

void TReportManClient::GetClientVersion(char* Buf, std::int32_t& Len)
{
    CopyToTextBuffer("Ver 5.2 最后更新于2013-9-21", Buf, Len);
}

void TReportManClient::RegisterToHost(IServicesInterface* Services, TObject* PlugIn)
{
    Services->RegisterDLLMDIForm("报表管理.报表中心", &TSQLCubeFm::staticMetaObject, PlugIn);
    Services->RegisterFunctionAttr("报表管理.报表中心", "Applink", "OpenReport");

    Services->RegisterDLLModalForm("报表管理.报表编辑", &TCubeWizardForm::staticMetaObject, PlugIn);
    Services->RegisterFunctionAttr("报表管理.报表编辑", "Applink", "EditCube");
    Services->RegisterFunctionAttr("报表管理.报表编辑", "DefaultApplink", "Action=Create");

    Services->RegisterDLLModalForm("报表管理.*数据导出", &TCubeWizardForm::staticMetaObject, PlugIn);
    Services->RegisterFunctionAttr("报表管理.*数据导出", "Applink", "EditCube");

    SetPlugInServices(Services);
}

void TReportManClient::UnregisterFromHost(IServicesInterface* Services)
{
    Services->UnRegisterFunction("报表管理.报表中心");
    Services->UnRegisterFunction("报表管理.报表编辑");
    Services->UnRegisterFunction("报表管理.*数据导出");
}

std::string TReportManClient::GetViewSQL(const std::string& ViewName) const
{
    ConnectionCubeSource source(GetClientConnection().get(), LoggedInCubeUser());
    return ViewSQLFromText(source.ViewText(ViewName), source.User());
}

TCubeUser LoggedInCubeUser()
{
    const TGlobal& g = *TGlobal::GetInstance();
    return {g.UserName, g.Group, g.DepartCode, g.ControlDepart};
}
