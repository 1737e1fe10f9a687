/*
 * Turns typed or stored text and quantities into what grid cells show, and edit masks into Qt's
 * form. A number cell's text goes from NumberCellText through NumAdjust to ReadGridNumber and
 * comes back with the column's decimals. Keys are filtered one at a time by TypeCheckKey. No call
 * leaves anything behind for the next.
 */
#include "zaru/controls/grid/gridrules.h"

#include "zaru/controls/grid/gridcol.h"
#include "platform/text/encoding.h"

#include <cmath>

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString formatFixed(double value, int decimals) { return QString::asprintf("%.*f", decimals, value); }

}  // namespace

int GbkByteLength(const QString& Text) {
  int ascii = 0;
  for (QChar c : Text)
    if (c.unicode() < 0x80) ++ascii;
  if (ascii == Text.size()) return ascii;
  return int(tarvix::text::toGb18030(Text.toStdString()).size());
}

// Mantissa digits are gathered as one whole number, then divided by ten for each character after
// the point: 1.5E-2 goes 15, 1.5, 0.015. Other mantissa characters, like the comma in 1,234.5, are
// skipped, but the exponent is strict. A result too large for a double gives no value.
std::optional<double> ReadGridNumber(const QString& Text) {
  const bool negative = Text.startsWith(QLatin1Char('-'));
  int e = 0;
  while (e < Text.size() && Text[e] != QLatin1Char('E') && Text[e] != QLatin1Char('e')) ++e;
  const QString mantissa = Text.left(e);
  double digits = 0;
  for (QChar c : mantissa)
    if (isAsciiDigit(c)) digits = digits * 10 + (c.unicode() - '0');
  const int dot = mantissa.indexOf(QLatin1Char('.'));
  const int decimals = dot >= 0 ? int(mantissa.size()) - dot - 1 : 0;
  double value = digits / std::pow(10.0, decimals);
  if (e < Text.size()) {
    QString exponent = Text.mid(e + 1);
    const bool down = exponent.startsWith(QLatin1Char('-'));
    if (down) exponent.remove(0, 1);
    if (exponent.isEmpty()) return std::nullopt;
    double power = 0;
    for (QChar c : exponent) {
      if (!isAsciiDigit(c)) return std::nullopt;
      power = power * 10 + (c.unicode() - '0');
    }
    value = down ? value / std::pow(10.0, power) : value * std::pow(10.0, power);
  }
  if (negative) value = -value;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The sign is taken off first and put back after formatting: "- 12.5" with two decimals becomes
// -12.50. A lone minus comes back as it was, and an unreadable number gives an empty string.
QString NumAdjust(const TGridCol& Col, const QString& Text) {
  if (!Col.IsNumberKind()) return Text;
  QString rest = Text;
  bool negative = false;
  for (int i = 0; i < rest.size(); ++i) {
    if (rest[i] == QLatin1Char('-') && !(i > 0 && rest[i - 1] == QLatin1Char('E'))) {
      negative = true;
      rest.remove(0, i + 1);
      break;
    }
  }
  rest.remove(QLatin1Char(' '));
  if (rest.isEmpty()) return Text;
  const std::optional<double> value = ReadGridNumber(rest);
  if (!value) return QString();
  QString result = formatFixed(*value, Col.DataDec());
  if (negative) result.prepend(QLatin1Char('-'));
  return result;
}

// Zero is judged after rounding to the column's decimals: 0.004 with two decimals becomes 0.00 and
// shows blank, or 0 with ShowZero. Text that is blank to begin with stays blank either way.
QString NumberCellText(const TGridCol& Col, const QString& Text) {
  if (Text.trimmed().isEmpty()) return Text;
  QString result = NumAdjust(Col, Text);
  if (!result.trimmed().isEmpty() && result != QLatin1String("-")) {
    bool ok = false;
    double value = result.trimmed().toDouble(&ok);
    if (!ok) value = 0;
    result = value == 0 ? QString() : formatFixed(value, Col.DataDec());
  }
  if (result.isEmpty() && Col.ShowZero()) result = QStringLiteral("0");
  return result;
}

QChar FullWidthToAscii(QChar Key) {
  const char16_t u = Key.unicode();
  if (u >= 0xFF10 && u <= 0xFF19) return QLatin1Char(char('0' + (u - 0xFF10)));
  if (u == 0xFF0E || u == 0x3002) return QLatin1Char('.');
  if (u == 0xFF0D) return QLatin1Char('-');
  return Key;
}

// A null QChar refuses the key. Numeric columns take one minus and one point at most, judged by
// what Text already holds.
QChar TypeCheckKey(const TGridCol& Col, QChar Key, const QString& Text) {
  if (Col.IsNumeric()) {
    Key = FullWidthToAscii(Key);
    if (Key == QLatin1Char('-')) return Text.contains(QLatin1Char('-')) ? QChar() : Key;
    if (Key == QLatin1Char('.'))
      return Col.DataDec() >= 1 && !Text.contains(QLatin1Char('.')) ? Key : QChar();
    return isAsciiDigit(Key) ? Key : QChar();
  }
  if (Col.DataTypePro() == TKVBDataTypePro::dpCode) {
    const char16_t u = Key.unicode();
    if (u >= 'a' && u <= 'z') return QLatin1Char(char(u - 'a' + 'A'));
    if (u == '\b' || u == '*' || u == '-' || u == '.' || u == '_' || isAsciiDigit(Key) || (u >= 'A' && u <= 'Z'))
      return Key;
    return QChar();
  }
  return Key;
}

// Units are listed smallest first, each factor counted in the first unit. With pc;box/12 a
// quantity of 30 takes 2 boxes, leaves 6 and gives 2box6pc.
QString FormatUnitQuantity(const QString& Units, double Quantity) {
  const QStringList entries = Units.split(QLatin1Char(';'));
  QString result;
  for (int i = int(entries.size()) - 1; i >= 0; --i) {
    const QString& entry = entries[i];
    const int slash = entry.indexOf(QLatin1Char('/'));
    const QString name = slash >= 0 ? entry.left(slash) : entry;
    double factor = 1;
    if (i > 0 && slash >= 0) {
      bool ok = false;
      const qlonglong f = entry.mid(slash + 1).trimmed().toLongLong(&ok);
      if (!ok || f == 0) continue;
      factor = double(f);
    }
    // Taking off 0.499 before rounding drops the fraction: 2.5 becomes 2.001 and gives 2. A
    // quotient like 1.9999999 still gives 2, so a small floating-point error loses no unit.
    const double n = std::nearbyint(Quantity / factor - 0.499);
    if (n != 0) {
      result += QString::number(n, 'f', 0) + name;
      Quantity -= n * factor;
    }
  }
  return result;
}

// The last two places are the hundredths: 1234.5 gives 123450 behind four blanks. The largest
// amount that fits is 99999999.99, and a minus sign takes a place too.
std::optional<QString> LedgerDigits(double Value) {
  if (Value == 0) return QString(10, QLatin1Char(' '));
  QString digits = QString::asprintf("%9.2f", Value);
  digits.remove(QLatin1Char('.'));
  digits = digits.trimmed();
  if (digits.size() > 10) return std::nullopt;
  return (QString(10, QLatin1Char(' ')) + digits).right(10);
}

QStringList WrapByBytes(const QString& Text, int MaxBytes) {
  QStringList lines;
  QString line;
  int bytes = 0;
  for (int i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines << line;
      line.clear();
      bytes = 0;
      if (c == QLatin1Char('\r') && i + 1 < Text.size() && Text[i + 1] == QLatin1Char('\n')) ++i;
      continue;
    }
    QString ch(c);
    // Half a surrogate pair is no character, so both halves are measured and wrapped together.
    if (c.isHighSurrogate() && i + 1 < Text.size()) ch += Text[++i];
    const int size = GbkByteLength(ch);
    // A character wider than MaxBytes gets its own line; without the empty-line test a blank line
    // would precede it.
    if (bytes + size > MaxBytes && !line.isEmpty()) {
      lines << line;
      line.clear();
      bytes = 0;
    }
    line += ch;
    bytes += size;
  }
  // A closing line break adds no empty line.
  if (!line.isEmpty()) lines << line;
  return lines;
}

