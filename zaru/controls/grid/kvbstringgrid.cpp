/*
 * Keeps a text and an object for each cell in vectors indexed by row and then column, and builds
 * typed access, row editing, painting and file transfer on them. Text writes end in StoreCell,
 * which grows the storage, repaints and refreshes an open editor. Storage is kept when the row
 * count falls, so AddRow, DeleteRow and ClearKVBStringGrid blank cells themselves. Between
 * SetUpdateState(true) and SetUpdateState(false) repainting is put off. Typed access finds its
 * column by name through DataColumn, and visible numbers are rewritten in their display form
 * before painting.
 */
#include "zaru/controls/grid/kvbstringgrid.h"

#include "zaru/controls/grid/gridrules.h"
#include "zaru/controls/grid/gridtextfile.h"
#include "zaru/controls/grid/inplaceedit.h"
#include "platform/text/encoding.h"
#include "platform/text/numbertext.h"
#include "zaru/core/clientutils.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace {

// Neither index may be negative. The vector is first padded with empty items so that both
// positions exist. To is the final index of the item: moving 1 to 3 in a, b, c, d gives a, c, d,
// b.
template <typename T>
void MoveItemGrowing(std::vector<T>& v, int From, int To) {
  const std::size_t need = std::size_t(std::max(From, To)) + 1;
  if (v.size() < need) v.resize(need);
  T item = std::move(v[std::size_t(From)]);
  v.erase(v.begin() + From);
  v.insert(v.begin() + To, std::move(item));
}

}  // namespace

// Going through the setter gives rows that already exist the height AddRow will use later.
TKVBStringGrid::TKVBStringGrid(QWidget* Parent) : TKVBDrawGrid(Parent) { SetRowsHeight(24); }

// ---- cells

QString TKVBStringGrid::Cells(int ACol, int ARow) const {
  // Stored rows are only as long as writes and moves have made them, so a valid cell may have no
  // storage yet. It reads as empty, and reading never grows the storage.
  if (ARow < 0 || ACol < 0 || std::size_t(ARow) >= FCells.size()) return QString();
  const auto& row = FCells[std::size_t(ARow)];
  return std::size_t(ACol) < row.size() ? row[std::size_t(ACol)] : QString();
}

void TKVBStringGrid::StoreCell(int ACol, int ARow, const QString& Value, bool FromEditor) {
  // Must come before the resize: cast to std::size_t, a row of -1 becomes the largest value,
  // adding 1 wraps it to 0 and the resize would empty the whole store.
  if (ACol < 0 || ARow < 0) throw EGridIndexError();
  if (FCells.size() <= std::size_t(ARow)) FCells.resize(std::size_t(ARow) + 1);
  auto& row = FCells[std::size_t(ARow)];
  if (row.size() <= std::size_t(ACol)) row.resize(std::size_t(ACol) + 1);
  row[std::size_t(ACol)] = Value;
  // Inside an update block only this mark is left, and SetUpdateState(false) repaints once however
  // many cells were written.
  if (FUpdating) {
    FDirty = true;
    return;
  }
  InvalidateCell(ACol, ARow);
  // Text from the editor is already there and is not sent back. Any other write to the current
  // cell must reach the open editor, or it would go on showing the old text.
  if (!FromEditor && FInplaceEdit && FInplaceEdit->isVisible() && ACol == Col() && ARow == Row())
    FInplaceEdit->SetText(Value);
}

void TKVBStringGrid::SetCells(int ACol, int ARow, const QString& Value) { StoreCell(ACol, ARow, Value, false); }

QObject* TKVBStringGrid::Objects(int ACol, int ARow) const {
  if (ARow < 0 || ACol < 0 || std::size_t(ARow) >= FObjects.size()) return nullptr;
  const auto& row = FObjects[std::size_t(ARow)];
  return std::size_t(ACol) < row.size() ? row[std::size_t(ACol)] : nullptr;
}

