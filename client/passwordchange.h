#pragma once

// Changing the logged-in user's password: the checks before the statement, the statement, and
// what the client keeps of the new password afterwards, so the next change in the same run
// checks against it.

#include <string>

enum class TPasswordCheck { Ok, Mismatch, WrongOld };

// Mismatch when the new password and its confirmation differ, then WrongOld when the old one is
// not the current password.
TPasswordCheck CheckPasswordChange(const std::string& Old, const std::string& New, const std::string& Confirm,
                                   const std::string& Current);

// The update of the user's row, every value quoted.
std::string PasswordChangeStatement(const std::string& Old, const std::string& New, const std::string& UserCode);

// After a successful change: TGlobal.Password, the user property "Password" and the variable
// "UserPassword" take the new password.
void KeepNewPassword(const std::string& New);
