#pragma once

#include "database/procedurecommon.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvix::database {

// The function that edits the approved computers; its Sys_Functions row names their table.
inline constexpr char kApprovedComputersFunction[] = "系统管理.计算机注册";

// One row of the approved-computers table. An empty computer name or adapter address matches
// any computer; an empty time or week limit means no limit.
struct ComputerRule {
    std::string computerName;
    std::string macAddress;
    std::string userNames; // users admitted when not all are: names separated by ',' ';' or blanks
    std::string limitTime; // "08:00-18:00", several ranges separated by ',' or ';'; an end
                           // before the start runs past midnight
    std::string limitWeek; // days 1 (Monday) to 7 (Sunday, also 0) or 一 … 六, 日/天; "1-5" spans
    bool registered = false;
    bool allUsers = false;
};

// Empty when a registered rule admits the user on that computer at that time, else the refusal
// text naming the reason that the closest rule gave (computer, user, day, time, bad limit text).
std::string computerRefusal(const std::vector<ComputerRule>& rules, std::string_view user, std::string_view computer,
    std::string_view macAddress, tarvix::text::DateTime now);

// SP_Sys_UserLogin user, password, computer name, adapter address.
// One row: Result (flag), Msg (refusal text, '' when accepted), then the user's columns
// (iUserNo, vUserName, vName, vPassword, vDepartCode, vDepartment, vGroup, vControlDepart, vKey,
// ...), all NULL when refused so a refusal shows nothing of the account. User names compare
// without regard to case, passwords exactly; a frozen user (bIsUse = 1) and a computer the
// approved-computers table (named by the function kApprovedComputersFunction, else Sys_Computer)
// does not admit are refused.
std::optional<tarvix::db::ResultSet> SP_Sys_UserLogin(tarvix::db::Connection& connection,
    const std::vector<tarvix::db::ProcedureArgument>& arguments, const ProcedureClock& clock);

} // namespace tarvix::database
