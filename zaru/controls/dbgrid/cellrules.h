#pragma once

// The cell and key decisions of the data-aware grid, without widgets: what a cell shows, when a
// long text wraps, where Tab goes in the record buffer, how the date pop-up reads and writes a
// field, what a check box writes, and the automatic column width.

#include "zaru/core/zaru_global.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvix::dataset {
class Field;
}
class TColumn;

inline const QString kPasswordMask = QStringLiteral("********");

// A field named "vPassword" in any letter case: shown, copied and exported masked.
ZARU_EXPORT bool IsPasswordField(const QString& FieldName);
// An "app://" link in any letter case.
ZARU_EXPORT bool IsAppLink(const QString& Text);

// What a data cell shows: "是"/"否" for a Boolean (empty when null), the mask for a password,
// else the display text.
ZARU_EXPORT QString CellText(const tarvix::dataset::Field& Field);
// What leaves the grid as text ("复制", report output): a Boolean as "是"/"否", the mask for a
// password, else the value as a string.
ZARU_EXPORT QString OutgoingText(const tarvix::dataset::Field& Field);

// The lines of a cell: a text of more than 10 bytes in a cell at least 30 pixels high wraps at
// (cell width / width of "3") - 1 bytes a line; otherwise one line.
ZARU_EXPORT QStringList CellLines(const QString& Text, int CellWidth, int CellHeight, int DigitWidth);

// Tab past the last column moves to the next record only while the current record's place in the
// buffer is below the grid's row count minus 3.
ZARU_EXPORT bool TabMovesToNextRecord(int ActiveRecord, int RowCount);

// The date pop-up: a text of 8 characters is yyyymmdd, any other yyyy?mm?dd.
ZARU_EXPORT QDate PopDateOfText(const QString& Text);
// The picked date as a field of that size receives it: yyyymmdd for size 8, else yyyy-mm-dd.
ZARU_EXPORT QString PopDateText(const QDate& Date, int FieldSize);

// Space or a click on a check-box cell: ValueTrue unless the field already holds it.
ZARU_EXPORT QString ToggledCheckValue(const QString& Current, const QString& ValueTrue, const QString& ValueFalse);

// The automatic width of a column: the widest of its caption pieces, tail caption, pop-up list
// entries (or "ABCDEFGHIJ" for a date pop-up, or the record texts), plus 5. Measure gives a text's
// width in pixels; RecordTexts the column's value of every record.
using TTextMeasure = std::function<int(const QString&)>;
ZARU_EXPORT int AutoColumnWidth(const TColumn& Column, const QString& Caption, const QStringList& RecordTexts,
                                const TTextMeasure& Measure);
// A record's text as the automatic width measures it: currency and number kinds formatted with
// DataWidth digits and DataDec decimals when DataWidth is set.
ZARU_EXPORT QString MeasuredText(const TColumn& Column, const tarvix::dataset::Field& Field);
