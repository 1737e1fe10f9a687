/*
 * Writes column names and rows as one delimited text and reads such a text back into names and
 * lines. Composing does not check the fields, so a caller has to test them with BreaksGridLine
 * first: a separator or line break inside a field would shift or split what ParseGridText reads.
 */
#include "zaru/controls/grid/gridtextfile.h"

namespace {

QStringList FieldsOf(const QString& Line) {
  QStringList fields = Line.split(QLatin1Char(kGridFieldEnd));
  fields.removeLast();  // text after the last separator is not a field
  if (fields.size() > kGridTextMaxFields) fields = fields.mid(0, kGridTextMaxFields);
  return fields;
}

}  // namespace

bool BreaksGridLine(const QString& Field) {
  return Field.contains(QLatin1Char('\r')) || Field.contains(QLatin1Char('\n')) ||
         Field.contains(QLatin1Char(kGridFieldEnd));
}

QString ComposeGridText(const QStringList& Names, const std::vector<QStringList>& Rows) {
  QString text;
  auto line = [&](const QStringList& fields) {
    for (const QString& f : fields) text += f + QLatin1Char(kGridFieldEnd);
    text += QStringLiteral("\r\n");
  };
  line(Names);
  for (const QStringList& row : Rows) line(row);
  text += QStringLiteral("==END==\r\n");
  return text;
}

bool ParseGridText(const QString& Text, TGridTextContent& Content) {
  Content = {};
  if (Text.isEmpty()) return false;
  QString normal = Text;
  // CR LF goes first; replacing lone CRs before it would turn each pair into two breaks, and the
  // empty line between them would end the reading loop.
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normal.split(QLatin1Char('\n'));
  if (normal.endsWith(QLatin1Char('\n'))) lines.removeLast();
  if (lines.isEmpty()) return false;
  Content.Names = FieldsOf(lines[0]);
  for (int i = 1; i < lines.size(); ++i) {
    if (lines[i] == QLatin1String("==END==") || lines[i].isEmpty()) break;
    Content.Lines.push_back(FieldsOf(lines[i]));
  }
  return true;
}
