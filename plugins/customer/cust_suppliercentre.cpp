#include "plugins/customer/cust_suppliercentre.h"

#include "plugins/customer/custmain.h"

TCust_SupplierCentreFm::TCust_SupplierCentreFm(QWidget* Parent)
    : TWCentreFm(Parent)
{
    setWindowTitle("供应商中心");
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
    TWCentreFm::InitData();
}
