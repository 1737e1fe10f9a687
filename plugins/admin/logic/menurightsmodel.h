#pragma once

// The check states of the menu authorization window for one custom-menu row, and the values it
// saves back: roles as codes run together, users as names joined by ";".

#include <string>
#include <vector>

struct TMenuRightsRow {
    bool Share = false;
    std::string AllowedGroups;
    std::string AllowedUsers;
};

class TMenuRightsModel {
public:
    // A role is ticked when its code occurs in the row's codes.
    static bool RoleChecked(const TMenuRightsRow& Row, const std::string& GroupID);
    // A user node is ticked when its text stands between ";" in the row's users, so "li" and
    // "lily" are told apart.
    static bool UserChecked(const TMenuRightsRow& Row, const std::string& NodeText);
    // The codes of the ticked roles, in list order, run together.
    static std::string SavedGroups(const std::vector<std::pair<std::string, bool>>& Roles);
    // The names of the ticked users, in tree order, joined by ";".
    static std::string SavedUsers(const std::vector<std::pair<std::string, bool>>& Users);
};
