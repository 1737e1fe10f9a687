/*
 * Runs a list window on the plug-in's connection and services and reduces it to one table keyed by
 * iNo.
 */
#include "plugins/admin/adminlists/adminlogfm.h"

#include "plugins/admin/systemmain.h"

TAdminLogFm::TAdminLogFm(QWidget* Parent)
    : TWListFm(Parent)
{ }

IConnection* TAdminLogFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TAdminLogFm::GetFormServices()
{
    return GetClientServices();
}

void TAdminLogFm::InitLogData(const char* Function, const char* Table)
{
    FunctionName = Function;
    ReceiptType.clear();
    TWListFm::InitData();
    // Set after InitData(), so values it may have left in these members do not survive.
    ReceiptLink.clear();
    TableName = Table;
    KeyField = "iNo";
    DetailTable.clear();
    DetailLinkField.clear();
}
