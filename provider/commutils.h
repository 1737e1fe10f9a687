#pragma once

// The sharing operations behind the connection: grant access to users, share or unshare, hand
// records to another owner (each through its dialog, sharingforms.h), and the condition that
// limits a list to what a user may see.

#include <string>

class IConnection;

class TCommUtils {
public:
    TCommUtils() = delete;

    // Each shows its dialog for the records; empty key values show nothing and answer false.
    // True when the dialog closed with OK.
    static bool AssignDataTo(IConnection* Connection, const std::string& TableName, const std::string& KeyField,
        const std::string& KeyValues);
    static bool ChangeShareState(IConnection* Connection, const std::string& TableName, const std::string& KeyField,
        const std::string& KeyValues);
    // True however the dialog closed.
    static bool TransDataTo(IConnection* Connection, const std::string& TableName, const std::string& KeyField,
        const std::string& KeyValues);

    // Records that are shared, owned by the user, list the user among their allowed users, allow
    // one of the user's roles (codes run together), or belong to a department the user manages.
    static std::string GetDataRightSQL(const std::string& UserName, const std::string& Group);
};
