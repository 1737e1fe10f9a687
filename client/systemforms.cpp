/*
 * Registers the options window and the password change as modal forms, then attaches an "AppLink"
 * attribute to each under exactly the same function name.
 */
#include "client/systemforms.h"

#include "client/changepasswordform.h"
#include "client/sysoptionform.h"
#include "zaru/core/crmfunctions.h"

void RegisterSystemForms(TCRMFunctions& Registry) {
  Registry.RegisterModalForm("系统管理.系统选项", &TSys_OptionFm::staticMetaObject, "91.11");
  Registry.RegisterFunctionAttribute("系统管理.系统选项", "AppLink", "SysOption");
  Registry.RegisterModalForm("修改密码", &TSys_ChangePasswordFm::staticMetaObject, "13.21");
  Registry.RegisterFunctionAttribute("修改密码", "AppLink", "ChangePassword");
}
