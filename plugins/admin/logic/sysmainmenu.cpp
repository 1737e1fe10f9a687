/*
 * Looks up users and roles by number through the caller's connection. The methods build a query
 * around the number and let firstValue reduce the result to one text, so an unknown number yields
 * an empty string, or an empty list from GetUserGroups.
 */
#include "plugins/admin/logic/sysmainmenu.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/core/interfaces/databaseinterface.h"

namespace {

std::string firstValue(IConnection* Connection, const std::string& SQL)
{
    // Reads the first column of the first row and ignores further rows; eof after first() means
    // that nothing was found.
    const auto rows = Connection->OpenQuery(SQL);
    rows->first();
    return rows->eof() ? std::string() : rows->field(0).asString();
}

} // namespace

std::string TSys_MainMenu::GetUserNameByNo(IConnection* Connection, std::int32_t UserNo)
{
    return firstValue(Connection, "SELECT vUserName FROM sys_SystemUser WHERE iUserNo = " + std::to_string(UserNo));
}

std::string TSys_MainMenu::GetGroupIDByNo(IConnection* Connection, std::int32_t GroupNo)
{
    return firstValue(Connection, "SELECT vGroupID FROM Sys_Group WHERE iNo = " + std::to_string(GroupNo));
}

std::vector<std::string> TSys_MainMenu::GetUserGroups(IConnection* Connection, std::int32_t UserNo)
{
    const std::string groups
        = firstValue(Connection, "SELECT vGroup FROM sys_SystemUser WHERE iUserNo = " + std::to_string(UserNo));
    std::vector<std::string> list;
    std::size_t start = 0;
    // Splits at ";" and skips empty pieces: "A1;;B2;" gives A1 and B2. After a trailing ";" start
    // equals the size, where substr is still valid and returns an empty string.
    while (start <= groups.size()) {
        const std::size_t at = groups.find(';', start);
        const std::string code = groups.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!code.empty())
            list.push_back(code);
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return list;
}
