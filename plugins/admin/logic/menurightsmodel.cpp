/*
 * Converts between the stored permission texts of a menu row and the ticks in the window, in both
 * directions.
 */
#include "plugins/admin/logic/menurightsmodel.h"

bool TMenuRightsModel::RoleChecked(const TMenuRightsRow& Row, const std::string& GroupID)
{
    // An empty code needs its own test, because find would report a match for it in any text.
    return !GroupID.empty() && Row.AllowedGroups.find(GroupID) != std::string::npos;
}

bool TMenuRightsModel::UserChecked(const TMenuRightsRow& Row, const std::string& NodeText)
{
    // The list is wrapped as well, so its first and last names can match.
    return (";" + Row.AllowedUsers + ";").find(";" + NodeText + ";") != std::string::npos;
}

std::string TMenuRightsModel::SavedGroups(const std::vector<std::pair<std::string, bool>>& Roles)
{
    std::string codes;
    for (const auto& [code, checked] : Roles)
        if (checked)
            codes += code;
    return codes;
}

std::string TMenuRightsModel::SavedUsers(const std::vector<std::pair<std::string, bool>>& Users)
{
    std::string names;
    for (const auto& [name, checked] : Users)
        if (checked)
            names += (names.empty() ? "" : ";") + name;
    return names;
}
