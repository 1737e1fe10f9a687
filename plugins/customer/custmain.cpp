/*
 * Registers the plug-in's forms as named functions and gives them one shared connection and set of
 * services. A table ties each function name to a window kind, a form class and a link name, and
 * the constructor hands it to the described client. The forms reach the connection through the
 * free functions, while the quota methods pass it on to TCustomerQuota, which does the counting in
 * SQL.
 */
#include "plugins/customer/custmain.h"

#include "plugins/base/pluginexports.h"
#include "plugins/customer/cust_centre.h"
#include "plugins/customer/cust_contacts.h"
#include "plugins/customer/cust_customer.h"
#include "plugins/customer/cust_record.h"
#include "plugins/customer/cust_recordlist.h"
#include "plugins/customer/cust_supplier.h"
#include "plugins/customer/cust_suppliercentre.h"
#include "plugins/customer/rules/customerquota.h"
#include "zaru/core/interfaces/servicesinterface.h"

TARVIX_PLUGIN_EXPORTS(TCRMClient);

namespace {

// The functions of the plug-in, in registration order. A "Customer" link goes to the first
// function registered with it, the card itself; the three rights names open the same card.
const TPlugInFunction kFunctions[] = {
    {"业务.客户中心", TPlugInFunction::MDI, &TCust_CentreFm::staticMetaObject, "CustomerCentre"},
    {"业务.客户", TPlugInFunction::Modal, &TFMCustomer::staticMetaObject, "Customer"},
    {"业务.*资料共享", TPlugInFunction::Modal, &TFMCustomer::staticMetaObject, "Customer"},
    {"业务.*资料分配", TPlugInFunction::Modal, &TFMCustomer::staticMetaObject, "Customer"},
    {"业务.*资料转移", TPlugInFunction::Modal, &TFMCustomer::staticMetaObject, "Customer"},
    {"业务.供应商中心", TPlugInFunction::MDI, &TCust_SupplierCentreFm::staticMetaObject, "SupplierCentre"},
    {"业务.供应商", TPlugInFunction::Modal, &TFMSupplier::staticMetaObject, "Supplier"},
    {"跟进记录", TPlugInFunction::Modal, &TCust_RecordFm::staticMetaObject, "CustRecord"},
    {"业务.跟进记录列表", TPlugInFunction::MDI, &TCust_RecordListFm::staticMetaObject, "CustRecordList"},
    {"业务.*联系人", TPlugInFunction::Modal, &TCust_ContactsFm::staticMetaObject, "CustContacts"},
};

} // namespace

// The link given here carries the same name as the first row of kFunctions, so a change to one
// needs the other changed too.
TCRMClient::TCRMClient()
    : TDescribedPlugInClient(
        {"app://CustomerCentre", "客户模块[Tarvix插件] ", "Ver 5.0 最后更新于2013-07-01", kFunctions})
{ }

// Callers borrow this pointer: the client's smart pointer keeps the ownership, so a form must not
// delete it.
IConnection* GetClientConnection()
{
    return PlugInClient<TCRMClient>().GetClientConnection().get();
}

IServicesInterface* GetClientServices()
{
    return GetPlugInServices();
}

std::int64_t TCRMClient::GetMaxCustomerCount(const std::string& UserName)
{
    // Inside the class this name finds the inherited member, which returns a smart pointer, and
    // not the free function above; hence the get().
    return TCustomerQuota::MaxCustomerCount(GetClientConnection().get(), UserName);
}

std::int64_t TCRMClient::GetOwnedCustomerCount(const std::string& UserName)
{
    return TCustomerQuota::OwnedCustomerCount(GetClientConnection().get(), UserName);
}
