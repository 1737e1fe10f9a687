#pragma once

#include "platform/db/connection.h"

#include <vector>

namespace tarvix::database {

// The database functions as SQL functions, to be installed on every connection (they go into
// ConnectionSettings::functions): intersectstr, depcontrol, strtopy, groupdate. Calls match the
// names without regard to case, so "IntersectStr" and "strToPY" reach them too.
//   intersectstr(a, b)    - NULL or empty argument gives 0
//   depcontrol(owner, u)  - reads Sys_SystemUser on the calling connection: the owner's
//                           vDepartCode against u's vControlDepart; an unknown user gives 0.
//                           It prepares its lookup on every call (about 7 us a row).
//   depcontrolcodes(departCode, controlDepart)
//                         - the same test on the codes themselves; NULL gives 0. A filter over
//                           many rows is an order of magnitude faster written as
//                           (SELECT depcontrolcodes(o.vDepartCode, u.vControlDepart)
//                              FROM Sys_SystemUser o, Sys_SystemUser u
//                             WHERE o.vUserName = <owner> AND u.vUserName = <user>)
//   strtopy(text)         - NULL gives NULL
//   groupdate(d, period)  - NULL date gives NULL; an unknown period or a bad date fails the
//                           statement with a message naming it
std::vector<tarvix::db::ScalarFunction> databaseFunctions();

} // namespace tarvix::database