// Only stores the pointer. Unlike StoreCell it neither repaints nor marks an update block as
// changed.
void TKVBStringGrid::SetObjects(int ACol, int ARow, QObject* Value) {
  if (ACol < 0 || ARow < 0) throw EGridIndexError();
  if (FObjects.size() <= std::size_t(ARow)) FObjects.resize(std::size_t(ARow) + 1);
  auto& row = FObjects[std::size_t(ARow)];
  if (row.size() <= std::size_t(ACol)) row.resize(std::size_t(ACol) + 1);
  row[std::size_t(ACol)] = Value;
}

QStringList TKVBStringGrid::Cols(int Index) const {
  QStringList list;
  for (int r = 0; r < RowCount(); ++r) list << Cells(Index, r);
  return list;
}

// The shorter of list and grid decides: three values in a grid of five rows leave rows 3 and 4 as
// they are, and surplus values are dropped.
void TKVBStringGrid::SetCols(int Index, const QStringList& Values) {
  for (int r = 0; r < int(Values.size()) && r < RowCount(); ++r) SetCells(Index, r, Values[r]);
}

// Goes by the grid's column count and not by the stored length, so SaveToFile can index the result
// with any column of the grid.
QStringList TKVBStringGrid::Rows(int Index) const {
  QStringList list;
  for (int c = 0; c < ColCount(); ++c) list << Cells(c, Index);
  return list;
}

void TKVBStringGrid::SetRows(int Index, const QStringList& Values) {
  for (int c = 0; c < int(Values.size()) && c < ColCount(); ++c) SetCells(c, Index, Values[c]);
}

// FUpdating is a flag and not a counter, so the first call with false ends the block even after
// several calls with true. Without a write in between nothing is repainted.
void TKVBStringGrid::SetUpdateState(bool Updating) {
  FUpdating = Updating;
  if (!Updating && FDirty) {
    FDirty = false;
    Invalidate();
    if (FInplaceEdit && FInplaceEdit->isVisible()) FInplaceEdit->SetText(Cells(Col(), Row()));
  }
}

void TKVBStringGrid::ColumnMoved(int From, int To) {
  // A row that does not reach the lower of the two positions holds nothing at either and is left
  // alone. A row of two cells with a move from 1 to 3 is padded to four first.
  for (auto& row : FCells)
    if (row.size() > std::size_t(std::min(From, To))) MoveItemGrowing(row, From, To);
  for (auto& row : FObjects)
    if (row.size() > std::size_t(std::min(From, To))) MoveItemGrowing(row, From, To);
  if (OnColumnMoved) OnColumnMoved(this, From, To);
}

// Texts and objects grow independently, so each store is checked for itself. Whole rows are moved,
// however long each one is.
void TKVBStringGrid::RowMoved(int From, int To) {
  if (FCells.size() > std::size_t(std::min(From, To))) MoveItemGrowing(FCells, From, To);
  if (FObjects.size() > std::size_t(std::min(From, To))) MoveItemGrowing(FObjects, From, To);
  if (OnRowMoved) OnRowMoved(this, From, To);
}

// Slots are emptied and not erased, so this method shifts no other column's data.
void TKVBStringGrid::ColumnDeleted(int Index) {
  for (auto& row : FCells)
    if (row.size() > std::size_t(Index)) row[std::size_t(Index)].clear();
  for (auto& row : FObjects)
    if (row.size() > std::size_t(Index)) row[std::size_t(Index)] = nullptr;
}

// ---- editing hooks

QString TKVBStringGrid::GetEditText(int ACol, int ARow) {
  QString value = Cells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, value);
  return value;
}

