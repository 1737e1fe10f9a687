/*
 * Answers how many customers a user may own and does own, and whether a new owner can take the
 * chosen ones. The SQL builders are apart from the methods that run them, and each count comes
 * back through FirstInteger. CheckCanTrans joins the parts: the limit first, then the chosen
 * records' statement, then the two counts.
 */
#include "plugins/customer/rules/customerquota.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <QString>
#include <QStringList>

using tarvix::text::quoted;

namespace {

// MAX over no matching rows still returns one row, holding null, so the null test is needed
// besides the empty one.
std::int64_t FirstInteger(IConnection* Connection, const std::string& SQL)
{
    const std::unique_ptr<TClientDataSet> rows = Connection->OpenQuery(SQL);
    if (!rows || !rows->active() || rows->isEmpty() || rows->fieldCount() == 0 || rows->field(0).isNull())
        return 0;
    return rows->field(0).asInteger();
}

} // namespace

// A user in several groups gets the largest of their limits: 5 and 20 give 20. A group with a null
// limit counts as 0.
std::string TCustomerQuota::MaxCustomerCountSQL(const std::string& UserName)
{
    return " SELECT MAX(ISNULL(g.iCustCount,0)) FROM Sys_Group g  INNER JOIN Sys_SystemUser s ON  "
           "CharIndex(g.vGroupID, s.vGroup) > 0 WHERE s.vUserName="
        + quoted(UserName);
}

std::string TCustomerQuota::OwnedCustomerCountSQL(const std::string& UserName)
{
    return "Select Count(*) from Cust_Customer Where vOwner=" + quoted(UserName);
}

// Gives no statement when a name or a key is refused, so callers must test the result before using
// it.
std::optional<std::string> TCustomerQuota::ChosenCountSQL(
    const std::string& TableName, const std::string& KeyField, const std::string& Keys)
{
    // Names can't be quoted as values are, so they are checked before they are joined into the
    // statement.
    if (!tarvix::text::isTableName(TableName) || !tarvix::text::isPlainName(KeyField))
        return std::nullopt;
    const auto count = [&](const std::string& In) {
        return "Select Count(*) from " + TableName + " Where " + KeyField + " in (" + In + ")";
    };
    const QString keys = QString::fromStdString(Keys).trimmed();
    // Every record listed: the centre's own statement of their keys.
    if (keys.startsWith("select", Qt::CaseInsensitive))
        return count(Keys);
    // Each key is parsed and written out again as a number: " 3, 07" becomes "3,7". An empty list
    // or a gap, as in "3,,4", fails the parse and refuses the whole list.
    QStringList numbers;
    for (const QString& key : keys.split(',')) {
        bool ok = false;
        const qlonglong number = key.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        numbers << QString::number(number);
    }
    return count(numbers.join(',').toStdString());
}

std::string TCustomerQuota::OwnerLookupSQL(const std::string& Text)
{
    // The text sits between percent signs inside a literal that is already open, so just its
    // quotes are doubled.
    const std::string like = tarvix::text::quotesDoubled(Text);
    return " SELECT vShortName 简称, vCustomerName 名称, vOwner 拥有者,iCustomerNo 编号 FROM Cust_Customer  Where "
           "vCustomerName like '%"
        + like + "%' OR vShortName like '%" + like + "%'";
}

std::int64_t TCustomerQuota::MaxCustomerCount(IConnection* Connection, const std::string& UserName)
{
    return FirstInteger(Connection, MaxCustomerCountSQL(UserName));
}

std::int64_t TCustomerQuota::OwnedCustomerCount(IConnection* Connection, const std::string& UserName)
{
    return FirstInteger(Connection, OwnedCustomerCountSQL(UserName));
}

bool TCustomerQuota::CheckCanTrans(IConnection* Connection, const std::string& NewOwner, const std::string& TableName,
    const std::string& KeyField, const std::string& Keys)
{
    const std::int64_t limit = MaxCustomerCount(Connection, NewOwner);
    // A limit of 0 stands for any number, so nothing needs counting.
    if (limit == 0)
        return true;
    const std::optional<std::string> count = ChosenCountSQL(TableName, KeyField, Keys);
    // The test of count comes first, so a refused key list answers false before either count is
    // queried.
    return count && MayReceive(limit, OwnedCustomerCount(Connection, NewOwner), FirstInteger(Connection, *count));
}
