#pragma once

// The text rules of the document grid, without widgets: number reading and normalisation, the
// key filter, mixed-unit quantities, the ledger digits, wrapping by bytes and edit masks.
// Where a rule counts bytes it counts the GB18030 bytes the system's files hold.

#include "zaru/controls/grid/gridtypes.h"
#include "zaru/core/zaru_global.h"

#include <QString>
#include <QStringList>

#include <optional>

class TGridCol;

// Bytes of the text in the system's code page.
ZARU_EXPORT int GbkByteLength(const QString& Text);

// The grid's reading of a number text: "-" in front makes it negative; an "E" or "e" starts the
// exponent ("-" and digits, or digits); before it every digit counts in order and the characters
// after the first "." give the decimals; anything else is ignored. Nothing when the exponent does
// not read or the value is not finite.
ZARU_EXPORT std::optional<double> ReadGridNumber(const QString& Text);

// Normalises a number text of a decimal, currency or count column to "%.*f" with the column's
// decimals ("1,234.5" → "1234.50"); other columns keep the text. Blank texts and a lone "-" stay;
// an unreadable exponent gives an empty text. Applying it twice changes nothing more.
ZARU_EXPORT QString NumAdjust(const TGridCol& Col, const QString& Text);

// What a numeric cell shows and holds once drawn: the normalised number, empty for zero ("0" with
// ShowZero); an empty cell stays empty.
ZARU_EXPORT QString NumberCellText(const TGridCol& Col, const QString& Text);

// A full-width digit, point or minus sign of a Chinese input method (and the ideographic full
// stop) as its ASCII character; other characters unchanged.
ZARU_EXPORT QChar FullWidthToAscii(QChar Key);

// The key filter of a column. Text is what the editor keeps besides what the key replaces.
// Numeric columns take digits, one "-" and, with decimals, one "."; code columns take capitals,
// digits, "*", "-", ".", "_" (letters are raised); other columns take everything. A refused key
// comes back as a null character.
ZARU_EXPORT QChar TypeCheckKey(const TGridCol& Col, QChar Key, const QString& Text);

// A quantity in mixed units: Units lists the base unit, then "name/factor" entries in base units,
// separated by ";" ("个;十/10;百/100" with 235 gives "2百3十5个"). Entries whose factor is 0 or
// not a number are skipped.
ZARU_EXPORT QString FormatUnitQuantity(const QString& Units, double Quantity);

// The ten characters of a ledger cell, from ten-millions of yuan down to fen; ten blanks for 0.
// Nothing when the amount does not fit the ten places (it is then drawn as plain text).
ZARU_EXPORT std::optional<QString> LedgerDigits(double Value);

// Lines of a multi-line cell: at most MaxBytes bytes each, characters never split, a line also
// ending before a line break.
ZARU_EXPORT QStringList WrapByBytes(const QString& Text, int MaxBytes);

// The platform's edit mask ("mask;save literals;blank") as a Qt input mask.
ZARU_EXPORT QString QtInputMaskOf(const QString& EditMask);
