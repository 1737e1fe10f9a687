#pragma once

// What the typed edit lets through and how it writes a number once Enter is pressed, without a
// widget.

#include "zaru/controls/grid/gridtypes.h"
#include "zaru/core/zaru_global.h"

#include <QChar>
#include <QString>

#include <optional>

enum class TMaskKind { None, Number, Code };

// Numbers: dpDecimal and dpComboCount; codes: dpCode; no check for the others.
ZARU_EXPORT TMaskKind MaskKindOf(TKVBDataTypePro DataType);

// The character to put into Text for a typed Key, or nothing when it is refused. Numbers take
// digits, one "-" and (with decimals) one "."; codes take digits, capitals, "*", "-", ".", "_"
// and Backspace, small letters becoming capitals.
ZARU_EXPORT std::optional<QChar> TypedChar(TMaskKind Kind, QChar Key, const QString& Text, int DataDec);

// A number as Enter leaves it: a "-" before the last character makes the rest negative, blanks
// go, DataDec decimals (cut, not rounded), blanks in front up to DataWidth (at most 16), the sign
// in front of everything.
ZARU_EXPORT QString NormalizeNumber(const QString& Text, int DataDec, int DataWidth);
