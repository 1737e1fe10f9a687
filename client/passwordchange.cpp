/*
 * Supplies the steps of a password change, to be used in order: check the input, run the
 * statement, then keep the new password.
 */
#include "client/passwordchange.h"

#include "platform/text/sqlquote.h"
#include "zaru/core/global.h"

#include <QString>

using tarvix::text::quoted;

TPasswordCheck CheckPasswordChange(const std::string& Old, const std::string& New, const std::string& Confirm,
                                   const std::string& Current) {
  if (New != Confirm) return TPasswordCheck::Mismatch;
  if (Old != Current) return TPasswordCheck::WrongOld;
  return TPasswordCheck::Ok;
}

std::string PasswordChangeStatement(const std::string& Old, const std::string& New, const std::string& UserCode) {
  // Matching the old password too means no row changes if the stored one has become different
  // since login.
  return " update Sys_SystemUser set vPassword=" + quoted(New) + " where vPassword=" + quoted(Old) +
         " and vUsername=" + quoted(UserCode);
}

void KeepNewPassword(const std::string& New) {
  TGlobal& global = *TGlobal::GetInstance();
  // Keep these three copies equal, and only after the update succeeded, or later checks would
  // compare against a password the database does not hold.
  global.Password = New;
  global.GetProperties().setValue("Password", New);
  global.SetVariables(QStringLiteral("UserPassword"), New);
}
