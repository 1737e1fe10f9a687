#pragma once

// The statements of the lookup list and where the list goes on the screen, without widgets.

#include "zaru/core/zaru_global.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>
#include <string_view>

// What a filter text asks for: a Chinese character or a Latin letter searches the value column,
// digits alone a number column; anything else (empty text, symbols) asks nothing.
enum class TLookupSearch { None, Value, Number };
ZARU_EXPORT TLookupSearch LookupSearchOf(std::string_view Text);

// SQL with Condition joined: after Where when SQL, in capitals, holds no "WHERE", else after And;
// a trailing ORDER BY stays at the end.
ZARU_EXPORT std::string AddLookupCondition(const std::string& SQL, const std::string& Condition,
                                           std::string_view Where, std::string_view And);

struct TLookupFields {
  std::string NoField;
  std::string CodeField;
  std::string ValueField;
};

// The statement that filters SQLs by Text: the value column for words; for digits the code
// column when Text is longer than five characters and there is one, else the number column.
// Empty when the text asks nothing or the column it needs is not set.
ZARU_EXPORT std::string LookupFilterSQL(const std::string& SQLs, const TLookupFields& Fields,
                                        const std::string& Text);

// The list's top left corner: below the edit's left edge; moved left to end at the edit's right
// edge when it would pass the screen's right edge, above the edit when it would pass the bottom.
ZARU_EXPORT QPoint LookupListPlacement(const QRect& EditRect, const QSize& ListSize, const QRect& Screen);
