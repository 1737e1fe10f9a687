/*
 * Decides whether the current record of a dataset passes a list of filter conditions. AcceptsAll
 * asks the items in turn; CanAccept reads the field, converts the typed value as the condition's
 * kind requires, and leaves the comparison to a helper that picks it by the operator word. The
 * other functions help to set up a condition: they map field types to kinds and collect the values
 * a text column holds.
 */
#include "zaru/controls/dbgrid/filteritem.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "platform/text/numbertext.h"
#include "zaru/controls/controlhooks.h"

#include <QDate>

#include <cmath>
#include <set>

namespace {

// Numbers closer than this count as equal: 1.0005 equals 1 and is not greater than it.
constexpr double kTolerance = 0.001;

// The order must match TFilterType, since a name's index is cast to the kind and back.
const QStringList& TypeNames() {
  static const QStringList names{QStringLiteral("日期"), QStringLiteral("数值"), QStringLiteral("文本"),
                                 QStringLiteral("是否")};
  return names;
}

// Drops the time of day. A value that cannot be decoded becomes a fixed early date instead of an
// error, so the comparison still goes ahead.
QDate ToQDate(tarvix::text::DateTime Value) {
  try {
    const auto parts = tarvix::text::decodeDateTime(tarvix::text::dateOf(Value));
    return QDate(parts.year, parts.month, parts.day);
  } catch (const tarvix::text::DateTimeError&) {
    return QDate(1899, 12, 30);
  }
}

// The whole-day part of the value as typed; day 0 when empty or no date.
QDate DayOfText(const QString& Text) {
  const auto value = tarvix::text::tryParseDateTime(Text.trimmed().toStdString());
  return ToQDate(value.value_or(0.0));
}

// The Monday of the week. Qt numbers Monday 1 and Sunday 7, so a Wednesday moves back 2 days and a
// Sunday 6.
QDate WeekStart(const QDate& Day) { return Day.addDays(1 - Day.dayOfWeek()); }
QDate MonthStart(const QDate& Day) { return QDate(Day.year(), Day.month(), 1); }

int IntegerOf(const QString& Text) {
  bool ok = false;
  const int n = Text.trimmed().toInt(&ok);
  // An empty text fails as well, and the exception leaves through CanAccept to whoever runs the
  // filter.
  if (!ok) throw EFilterConvertError("'" + Text.toStdString() + "'不是有效的整数");
  return n;
}

bool AcceptText(const QString& Op, const QString& Field, const QString& Value) {
  if (Op == QStringLiteral("包含")) return Field.contains(Value, Qt::CaseSensitive);
  if (Op == QStringLiteral("不包含")) return !Field.contains(Value, Qt::CaseSensitive);
  if (Op == QStringLiteral("等于")) return Field == Value;
  if (Op == QStringLiteral("不等于")) return Field != Value;
  return true;
}

bool AcceptNumber(const QString& Op, double F, double V) {
  if (Op == QStringLiteral("等于")) return std::fabs(V - F) < kTolerance;
  if (Op == QStringLiteral("不等于")) return std::fabs(V - F) > kTolerance;
  if (Op == QStringLiteral("大于")) return F - V > kTolerance;
  if (Op == QStringLiteral("小于")) return V - F > kTolerance;
  // The tolerance widens both inclusive comparisons: 9.9995 passes as at least 10, since -0.0005
  // is above -0.001.
  if (Op == QStringLiteral("大于等于")) return F - V > -kTolerance;
  if (Op == QStringLiteral("小于等于")) return F - V < kTolerance;
  return true;
}

bool AcceptDate(const QString& Op, const QDate& Fd, const QString& Value) {
  const QDate T = ControlToday();
  // Days from today to the field's date, negative for the past.
  const auto offset = T.daysTo(Fd);
  if (Op == QStringLiteral("等于")) return Fd == DayOfText(Value);
  if (Op == QStringLiteral("不等于")) return Fd != DayOfText(Value);
  if (Op == QStringLiteral("大于")) return Fd > DayOfText(Value);
  if (Op == QStringLiteral("小于")) return Fd < DayOfText(Value);
  if (Op == QStringLiteral("大于等于")) return Fd >= DayOfText(Value);
  if (Op == QStringLiteral("小于等于")) return Fd <= DayOfText(Value);
  if (Op == QStringLiteral("昨天")) return offset == -1;
  if (Op == QStringLiteral("今天")) return offset == 0;
  if (Op == QStringLiteral("明天")) return offset == 1;
  if (Op == QStringLiteral("最近N天")) return offset == -IntegerOf(Value);
  if (Op == QStringLiteral("随后N天")) return offset == IntegerOf(Value);
  // Comparing Mondays and not week numbers keeps a week that crosses New Year in one piece.
  if (Op == QStringLiteral("上个星期")) return WeekStart(Fd) == WeekStart(T.addDays(-7));
  if (Op == QStringLiteral("这个星期")) return WeekStart(Fd) == WeekStart(T);
  if (Op == QStringLiteral("下个星期")) return WeekStart(Fd) == WeekStart(T.addDays(7));
  // addMonths shortens the day where needed: 31 March less one month is the last day of February,
  // and MonthStart takes that to 1 February.
  if (Op == QStringLiteral("上月")) return MonthStart(Fd) == MonthStart(T.addMonths(-1));
  if (Op == QStringLiteral("本月")) return MonthStart(Fd) == MonthStart(T);
  if (Op == QStringLiteral("下月")) return MonthStart(Fd) == MonthStart(T.addMonths(1));
  // The calendar year of the date against this year.
  if (Op == QStringLiteral("去年")) return Fd.year() == T.year() - 1;
  if (Op == QStringLiteral("今年")) return Fd.year() == T.year();
  if (Op == QStringLiteral("明年")) return Fd.year() == T.year() + 1;
  return true;
}

}  // namespace