void TKVBStringGrid::SetEditText(int ACol, int ARow, const QString& Value) {
  // An unchanged text is not stored again, which spares a repaint, but OnSetEditText is raised
  // either way.
  if (Value != Cells(ACol, ARow)) StoreCell(ACol, ARow, Value, true);
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

// ---- typed access

int TKVBStringGrid::DataColumn(int ARow, const QString& ColName) const {
  // Row 0 carries the titles and is no data row. The -1 lets callers catch a bad row and an
  // unknown column name with the same test.
  if (ARow < 1 || ARow >= RowCount()) return -1;
  return ColByName(ColName);
}

bool TKVBStringGrid::SetCellValS(int ARow, const QString& ColName, const QString& Text) {
  const int c = DataColumn(ARow, ColName);
  if (c < 0) return false;
  SetCells(c, ARow, Text);
  return true;
}

bool TKVBStringGrid::SetCellValI(int ARow, const QString& ColName, int Value) {
  const int c = DataColumn(ARow, ColName);
  if (c < 0) return false;
  // Pads with leading spaces up to DataWidth: 42 at width 6 is stored as four spaces and 42. A
  // number longer than the width is not cut.
  SetCells(c, ARow, QString::asprintf("%*d", FEngine.GridCols()[c]->DataWidth(), Value));
  return true;
}

bool TKVBStringGrid::SetCellValF(int ARow, const QString& ColName, double Value) {
  const int c = DataColumn(ARow, ColName);
  if (c < 0) return false;
  const TGridCol* def = FEngine.GridCols()[c];
  // With DataWidth 8 and DataDec 2, 3.14159 is stored as four spaces followed by 3.14.
  SetCells(c, ARow, QString::asprintf("%*.*f", def->DataWidth(), def->DataDec(), Value));
  return true;
}

bool TKVBStringGrid::GetCellValS(int ARow, const QString& ColName, QString& Text) const {
  const int c = DataColumn(ARow, ColName);
  if (c < 0) {
    Text.clear();
    return false;
  }
  Text = Cells(c, ARow);
  return true;
}

// True means that row and column exist, not that a number was found: a blank cell gives 0 and
// true. Text that is no whole number, or one outside the 32-bit range, throws EGridConvertError.
bool TKVBStringGrid::GetCellValI(int ARow, const QString& ColName, int& Value) const {
  Value = 0;
  const int c = DataColumn(ARow, ColName);
  if (c < 0) return false;
  const TGridCol* def = FEngine.GridCols()[c];
  // An order number is the row index itself, just as DrawCell shows it, and the stored text is not
  // read.
  if (def->DataTypePro() == TKVBDataTypePro::dpOrderNo) {
    Value = ARow;
    return true;
  }
  const QString text = NumAdjust(*def, Cells(c, ARow));
  if (text.trimmed().isEmpty()) return true;
  const auto parsed = tarvix::text::tryParseInteger(text.toStdString());
  if (!parsed || *parsed < INT32_MIN || *parsed > INT32_MAX)
    throw EGridConvertError(QStringLiteral("“%1”不是有效的整数").arg(text).toStdString());
  Value = int(*parsed);
  return true;
}

bool TKVBStringGrid::GetCellValF(int ARow, const QString& ColName, double& Value) const {
  Value = 0;
  const int c = DataColumn(ARow, ColName);
  if (c < 0) return false;
  const QString text = NumAdjust(*FEngine.GridCols()[c], Cells(c, ARow));
  if (text.isEmpty()) return true;
  // Unlike GetCellValI this does not throw: unreadable text gives 0 and the result is still true.
  Value = ReadGridNumber(text).value_or(0);
  return true;
}

// ---- rows

void TKVBStringGrid::SetRowsHeight(int Value) {
  FRowsHeight = Value;
  // The title row keeps its own height.
  for (int r = 1; r < RowCount(); ++r) SetRowHeights(r, Value);
}

// The row is appended and then moved into place. With 5 rows, Position 2 creates row 5 and moves
// it to 2, Position 9 is limited to 5, and a Position below 1 leaves it at the end. OnRowAdding is
// asked before anything changes.
bool TKVBStringGrid::AddRow(int Position) {
  bool canAdd = true;
  if (OnRowAdding) OnRowAdding(Position, canAdd);
  if (!canAdd) return false;
  SetRowCount(RowCount() + 1);
  const int last = RowCount() - 1;
  SetRowHeights(last, FRowsHeight);
  int target = last;
  if (Position >= 1) {
    target = std::min(Position, last);
    MoveRow(last, target);
  }
  SetRow(target);
  // Storage the grid kept from an earlier, larger row count must not show up again.
  for (int c = 0; c < ColCount(); ++c) SetCells(c, target, QString());
  return true;
}

// True only when a row was really removed. If just the title row and one data row are left, that
// row is blanked but stays, and the result is false. OnRowDeleting is asked before ARow is
// checked, so a handler may see a row outside the grid.
bool TKVBStringGrid::DeleteRow(int ARow) {
  bool canDelete = true;
  if (OnRowDeleting) OnRowDeleting(ARow, canDelete);
  if (!canDelete || ARow < 1 || ARow >= RowCount()) return false;
  for (int c = 0; c < ColCount(); ++c) SetCells(c, ARow, QString());
  if (RowCount() <= 2) return false;
  // The current cell must leave the row before it goes. With 5 rows, deleting row 4 selects row 3,
  // and deleting row 2 also selects row 3.
  if (ARow == Row()) SetRow(ARow == RowCount() - 1 ? ARow - 1 : ARow + 1);
  // At the end of the grid the row can be dropped by lowering the count, while the rows below it
  // close the gap.
  MoveRow(ARow, RowCount() - 1);
  SetRowCount(RowCount() - 1);
  return true;
}

// The colour is written as text, which GetRowColor turns back into a colour. Row 1 gets the light
// grey, row 2 the light green, and so on in turn.
void TKVBStringGrid::RefreshColor() {
  if (ColByName(QStringLiteral("TColor")) < 0) return;
  for (int r = 1; r < RowCount(); ++r)
    SetCellValS(r, QStringLiteral("TColor"), ColorToString(r % 2 ? RGB(240, 240, 240) : RGB(191, 255, 223)));
}

// The first character of the caption decides: "Qty" is hidden and "数量" stays, and an empty caption
// hides its column too. Names are collected first so that the loop does not walk the columns while
// HideCol changes them.
void TKVBStringGrid::HideEnglishCol() {
  QStringList names;
  for (int c = 1; c < FEngine.GridCols().Count(); ++c) {
    const QString caption = FEngine.GridCols()[c]->Caption();
    if (caption.isEmpty() || caption[0].unicode() < 127) names << FEngine.GridCols()[c]->ColName();
  }
  for (const QString& name : names) HideCol(name);
}

// A missing column, a blank cell and a text that is no colour all fall back to the grid's own
// colour.
TColor TKVBStringGrid::GetRowColor(int ARow) {
  const int c = ColByName(QStringLiteral("TColor"));
  if (c < 0) return Color();
  const QString text = Cells(c, ARow).trimmed();
  if (text.isEmpty()) return Color();
  return StringToColor(text).value_or(Color());
}

// ---- drawing

void TKVBStringGrid::BeforePaint() {
  TKVBDrawGrid::BeforePaint();
  // Numbers are shown normalised and kept so: the text a cell shows is the text it holds.
  for (int c = 0; c < ColCount(); ++c) {
    TGridCol* def = FEngine.Definition(c);
    if (!def || !def->IsNumberKind() || GetColumnWidth(c) <= 0) continue;
    // Fixed columns stay in view, so only the scrolled ones are skipped: with one fixed column and
    // LeftCol 4, columns 1 to 3.
    if (c >= FixedCols() && c < LeftCol()) continue;
    for (int r = std::max(FixedRows(), TopRow()); r < RowCount(); ++r) {
      // Rows are walked downwards, so the first one outside the visible area ends the work on this
      // column.
      if (FEngine.RowY(r) < 0 || FEngine.RowY(r) >= FEngine.RowsAreaHeight()) break;
      const QString text = Cells(c, r);
      if (text.trimmed().isEmpty()) continue;
      const QString shown = NumberCellText(*def, text);
      // Without the comparison every paint would store the cell again, and storing asks for
      // another repaint.
      if (shown != text) SetCells(c, r, shown);
      if (c == Col() && r == Row()) def->SetCurValue(shown);
    }
  }
}

// A value LedgerDigits cannot lay out is drawn as plain text with two decimals, two pixels inside
// the right edge.
void TKVBStringGrid::DrawCurrency(QPainter& Canvas, const QRect& Rect, double Value) {
  if (const auto digits = LedgerDigits(Value)) {
    DrawLedger(Canvas, Rect, *digits);
  } else {
    const QString text = QString::asprintf("%.2f", Value);
    Canvas.drawText(Rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
  }
}

void TKVBStringGrid::DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
  // With fixed rows, row 0 gets no cell text here and raises no OnDrawCell either.
  if (ARow == 0 && FixedRows() > 0) return;
  if (DefaultDrawing()) {
    const TGridCol* def = FEngine.Definition(ACol);
    QString text = Cells(ACol, ARow);
    const QFontMetrics fm(Canvas.font());
    const TKVBDataTypePro kind = def ? def->DataTypePro() : TKVBDataTypePro::dpString;
    if (def && def->IsNumberKind()) text = NumberCellText(*def, text);
    if (kind == TKVBDataTypePro::dpOrderNo) text = QString::number(ARow);
    if (kind == TKVBDataTypePro::dpComboCount && !text.isEmpty()) {
      // The quantity is worded by the unit in the same row's "vUnit" column. Without that column
      // or a unit the plain number stays.
      const int unitCol = ColByName(QStringLiteral("vUnit"));
      const QString unit = unitCol >= 0 ? Cells(unitCol, ARow) : QString();
      if (!unit.isEmpty()) text = FormatUnitQuantity(unit, ReadGridNumber(text).value_or(0));
    }
    if (kind == TKVBDataTypePro::dpCurrency) {
      const auto value = tarvix::text::tryParseFloat(text.trimmed().toStdString());
      DrawCurrency(Canvas, Rect, value.value_or(0));
    } else {
      const TAlignment align = def ? def->Alignment() : TAlignment::taLeftJustify;
      // The length is counted in GBK bytes, where a Chinese character takes two: six of them make
      // 12 and wrap, ten Latin letters make 10 and stay on one line.
      const bool wrap = def && def->AutoEnter() && GbkByteLength(text) > 10 &&
                        kind != TKVBDataTypePro::dpDecimal && kind != TKVBDataTypePro::dpComboCount;
      auto xOf = [&](const QString& line) {
        const int width = fm.horizontalAdvance(line);
        if (align == TAlignment::taRightJustify) return Rect.right() + 1 - width - 2;
        if (align == TAlignment::taCenter) return Rect.left() + (Rect.width() - width) / 2;
        return Rect.left() + 2;
      };
      if (wrap) {
        // Width is turned into bytes by the width of a digit: 100 pixels with digits of 7 give 14,
        // less one makes 13 bytes a line. The max guards the division against zero.
        const int perLine = Rect.width() / std::max(1, fm.horizontalAdvance(QLatin1Char('3'))) - 1;
        int y = Rect.top() + 1;
        for (const QString& line : WrapByBytes(text, perLine)) {
          // A line that would not fit completely is left out, along with those after it.
          if (y + fm.height() > Rect.bottom() + 1) break;
          Canvas.drawText(QPoint(Rect.left() + 1, y + fm.ascent()), line);
          y += fm.height() + 1;
        }
      } else {
        // Centred by FRowsHeight and not by the cell's own height: at 24 with a font height of 16
        // the text starts 6 pixels below the top.
        const int y = Rect.top() + (FRowsHeight - fm.height()) / 2 + 2;
        Canvas.drawText(QPoint(xOf(text), y + fm.ascent()), text);
      }
    }
  }
  if (OnDrawCell) OnDrawCell(this, Canvas, ACol, ARow, Rect, State);
}

// ---- text file

void TKVBStringGrid::SaveToFile() {
  const QString name = FileNameSaved.trimmed();
  if (name.isEmpty()) return;
  QStringList names;
  for (int c = 0; c < ColCount(); ++c) {
    const TGridCol* def = FEngine.Definition(c);
    names << (def ? def->ColName() : QString());
  }
  std::vector<QStringList> rows;
  for (int r = 0; r < RowCount(); ++r) rows.push_back(Rows(r));
  // A line break or separator inside a field would cut the file there and lose what follows.
  for (int c = 0; c < ColCount(); ++c)
    if (BreaksGridLine(names[c]))
      throw EGridFileError(QStringLiteral("第%1列的列名含有回车、换行或分隔符，不能保存到文件").arg(c).toStdString());
  // All cells are checked before the file is opened for writing, so a refused save leaves an
  // existing file as it was.
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (BreaksGridLine(rows[std::size_t(r)][c]))
        throw EGridFileError(QStringLiteral("第%1行“%2”列的内容含有回车、换行或分隔符，不能保存到文件")
                                 .arg(r)
                                 .arg(names[c])
                                 .toStdString());
  const QFileInfo target(FileNameSaved);
  const QFileInfo folder(target.absolutePath());
  // A folder or file that is not writable ends the save without an error, while a failure during
  // writing itself is raised as EGridFileError.
  if (!folder.isDir() || !folder.isWritable() || (target.exists() && !target.isWritable())) return;
  try {
    tarvix::text::writeGb18030File(FileNameSaved.toStdString(), ComposeGridText(names, rows).toStdString());
  } catch (const tarvix::text::TextFileError& e) {
    throw EGridFileError(e.what());
  }
}

bool TKVBStringGrid::LoadFromFile() {
  if (FileNameSaved.trimmed().isEmpty()) return false;
  TGridTextContent content;
  try {
    const auto text = tarvix::text::readGb18030File(FileNameSaved.toStdString());
    if (!ParseGridText(QString::fromStdString(text.text), content)) return false;
  } catch (const tarvix::text::TextFileError&) {
    return false;
  }
  std::vector<int> columns;
  // Fields are placed by column name and not by position, so a file still loads after columns were
  // reordered. Names the grid does not know are skipped below.
  for (const QString& n : content.Names) columns.push_back(ColByName(n));
  int counter = 0;
  for (const QStringList& fields : content.Lines) {
    for (int k = 0; k < int(fields.size()) && k < int(columns.size()); ++k) {
      if (columns[std::size_t(k)] < 0) continue;
      // Lines whose fields matched nothing still count, so the grid grows to this line.
      if (RowCount() - 1 < counter) SetRowCount(counter + 1);
      SetCells(columns[std::size_t(k)], counter, fields[k]);
    }
    ++counter;
  }
  return true;
}

// One of TClientUtils' operations, kept beside the grid it works on so the core needs nothing of
// the controls.
void TClientUtils::ClearKVBStringGrid(TKVBStringGrid* Grid) {
  // Cells are blanked while their rows still exist, since lowering the count keeps the storage and
  // the old texts would return when the grid grows. Column 0 is left alone.
  for (int r = 1; r < Grid->RowCount(); ++r)
    for (int c = 1; c < Grid->ColCount(); ++c) Grid->SetCellValS(r, Grid->GridCols()[c]->ColName(), QString());
  // Leaves the title row and one empty data row, the same minimum DeleteRow keeps.
  Grid->SetRowCount(2);
}
