/*
 * Decides rights by comparing names with sameText; the "Admin" exception tests the user for
 * deleting but the owner for sharing.
 */
#include "plugins/report/cube/reportrights.h"

#include "platform/text/textcompare.h"

using tarvix::text::sameText;

bool ReportRights::CanDelete(const std::string& Owner, const std::string& UserName)
{
    return sameText(Owner, UserName) || sameText(UserName, "Admin");
}

bool ReportRights::CanShare(const std::string& Owner, const std::string& UserName)
{
    return sameText(Owner, UserName) || sameText(Owner, "Admin");
}
