#pragma once

// Look-ups of users and roles by number, straight from the database (the cached datasets may be
// older than what the rights console just changed).

#include <cstdint>
#include <string>
#include <vector>

class IConnection;

class TSys_MainMenu {
public:
    // vUserName of the user; empty when there is none.
    static std::string GetUserNameByNo(IConnection* Connection, std::int32_t UserNo);
    // vGroupID of the role; empty when there is none.
    static std::string GetGroupIDByNo(IConnection* Connection, std::int32_t GroupNo);
    // The user's role codes: vGroup split at ";".
    static std::vector<std::string> GetUserGroups(IConnection* Connection, std::int32_t UserNo);
};
