#pragma once

#include <string>
#include <string_view>

namespace tarvix::database {

// The database's own functions, as pure functions over texts. SQL NULL is handled where they
// are registered (see functionregistry.h).

// Number of two-character codes of `a` that also occur in `b`, both split at aligned positions
// (1, 3, 5, ...) so "A0B1" never matches "0B". Letter case is ignored; ';', ',' and blanks
// between codes are skipped, so "A0;B1" reads like "A0B1". Symmetric in its use: > 0 when the
// lists share a code.
int intersectStr(std::string_view a, std::string_view b);

// 1 when a department code (`departCode`, the owner's) lies in one of the managed departments
// (`controlDepart`, codes joined by ';'): equal to one of them or below it (codes are
// hierarchical, two characters a level, so below means "begins with"). 0 otherwise, and for
// an empty department code.
int depControl(std::string_view departCode, std::string_view controlDepart);

// The period of a date as a text that sorts chronologically as text:
//   按日 "2026-03-05"   按周 "2026-W10" (ISO week and week-year)   按月 "03" (month of the year)
//   按年月 "2026-03"    按季 "2026-Q1"                               按年 "2026"
// The date is "yyyy-mm-dd" with an optional time after a blank or 'T'. An unknown period word
// or a text that is no date throws std::invalid_argument naming it.
std::string groupDate(std::string_view date, std::string_view period);

} // namespace tarvix::database
