/*
 * Turns grid columns and dataset records into a spreadsheet, and the columns alone into an HTML
 * table head. BuildExportSheet walks the columns, then the records, has DataCell classify each
 * value, and hands the cells to a TSheetSink; TXlsxSink passes them on to libxlsxwriter.
 * WriteExportWorkbook opens and closes the workbook around that walk and removes the file on
 * failure. A caption of the form "group.text" drives the two-row header in both outputs. Rows and
 * columns count from 1 until the sink shifts them to the library's zero base.
 */
#include "zaru/controls/dbgrid/excelexport.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/cellrules.h"

#include <xlsxwriter.h>

#include <map>
#include <stdexcept>

namespace {

// Compared with a column's field name, not with its caption.
const QString kViewColumn = QStringLiteral("查看");

// The text before the first dot, or nothing without a dot. A caption that starts with a dot has an
// empty group, which still counts as a group here.
std::optional<QString> GroupOf(const QString& Caption) {
  const int dot = Caption.indexOf(QLatin1Char('.'));
  if (dot < 0) return std::nullopt;
  return Caption.left(dot);
}

QString GroupTextOf(const QString& Caption) { return GroupOf(Caption).value_or(QString()); }

// Consecutive columns from Index whose captions share its group text.
int GroupSpan(const std::vector<TExportColumn>& Columns, std::size_t Index) {
  const QString group = GroupTextOf(Columns[Index].Caption);
  int span = 1;
  // Stops at the first different group, so a group that comes back later gets a cell of its own:
  // "A.x", "A.y", "B", "A.z" gives 2 from index 0 and 1 from index 3.
  for (std::size_t i = Index + 1; i < Columns.size() && GroupTextOf(Columns[i].Caption) == group; ++i) ++span;
  return span;
}

TSheetCell MakeCell(int Row, int Col, TSheetCellKind Kind, TSheetCellRole Role, const QString& Text) {
  TSheetCell cell;
  cell.Row = Row;
  cell.Col = Col;
  cell.Kind = Kind;
  cell.Role = Role;
  cell.Text = Text;
  return cell;
}

bool IsNumberField(tarvix::FieldType Type) {
  using tarvix::FieldType;
  return Type == FieldType::Float || Type == FieldType::Currency || Type == FieldType::BCD;
}

bool IsIntegerField(tarvix::FieldType Type) {
  using tarvix::FieldType;
  return Type == FieldType::SmallInt || Type == FieldType::Integer || Type == FieldType::LargeInt ||
         Type == FieldType::AutoInc;
}

// The order of the tests matters: the password mask and the app link test come before any look at
// the type, so neither value reaches the sheet whatever its field type. A cell left Empty, as for
// an unknown field or a null integer or text, is not sent to the sink at all.
TSheetCell DataCell(int Row, int Col, const TExportColumn& Column, tarvix::dataset::ClientDataSet& DataSet) {
  TSheetCell cell = MakeCell(Row, Col, TSheetCellKind::Empty, TSheetCellRole::Data, QString());
  const tarvix::dataset::Field* field = DataSet.findField(Column.FieldName.toStdString());
  if (!field) return cell;
  if (IsPasswordField(Column.FieldName)) {
    cell.Kind = TSheetCellKind::Text;
    cell.Text = kPasswordMask;
    return cell;
  }
  const QString text = QString::fromStdString(field->asString());
  if (IsAppLink(text)) return cell;
  const tarvix::FieldType type = field->dataType();
  // The word may stand in the field's label or in the column's caption, so a column renamed in the
  // grid keeps its four decimals while the label still has it.
  const bool unitPrice = QString::fromStdString(field->displayLabel()).contains(QStringLiteral("单价")) ||
                         Column.Caption.contains(QStringLiteral("单价"));
  if (type == tarvix::FieldType::Boolean) {
    cell.Kind = TSheetCellKind::Text;
    cell.Text = field->asBoolean() ? QStringLiteral("是") : QStringLiteral("否");
  } else if (unitPrice || IsNumberField(type)) {
    // A text that does not read as a number stays the text.
    try {
      // A unit price takes this path whatever its type, Booleans excepted, so the field may well
      // hold text. Kind and format are set only after the read has succeeded.
      cell.Number = field->asFloat();
      cell.Kind = TSheetCellKind::Number;
      cell.NumberFormat = unitPrice ? QStringLiteral("0.0000") : QStringLiteral("0.00");
    } catch (const std::exception&) {
      cell.Kind = TSheetCellKind::Text;
      cell.Text = text;
    }
  } else if (IsIntegerField(type) && !field->isNull()) {
    // No number format is set, so the sink writes an integer without a format of its own.
    cell.Kind = TSheetCellKind::Number;
    cell.Number = double(field->asLargeInt());
  } else if (!field->isNull()) {
    cell.Kind = TSheetCellKind::Text;
    // A cell breaks its lines at LF alone.
    cell.Text = QString::fromStdString(field->displayText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  return cell;
}

TSheetCell HeaderCell(int Row, int Col, const QString& Text) {
  return MakeCell(Row, Col, TSheetCellKind::Text, TSheetCellRole::Header, Text);
}

}  // namespace

// Works in two passes, one for each table row. "A.x", "A.y", "B" gives A with colspan 2 and B with
// rowspan 2 in the first row, then x and y in the second, and Count 3. B adds nothing to the
// second row because its first cell already reaches down into it.
QString BuidHtmlTableHead(const std::vector<TExportColumn>& Columns, int& Count) {
  QString html = QStringLiteral("<Table border=\"1\"><tr>");
  Count = 0;
  int covered = 0;
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    if (covered > 0) {
      --covered;
      continue;
    }
    const TExportColumn& c = Columns[i];
    const bool view = c.FieldName == kViewColumn;
    if (const auto group = GroupOf(c.Caption)) {
      const int span = GroupSpan(Columns, i);
      if (!view)
        html += QStringLiteral("<td align=center colspan=\"%1\">").arg(span) + *group + QStringLiteral("</td>");
      // The group cell stands for the following span - 1 columns too, so the loop passes over
      // them: a span of 3 skips two.
      covered = span - 1;
    } else if (!view) {
      html += QStringLiteral("<td  align=center rowspan=\"2\">") + c.Caption + QStringLiteral("</td>");
    }
  }
  html += QStringLiteral("</tr><tr>");
  for (const TExportColumn& c : Columns) {
    ++Count;
    const int dot = c.Caption.indexOf(QLatin1Char('.'));
    // Only the first dot separates, so "A.b.c" shows "b.c", cut to 100 characters.
    if (dot >= 0) html += QStringLiteral("<td align=center>") + c.Caption.mid(dot + 1, 100) + QStringLiteral("</td>");
  }
  html += QStringLiteral("</tr></table>");
  return html;
}

std::vector<TExportColumn> SheetColumns(const std::vector<TExportColumn>& Columns) {
  std::vector<TExportColumn> shown;
  for (const TExportColumn& c : Columns)
    if (c.FieldName != kViewColumn) shown.push_back(c);
  return shown;
}

int BuildExportSheet(const QString& Title, const std::vector<TExportColumn>& AllColumns,
                     tarvix::dataset::ClientDataSet& DataSet, TSheetSink& Sink) {
  // Leaving the view column out first keeps the sheet columns consecutive, and the two halves of a
  // group that only that column parted are merged into one cell.
  const std::vector<TExportColumn> columns = SheetColumns(AllColumns);
  const int count = int(columns.size());
  for (int c = 0; c < count; ++c) Sink.ColumnWidth(c + 1, columns[std::size_t(c)].Width);

  const TSheetCell title = MakeCell(2, 1, TSheetCellKind::Text, TSheetCellRole::Title, Title);
  // The library refuses to merge a single cell, and that error would end the export, so one column
  // or none gets a plain title cell.
  if (count > 1)
    Sink.Merge(2, count, title);
  else
    Sink.Cell(title);

  // Row 3 first, then row 4: a sink may write rows strictly in order.
  std::vector<std::pair<int, QString>> spanned;  // columns whose caption covers both rows
  for (int i = 0; i < count;) {
    const QString& caption = columns[std::size_t(i)].Caption;
    if (const auto group = GroupOf(caption)) {
      const int span = GroupSpan(columns, std::size_t(i));
      if (span > 1)
        Sink.Merge(3, i + span, HeaderCell(3, i + 1, *group));
      else
        Sink.Cell(HeaderCell(3, i + 1, *group));
      i += span;
    } else {
      Sink.Cell(HeaderCell(3, i + 1, caption));
      spanned.emplace_back(i + 1, caption);
      ++i;
    }
  }
  for (int i = 0; i < count; ++i) {
    const QString& caption = columns[std::size_t(i)].Caption;
    const int dot = caption.indexOf(QLatin1Char('.'));
    if (dot >= 0) Sink.Cell(HeaderCell(4, i + 1, caption.mid(dot + 1, 100)));
  }
  // The text of these captions already went out with row 3. Merging them in the first pass would
  // have touched row 4 while row 3 still had cells to come.
  for (const auto& [col, caption] : spanned) Sink.Merge(4, col, HeaderCell(3, col, caption));

  int r = 3;
  // The walk starts at the first record wherever the cursor stood, and leaves the cursor at the
  // end.
  for (DataSet.first(); !DataSet.eof(); DataSet.next()) {
    // Raised before use: the first record has r = 4 and lands in sheet row 5, right below the
    // header. With no records r stays 3 and the result is 4, the header's last row.
    ++r;
    for (int i = 0; i < count; ++i) {
      const TSheetCell cell = DataCell(r + 1, i + 1, columns[std::size_t(i)], DataSet);
      if (cell.Kind != TSheetCellKind::Empty) Sink.Cell(cell);
    }
  }
  return r + 1;
}

std::unique_ptr<tarvix::dataset::ClientDataSet> ShownCopyOf(const tarvix::dataset::ClientDataSet& DataSet) {
  auto copy = std::make_unique<tarvix::dataset::ClientDataSet>();
  for (const tarvix::dataset::IndexDef& def : DataSet.indexDefs())
    copy->addIndex(def.name, def.fields, def.options, def.descFields);
  // A named index wins over a list of index fields; the name refers to one of the definitions
  // added just above.
  if (!DataSet.indexName().empty())
    copy->setIndexName(DataSet.indexName());
  else if (!DataSet.indexFieldNames().empty())
    copy->setIndexFieldNames(DataSet.indexFieldNames());
  copy->setFilterOptions(DataSet.filterOptions());
  copy->setFilter(DataSet.filter());
  // The copy uses the source's own handler, so whatever that handler refers to must live as long
  // as the copy is walked.
  copy->onFilterRecord = DataSet.onFilterRecord;
  copy->setFiltered(DataSet.filtered());
  copy->copyDataFrom(DataSet);
  return copy;
}

namespace {

// Writes the cells as they come; formats are made once per kind.
class TXlsxSink final : public TSheetSink {
 public:
  // The workbook owns the formats and frees them when it closes, so the sink keeps bare pointers
  // and must not be used after workbook_close.
  TXlsxSink(lxw_workbook* Book, lxw_worksheet* Sheet) : FBook(Book), FSheet(Sheet) {
    FTitle = workbook_add_format(Book);
    format_set_bold(FTitle);
    format_set_align(FTitle, LXW_ALIGN_CENTER);
    format_set_align(FTitle, LXW_ALIGN_VERTICAL_CENTER);
    FHeader = workbook_add_format(Book);
    format_set_bold(FHeader);
    format_set_border(FHeader, LXW_BORDER_THIN);
    format_set_align(FHeader, LXW_ALIGN_CENTER);
    format_set_align(FHeader, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(FHeader);
  }

  void ColumnWidth(int Col, int Pixels) override {
    // The library wants the width in characters, taken here as 7 pixels each: 64 pixels become
    // about 9.14. Zero or a negative width counts as 1 pixel.
    Check(worksheet_set_column(FSheet, lxw_col_t(Col - 1), lxw_col_t(Col - 1), std::max(1, Pixels) / 7.0, nullptr));
  }

  void Cell(const TSheetCell& C) override {
    lxw_format* format = FormatOf(C);
    const auto row = lxw_row_t(C.Row - 1);
    const auto col = lxw_col_t(C.Col - 1);
    switch (C.Kind) {
      case TSheetCellKind::Text: Check(worksheet_write_string(FSheet, row, col, C.Text.toUtf8().constData(), format)); break;
      case TSheetCellKind::Number: Check(worksheet_write_number(FSheet, row, col, C.Number, format)); break;
      case TSheetCellKind::Empty: Check(worksheet_write_blank(FSheet, row, col, format)); break;
    }
  }

  void Merge(int LastRow, int LastCol, const TSheetCell& First) override {
    Check(worksheet_merge_range(FSheet, lxw_row_t(First.Row - 1), lxw_col_t(First.Col - 1), lxw_row_t(LastRow - 1),
                                lxw_col_t(LastCol - 1), First.Text.toUtf8().constData(), FormatOf(First)));
  }

 private:
  lxw_format* FormatOf(const TSheetCell& C) {
    if (C.Role == TSheetCellRole::Title) return FTitle;
    if (C.Role == TSheetCellRole::Header) return FHeader;
    if (C.NumberFormat.isEmpty()) return nullptr;
    // A new format text gets a null entry, and the reference fills that same entry, so "0.00" is
    // made once and not again for each cell.
    lxw_format*& format = FNumbers[C.NumberFormat];
    if (!format) {
      format = workbook_add_format(FBook);
      format_set_num_format(format, C.NumberFormat.toUtf8().constData());
    }
    return format;
  }

  // Makes an exception of the library's error code, so the first failed write ends the whole walk.
  static void Check(lxw_error Error) {
    if (Error != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(Error));
  }

  lxw_workbook* FBook;
  lxw_worksheet* FSheet;
  lxw_format* FTitle;
  lxw_format* FHeader;
  std::map<QString, lxw_format*> FNumbers;
};

}  // namespace

void WriteExportWorkbook(const std::filesystem::path& File, const QString& Title,
                         const std::vector<TExportColumn>& Columns, tarvix::dataset::ClientDataSet& DataSet) {
  lxw_workbook_options options{};
  // Rows go to disk as they are written, so a large export does not hold every cell.
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(File.string().c_str(), &options);
  if (!book) throw std::runtime_error("无法创建文件：" + File.string());
  std::string failure;
  try {
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet) throw std::runtime_error("无法创建工作表");
    TXlsxSink sink(book, sheet);
    BuildExportSheet(Title, Columns, DataSet, sink);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The book is closed after a failure as well, because closing is what frees it. An error from
  // closing is reported only when the walk itself went through, so the first cause is kept.
  const lxw_error closed = workbook_close(book);
  if (failure.empty() && closed != LXW_NO_ERROR) failure = lxw_strerror(closed);
  if (!failure.empty()) {
    std::error_code ignored;
    // An error while removing the file is dropped, so that it cannot take the place of the real
    // cause in the message.
    std::filesystem::remove(File, ignored);
    throw std::runtime_error("无法写入文件：" + File.string() + "（" + failure + "）");
  }
}
