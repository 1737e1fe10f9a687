#pragma once

#include "platform/db/connection.h"

#include <vector>

namespace tarvix::db {

// The T-SQL built-ins the system's texts call, with SQL Server's semantics:
//   charindex(needle, haystack[, start]) - 1-based position, ASCII case folded; 0 when absent or
//                                           the needle is empty; NULL when an argument is NULL
//   getdate()                            - local time as "yyyy-mm-dd hh:nn:ss"
//   datediff(part, from, to)             - boundaries crossed: year yy yyyy, quarter q qq,
//                                           month m mm, week wk ww (weeks start on Sunday),
//                                           day d dd dy y, hour hh, minute mi n, second ss s
std::vector<ScalarFunction> tsqlBuiltinFunctions();

} // namespace tarvix::db
