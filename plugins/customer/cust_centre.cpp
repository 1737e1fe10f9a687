#include "plugins/customer/cust_centre.h"

#include "plugins/customer/custmain.h"
#include "zaru/core/global.h"

#include <QAction>

TCust_CentreFm::TCust_CentreFm(QWidget* Parent)
    : TWCentreFm(Parent)
{ }

IConnection* TCust_CentreFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TCust_CentreFm::GetFormServices()
{
    return GetClientServices();
}

void TCust_CentreFm::InitData()
{
    FunctionName = "业务.客户中心";
    ReceiptType = "客户";
    SettingsName = "CustomerIni";
    RelatedItemsIni = "ItemCustomer.ini";
    BtnSMS->setVisible(true);
    NExportList->setVisible(TGlobal::GetInstance()->Group.find("A0") != std::string::npos);
    IServicesInterface* services = GetFormServices();
    MIShareState->setVisible(services->CheckFunctionName("业务.*资料共享"));
    MIAssignTo->setVisible(services->CheckFunctionName("业务.*资料分配"));
    MITransTo->setVisible(services->CheckFunctionName("业务.*资料转移"));
    TWCentreFm::InitData();
}