QString TFilterItem::FieldTypeName() const { return TypeNames().value(int(FilterType)); }

void TFilterItem::SetFieldTypeName(const QString& Value) {
  const int index = TypeNames().indexOf(Value);
  if (index >= 0) FilterType = TFilterType(index);
}

bool TFilterItem::IsValid() const { return !FieldName.isEmpty() && FilterOPName != QStringLiteral("(全部)"); }

QString TFilterItem::ToString() const {
  return QStringLiteral("FieldName=%1,EqualValue=%2").arg(FieldName, EqualValue);
}

bool TFilterItem::CanAccept(tarvix::dataset::ClientDataSet& DataSet) {
  // Looked up before the operator is tested, so a missing field raises even for a condition that
  // accepts everything.
  const tarvix::dataset::Field& field = DataSet.fieldByName(FieldName.toStdString());
  if (FilterOPName == QStringLiteral("(全部)")) return true;
  switch (FilterType) {
    case TFilterType::ftFilterText:
      return AcceptText(FilterOPName, QString::fromStdString(field.asString()), EqualValue);
    case TFilterType::ftFilterNumber: {
      // This write to the item is why CanAccept is not const.
      if (EqualValue.isEmpty()) EqualValue = QStringLiteral("0");
      const auto value = tarvix::text::tryParseFloat(EqualValue.trimmed().toStdString());
      if (!value) throw EFilterConvertError("'" + EqualValue.toStdString() + "'不是有效的数值");
      return AcceptNumber(FilterOPName, field.asFloat(), *value);
    }
    case TFilterType::ftFilterBoolean:
      if (FilterOPName == QStringLiteral("是")) return field.asBoolean();
      if (FilterOPName == QStringLiteral("否")) return !field.asBoolean();
      return true;
    // Both sides are cut to whole days, so a field at 18:30 equals the same date typed without a
    // time.
    case TFilterType::ftFilterDate: return AcceptDate(FilterOPName, ToQDate(field.asDateTime()), EqualValue);
  }
  return true;
}

// An empty list accepts the record. Items after a refusal are not evaluated, so a bad value in one
// of them raises only on a record that passes those before it.
bool AcceptsAll(const std::vector<std::unique_ptr<TFilterItem>>& Items, tarvix::dataset::ClientDataSet& DataSet) {
  for (const auto& item : Items)
    if (!item->CanAccept(DataSet)) return false;
  return true;
}

bool IsTextLikeField(tarvix::FieldType Type) {
  using tarvix::FieldType;
  return Type == FieldType::String || Type == FieldType::FixedChar || Type == FieldType::WideString ||
         Type == FieldType::Memo || Type == FieldType::Graphic;
}

std::optional<TFilterType> FilterTypeOfField(tarvix::FieldType Type) {
  using tarvix::FieldType;
  // Text and numeric types are settled first; the switch handles what remains, and a type it does
  // not name gets no kind.
  if (IsTextLikeField(Type)) return TFilterType::ftFilterText;
  if (tarvix::isNumericType(Type)) return TFilterType::ftFilterNumber;
  switch (Type) {
    case FieldType::Bytes: return TFilterType::ftFilterNumber;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return TFilterType::ftFilterDate;
    case FieldType::Boolean: return TFilterType::ftFilterBoolean;
    default: return std::nullopt;
  }
}

QStringList DistinctFieldTexts(const tarvix::dataset::ClientDataSet& DataSet, const QString& FieldName, int Limit) {
  QStringList values;
  const tarvix::dataset::Field* field = DataSet.findField(FieldName.toStdString());
  if (!field || !DataSet.active() || field->isNull() || !IsTextLikeField(field->dataType())) return values;
  // The walk needs a cursor of its own; the source is const and stays on its current record.
  tarvix::dataset::ClientDataSet copy;
  copy.copyDataFrom(DataSet);
  const tarvix::dataset::Field& copied = copy.fieldByName(FieldName.toStdString());
  std::set<QString> seen;
  for (copy.first(); !copy.eof() && values.size() < Limit; copy.next()) {
    const QString text = QString::fromStdString(copied.asString()).trimmed();
    // The set holds lower-case keys while the list keeps the first spelling met: "Abc", "ABC " and
    // "abd" give "Abc" and "abd". An empty text counts as a value too.
    if (seen.insert(text.toLower()).second) values << text;
  }
  return values;
}
