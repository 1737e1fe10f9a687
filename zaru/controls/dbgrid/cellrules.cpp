/*
 * Decides what grid cells show, export and accept, as functions that keep no state between calls.
 * Field values become text through CellText for the screen and OutgoingText for copies, and both
 * apply the same password mask. MeasuredText prepares a record's text for measuring, falling back
 * to CellText, and AutoColumnWidth takes the widest of the texts it is given.
 */
#include "zaru/controls/dbgrid/cellrules.h"

#include "platform/dataset/field.h"
#include "zaru/controls/dbgrid/dbgridcolumn.h"
#include "zaru/controls/grid/gridrules.h"

#include <QLocale>

#include <algorithm>

bool IsPasswordField(const QString& FieldName) {
  return FieldName.compare(QStringLiteral("vPassword"), Qt::CaseInsensitive) == 0;
}

bool IsAppLink(const QString& Text) { return Text.startsWith(QStringLiteral("app://"), Qt::CaseInsensitive); }

QString CellText(const tarvix::dataset::Field& Field) {
  if (Field.dataType() == tarvix::FieldType::Boolean) {
    if (Field.isNull()) return QString();
    return Field.asBoolean() ? QStringLiteral("是") : QStringLiteral("否");
  }
  // Decided by the name before the value is read, so an empty password shows the mask too.
  if (IsPasswordField(QString::fromStdString(Field.fieldName()))) return kPasswordMask;
  return QString::fromStdString(Field.displayText());
}

QString OutgoingText(const tarvix::dataset::Field& Field) {
  // A null Boolean is not caught here and goes on to asString, whereas CellText returns an empty
  // text for it.
  if (Field.dataType() == tarvix::FieldType::Boolean && !Field.isNull())
    return Field.asBoolean() ? QStringLiteral("是") : QStringLiteral("否");
  if (IsPasswordField(QString::fromStdString(Field.fieldName()))) return kPasswordMask;
  return QString::fromStdString(Field.asString());
}

QStringList CellLines(const QString& Text, int CellWidth, int CellHeight, int DigitWidth) {
  if (CellHeight < 30 || GbkByteLength(Text) <= 10 || DigitWidth <= 0) return {Text};
  // With a cell 100 wide and digits 7 wide, 14 fit and lines wrap at 13 bytes. The lower bound of
  // 1 keeps a very narrow cell from asking for lines of no bytes.
  const int perLine = CellWidth / DigitWidth;
  return WrapByBytes(Text, std::max(1, perLine - 1));
}

// With 10 rows, records 0 to 6 move on and 7 and above do not.
bool TabMovesToNextRecord(int ActiveRecord, int RowCount) { return ActiveRecord < RowCount - 3; }

QDate PopDateOfText(const QString& Text) {
  if (Text.size() == 8) return QDate(Text.left(4).toInt(), Text.mid(4, 2).toInt(), Text.mid(6, 2).toInt());
  // The separators are skipped unchecked. Text that is empty or has no digits in these places
  // gives zeros, and so an invalid QDate.
  return QDate(Text.left(4).toInt(), Text.mid(5, 2).toInt(), Text.mid(8, 2).toInt());
}

QString PopDateText(const QDate& Date, int FieldSize) {
  return Date.toString(FieldSize == 8 ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"));
}

QString ToggledCheckValue(const QString& Current, const QString& ValueTrue, const QString& ValueFalse) {
  return Current != ValueTrue ? ValueTrue : ValueFalse;
}

int AutoColumnWidth(const TColumn& Column, const QString& Caption, const QStringList& RecordTexts,
                    const TTextMeasure& Measure) {
  const int dot = Caption.indexOf(QLatin1Char('.'));
  // The piece after the dot keeps the dot: "Total.Amount" is measured as ".Amount" and "Total",
  // and the wider counts.
  int width = Measure(dot >= 0 ? Caption.mid(dot, 20) : Caption.left(20));
  if (dot >= 0) width = std::max(width, Measure(Caption.left(dot)));
  width = std::max(width, Measure(Column.TailCaption));
  if (Column.PopComboBoxAllowed) {
    for (const QString& entry : Column.PopListStrings) width = std::max(width, Measure(entry));
  } else if (Column.PopDateAllowed) {
    width = std::max(width, Measure(QStringLiteral("ABCDEFGHIJ")));
  } else {
    for (const QString& text : RecordTexts) width = std::max(width, Measure(text));
  }
  return width + 5;
}

QString MeasuredText(const TColumn& Column, const tarvix::dataset::Field& Field) {
  if (Column.IsNumberKind() && !Field.isNull()) {
    double value = 0;
    try {
      value = Field.asFloat();
    } catch (const std::exception&) {
      // A value that cannot be read as a number is measured as the cell shows it.
      return CellText(Field);
    }
    // Without a DataWidth, currency still gets two decimals, so 3.5 is measured as "￥3.50"; other
    // number kinds then use the cell text.
    const int decimals = Column.DataWidth() != 0 ? Column.DataDec() : 2;
    if (Column.DataTypePro == TKVBDataTypePro::dpCurrency)
      return QStringLiteral("￥") + QLocale(QLocale::C).toString(value, 'f', decimals);
    if (Column.DataWidth() != 0) return QString::number(value, 'f', decimals);
  }
  return CellText(Field);
}
