/*
 * Reads the party out of a link's parameters and tells whether it can be used. Parse folds a bad
 * number and a bad table name into one sign, CustomerNo 0, which Refused reads; PartyTableExists
 * then needs a connection to ask the database about the table.
 */
#include "plugins/customer/rules/recordlink.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/applinkparams.h"

#include <QString>

#include <exception>

TPartyLink TPartyLink::Parse(const std::string& Params)
{
    const TAppLinkParams params(Params);
    TPartyLink link;
    if (params.Has("Type"))
        link.Type = params.Value("Type");
    if (params.Has("CustomerTable"))
        link.Table = params.Value("CustomerTable");
    link.CustomerNo = PartyNumber(params.Value("iCustomerNo"));
    link.HasName = params.Has("vCustomerName");
    link.CustomerName = params.Value("vCustomerName");
    // Has to follow the reading of the number, which would otherwise overwrite this 0.
    if (!tarvix::text::isPlainName(link.Table))
        link.CustomerNo = 0;
    return link;
}

std::int32_t TPartyLink::PartyNumber(const std::string& Text)
{
    bool ok = false;
    // toInt takes the whole text or fails, so "1 or 1=1" gives 0, not 1.
    const int number = QString::fromStdString(Text).trimmed().toInt(&ok);
    return ok ? number : 0;
}

std::string TPartyLink::Refusal() const
{
    return "未指定" + Type + "！";
}

bool TPartyLink::PartyTableExists(IConnection* Connection, const std::string& Table)
{
    if (!tarvix::text::isPlainName(Table))
        return false;
    try {
        // WHERE 1=0 fetches no rows, yet the server must still resolve both the table and
        // iCustomerNo.
        const auto rows = Connection->OpenQuery("SELECT iCustomerNo FROM " + Table + " WHERE 1=0");
        return rows && rows->active();
    } catch (const std::exception&) {
        return false;
    }
}
