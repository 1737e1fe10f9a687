#include "plugins/customer/cust_suppliercentre.h"

#include "plugins/customer/centrerights.h"
#include "plugins/customer/custmain.h"

TCust_SupplierCentreFm::TCust_SupplierCentreFm(QWidget* Parent)
    : TWCentreFm(Parent)
{
    setWindowTitle("供应商中心");
    // Both centres are the same form with the same grid, whose layout file would be one: the
    // customer centre keeps that file (and the layouts users made in it), the suppliers get
    // their own, named the same way.
    KeepLayoutAs("SupplierCentre");
}

IConnection* TCust_SupplierCentreFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TCust_SupplierCentreFm::GetFormServices()
{
    return GetClientServices();
}

void TCust_SupplierCentreFm::InitData()
{
    FunctionName = "业务.供应商中心";
    ReceiptType = "供应商";
    RelatedItemsIni = "ItemSupplier.ini";
    SettingsName = "SupplierIni";
    ShowCentreRightsByUser(*this);
    TWCentreFm::InitData();
}