QString QtInputMaskOf(const QString& EditMask) {
  // The mask ends at the first ";" that is not escaped; the third section holds the blank.
  QString mask;
  int i = 0;
  for (; i < EditMask.size(); ++i) {
    if (EditMask[i] == QLatin1Char('\\') && i + 1 < EditMask.size()) {
      mask += EditMask[i];
      mask += EditMask[++i];
      continue;
    }
    if (EditMask[i] == QLatin1Char(';')) break;
    mask += EditMask[i];
  }
  // The rest starts with the semicolon, so sections[0] is empty and index 2 is the third section.
  const QStringList sections = EditMask.mid(i).split(QLatin1Char(';'));
  QChar blank = QLatin1Char('_');
  if (sections.size() >= 3 && !sections[2].isEmpty()) blank = sections[2][0];
  if (mask.isEmpty()) return QString();

  static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\");
  QString out;
  for (int k = 0; k < mask.size(); ++k) {
    const QChar c = mask[k];
    switch (c.unicode()) {
      case '\\':
        // A lone backslash at the end is dropped, or it would escape the semicolon added below.
        if (k + 1 < mask.size()) out += QLatin1Char('\\') + mask[++k];
        break;
      // In Qt's masks this character ends case conversion, which is written <> here.
      case '!': break;
      case '<':
        if (k + 1 < mask.size() && mask[k + 1] == QLatin1Char('>')) {
          out += QLatin1Char('!');
          ++k;
        } else {
          out += QLatin1Char('<');
        }
        break;
      case '>': out += QLatin1Char('>'); break;
      case 'L': out += QLatin1Char('A'); break;
      case 'l': out += QLatin1Char('a'); break;
      case 'A': out += QLatin1Char('N'); break;
      case 'a': out += QLatin1Char('n'); break;
      case 'C': out += QLatin1Char('X'); break;
      case 'c': out += QLatin1Char('x'); break;
      // Qt has the two digits the other way round: its 9 requires a digit, its 0 leaves it
      // optional. So !99/99/00;1;_ becomes 00/00/99;_ in the end.
      case '0': out += QLatin1Char('9'); break;
      case '9': out += QLatin1Char('0'); break;
      case '#': out += QLatin1Char('#'); break;
      case '_': out += QLatin1Char(' '); break;
      default:
        // A literal such as N or D would act as a mask character in Qt unless escaped.
        if (qtMeta.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
  }
  return out + QLatin1Char(';') + blank;
}
