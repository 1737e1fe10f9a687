/*
 * Reduces a data type to a kind, applies that kind's rule to each typed character, and rewrites a
 * finished number in its field form. The functions work only from their arguments.
 */
#include "zaru/controls/edits/masktyping.h"

#include <algorithm>

TMaskKind MaskKindOf(TKVBDataTypePro DataType) {
  switch (DataType) {
    case TKVBDataTypePro::dpDecimal:
    case TKVBDataTypePro::dpComboCount: return TMaskKind::Number;
    case TKVBDataTypePro::dpCode: return TMaskKind::Code;
    default: return TMaskKind::None;
  }
}

std::optional<QChar> TypedChar(TMaskKind Kind, QChar Key, const QString& Text, int DataDec) {
  const char16_t c = Key.unicode();
  switch (Kind) {
    case TMaskKind::None: return Key;
    case TMaskKind::Number:
      if (c >= u'0' && c <= u'9') return Key;
      if (c == u'-' && !Text.contains(QLatin1Char('-'))) return Key;
      if (c == u'.' && DataDec > 0 && !Text.contains(QLatin1Char('.'))) return Key;
      return std::nullopt;
    case TMaskKind::Code:
      if (c == u'\b' || c == u'*' || c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') ||
          (c >= u'A' && c <= u'Z'))
        return Key;
      if (c >= u'a' && c <= u'z') return QChar(c - u'a' + u'A');
      return std::nullopt;
  }
  return std::nullopt;
}

QString NormalizeNumber(const QString& Text, int DataDec, int DataWidth) {
  QString number = Text;
  const qsizetype minus = number.indexOf(QLatin1Char('-'));
  // A "-" at the very end is no sign: "5-" keeps it in place, while "5-3" becomes "-3".
  const bool negative = minus >= 0 && minus < number.size() - 1;
  if (negative) number = number.mid(minus + 1);
  number.remove(QLatin1Char(' '));
  if (DataDec > 0) {
    if (!number.contains(QLatin1Char('.'))) number += QLatin1Char('.');
    // Zeros are added first and the tail is cut after: with two decimals "7" becomes "7.00" and
    // "3.14159" becomes "3.14".
    number += QStringLiteral("000000");
    number.truncate(number.indexOf(QLatin1Char('.')) + 1 + DataDec);
  }
  // The sign is not counted in the width: "-5" without decimals and with width 4 becomes "-   5",
  // five characters.
  if (number.size() < DataWidth)
    number.prepend(QString(std::min<qsizetype>(DataWidth - number.size(), 16), QLatin1Char(' ')));
  if (negative) number.prepend(QLatin1Char('-'));
  return number;
}
