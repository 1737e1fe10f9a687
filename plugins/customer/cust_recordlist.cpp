/*
 * Sets the generic list form up for follow-up records and opens the chosen one through a link. A
 * double-click and the detail button take the same path, which puts both the record's key and its
 * party's number in the link.
 */
#include "plugins/customer/cust_recordlist.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/customer/custmain.h"

TCust_RecordListFm::TCust_RecordListFm(QWidget* Parent)
    : TWListFm(Parent)
{
    setWindowTitle("跟进记录列表");
}

IConnection* TCust_RecordListFm::GetFormConnection()
{
    return GetClientConnection();
}

IServicesInterface* TCust_RecordListFm::GetFormServices()
{
    return GetClientServices();
}

void TCust_RecordListFm::InitData()
{
    FunctionName = "业务.跟进记录列表";
    ReceiptType = "跟进记录";
    TWListFm::InitData();
    // Assigned after the base InitData, so these values stand over whatever it set.
    ReceiptLink = "CustRecord";
    DetailTable.clear();
    DetailLinkField.clear();
    KeyField = "iNo";
    OrderField = "iNo";
    OrderType = " ASC";
}

void TCust_RecordListFm::KVBDBGridListDblClick()
{
    OpenRecord();
}

void TCust_RecordListFm::BtnDetailClick()
{
    OpenRecord();
}

void TCust_RecordListFm::OpenRecord()
{
    // An empty list has no current row to read the keys from.
    if (!ListHasRecords())
        return;
    Navigate("app://CustRecord?KeyField=" + ListDataset->fieldByName("iNo").asString()
        + "&iCustomerNo=" + ListDataset->fieldByName("iCustomerNo").asString());
}
