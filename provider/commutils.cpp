/*
 * Each dialog call runs modally and returns only once the user has closed the form, so the caller
 * can refresh its records straight after it. The SQL condition is plain text for a caller to place
 * in its own WHERE clause.
 */
#include "provider/commutils.h"

#include "platform/text/sqlquote.h"
#include "provider/sharingforms.h"
#include "zaru/core/dialogs.h"

using tarvix::text::quotesDoubled;

bool TCommUtils::AssignDataTo(
    IConnection* Connection, const std::string& TableName, const std::string& KeyField, const std::string& KeyValues)
{
    if (KeyValues.empty())
        return false;
    return (new TFormAssignDataTo(Connection, TableName, KeyField, KeyValues))->DoShowModal() == mrOk;
}

bool TCommUtils::ChangeShareState(
    IConnection* Connection, const std::string& TableName, const std::string& KeyField, const std::string& KeyValues)
{
    if (KeyValues.empty())
        return false;
    return (new TFormChangeShareState(Connection, TableName, KeyField, KeyValues))->DoShowModal() == mrOk;
}

bool TCommUtils::TransDataTo(
    IConnection* Connection, const std::string& TableName, const std::string& KeyField, const std::string& KeyValues)
{
    if (KeyValues.empty())
        return false;
    (new TFormTransDataTo(Connection, TableName, KeyField, KeyValues))->DoShowModal();
    return true;
}

std::string TCommUtils::GetDataRightSQL(const std::string& UserName, const std::string& Group)
{
    // Quotes doubled, so a quote in a name cannot end the literal it stands in.
    const std::string user = quotesDoubled(UserName);
    const std::string group = quotesDoubled(Group);
    // The user is matched with a comma on both sides, so "an" finds ",an," but not ",dan,";
    // vAllowedUsers must therefore begin and end with a comma too. The outer brackets keep the ORs
    // together when the text follows an AND.
    return " ((bShare=1)  or (vOwner='" + user + "') " + " or charindex('," + user + ",',vAllowedUsers )>0  "
        + " or dbo.intersectstr(vAllowedGroups,'" + group + "' )>0  " + " or dbo.DepControl(vOwner,'" + user
        + "' )>0   )";
}
