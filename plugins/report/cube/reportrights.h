#pragma once

// Who may change a report from the centre.

#include <string>

class ReportRights {
public:
    // Deleting and renaming: the owner, and the user "Admin" (letter case aside).
    static bool CanDelete(const std::string& Owner, const std::string& UserName);
    static bool CanRename(const std::string& Owner, const std::string& UserName) { return CanDelete(Owner, UserName); }
    // Sharing, assigning and transferring: the owner, and anyone who sees a report "Admin" owns.
    static bool CanShare(const std::string& Owner, const std::string& UserName);
};
