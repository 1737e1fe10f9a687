/*
 * Stores the settings of grid columns and keeps the grid in step with them. A new caption, tail
 * caption or alignment goes through Changed to TGridCols::Update, which hands the grid the column
 * count and then asks it to refresh; adding, moving and deleting columns end in the same call.
 * Widths are not kept here but read from and written to the grid under the column's current index.
 * Several setters correct their value by the column's kind, so the kind has to be set first.
 */
#include "zaru/controls/grid/gridcol.h"

#include <QMenu>

#include <algorithm>

EGridIndexError::EGridIndexError() : EGridError("Grid index out of range") {}

// ---- TGridHeaderControl

TGridHeaderControl::TGridHeaderControl(TGridColumnHost* Grid)
    : FGrid(Grid),
      FSections(std::make_unique<TGridCols>(this, false)),
      FColumns(std::make_unique<TGridCols>(this, true)) {}

// Defined here because the header only forward-declares TGridCols ahead of this class, and
// unique_ptr needs the full type to delete it.
TGridHeaderControl::~TGridHeaderControl() = default;

// ---- TGridCol

TGridCol::TGridCol(TGridCols* Collection) : FCollection(Collection) {}

// Looked up in the collection on each call, so it stays right after moves; -1 if the collection
// does not hold the column.
int TGridCol::Index() const { return FCollection->IndexOf(this); }

void TGridCol::Changed(bool AllItems) { FCollection->Update(AllItems ? nullptr : this); }

// WidthPushed, SortMark, DrawLeft and OnChange are not copied and stay this column's own.
void TGridCol::Assign(const TGridCol& Source) {
  // Assigning a column to itself would double its pop lists, which are appended below.
  if (&Source == this) return;
  SetCaption(Source.Caption());
  SetColName(Source.ColName());
  SetWidth(Source.Width());
  SetAlignment(Source.Alignment());
  SetTailCaption(Source.TailCaption());
  SetAutoEnter(Source.AutoEnter());
  SetImeMode(Source.ImeMode());
  SetImeName(Source.ImeName());
  SetReadOnly(Source.ReadOnly());
  SetPopupMenu(Source.PopupMenu());
  SetDataType(Source.DataType());
  SetDataTypePro(Source.DataTypePro());
  SetDataTypeApp(Source.DataTypeApp());
  SetDataWidth(Source.DataWidth());
  // Comes after kind and width: SetDataDec gives 0 for a kind that is no number kind, or if the
  // decimals do not fit the width.
  SetDataDec(Source.DataDec());
  SetEditMask(Source.EditMask());
  SetLoadButton(Source.LoadButton());
  SetSortable(Source.Sortable());
  SetColColor(Source.ColColor());
  SetCheckBox(Source.CheckBox());
  SetValueTrue(Source.ValueTrue());
  SetValueFalse(Source.ValueFalse());
  SetPopDateAllowed(Source.PopDateAllowed());
  SetPopDate(Source.PopDate());
  SetPopComboBoxAllowed(Source.PopComboBoxAllowed());
  FPopListStrings += Source.PopListStrings();
  FPopListValues += Source.PopListValues();
  SetCalcMode(Source.CalcMode());
  SetShowZero(Source.ShowZero());
  SetFont(Source.TitleFont());
  SetCurValue(Source.CurValue());
  SetCalendarShowCheckBox(Source.CalendarShowCheckBox());
}

QString TGridCol::GetDisplayName() const {
  return FCaption.isEmpty() ? QStringLiteral("TGridCol") : FCaption;
}

// Sums the plain widths, without grid lines or scrolling: after columns of 64 and 80 the next one
// starts at 144.
int TGridCol::GetLeft() const {
  int left = 0;
  for (int i = 0; i < Index(); ++i) left += FCollection->GetItem(i)->Width();
  return left;
}

void TGridCol::SetValue(int, TAlignment Alignment, const QString& Caption) {
  SetAlignment(Alignment);
  SetCaption(Caption);
}

// The column must already be in its collection, as the name is made from its index at this moment;
// a later move does not rename it.
void TGridCol::InitProgrammatic() {
  const QString name = QStringLiteral("A%1").arg(Index());
  SetColName(name);
  SetCaption(name);
  SetAlignment(TAlignment::taCenter);
  SetDataType(tarvix::FieldType::String);
  SetDataWidth(6);
  SetReadOnly(false);
}

void TGridCol::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

int TGridCol::Width() const {
  TGridColumnHost* grid = FCollection->Grid();
  return grid ? grid->GetColumnWidth(Index()) : 0;
}

void TGridCol::SetWidth(int Value) {
  if (TGridColumnHost* grid = FCollection->Grid()) grid->SetColumnWidth(Index(), Value);
}

void TGridCol::SetCaption(const QString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(Index() != FCollection->Count() - 1);
}

void TGridCol::SetTailCaption(const QString& Value) {
  if (FTailCaption == Value) return;
  FTailCaption = Value;
  Changed(false);
}

void TGridCol::SetAutoEnter(bool Value) { FAutoEnter = Value; }
void TGridCol::SetColName(const QString& Value) { FColName = Value; }
void TGridCol::SetImeMode(TImeMode Value) { FImeMode = Value; }
void TGridCol::SetImeName(const QString& Value) { FImeName = Value; }

void TGridCol::SetReadOnly(bool Value) {
  if (FDataTypePro == TKVBDataTypePro::dpOrderNo) Value = true;
  FReadOnly = Value;
}

void TGridCol::SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }
void TGridCol::SetDataType(tarvix::FieldType Value) { FDataType = Value; }

// An unchanged kind returns early, so setting it again does not undo an alignment chosen since.
// Leaving dpOrderNo keeps the column read-only until SetReadOnly(false).
void TGridCol::SetDataTypePro(TKVBDataTypePro Value) {
  if (FDataTypePro == Value) return;
  FDataTypePro = Value;
  switch (Value) {
    case TKVBDataTypePro::dpString: SetAlignment(TAlignment::taLeftJustify); break;
    case TKVBDataTypePro::dpDecimal:
    case TKVBDataTypePro::dpCurrency: SetAlignment(TAlignment::taRightJustify); break;
    case TKVBDataTypePro::dpCode:
      FDataType = tarvix::FieldType::String;
      FDataDec = 0;
      FEditMask.clear();
      break;
    case TKVBDataTypePro::dpOrderNo:
      SetAlignment(TAlignment::taCenter);
      FDataDec = 0;
      FReadOnly = true;
      break;
    default: break;
  }
}

void TGridCol::SetDataTypeApp(TKVBDataTypeApp Value) { FDataTypeApp = Value; }

void TGridCol::SetDataWidth(int Value) {
  // Room is needed for the decimals and one more character: with 2 decimals a width of 3 is kept,
  // while 2 becomes 6.
  if (Value < FDataDec + 1) Value = 6;
  FDataWidth = Value;
}

void TGridCol::SetDataDec(int Value) {
  // A width of 8 allows 0 to 7 decimals; anything outside becomes 0, not the nearest limit.
  if (!IsNumberKind() || Value < 0 || Value > FDataWidth - 1) Value = 0;
  FDataDec = Value;
}

void TGridCol::SetEditMask(const QString& Value) {
  FEditMask = FDataTypePro == TKVBDataTypePro::dpOrderNo ? QString() : Value;
}

void TGridCol::SetLoadButton(bool Value) { FLoadButton = Value; }
void TGridCol::SetSortable(bool Value) { FSortable = Value; }
void TGridCol::SetColColor(TColor Value) { FColColor = Value; }
void TGridCol::SetCheckBox(bool Value) { FCheckBox = Value; }
void TGridCol::SetValueTrue(const QString& Value) { FValueTrue = Value; }
void TGridCol::SetValueFalse(const QString& Value) { FValueFalse = Value; }
void TGridCol::SetPopDateAllowed(bool Value) { FPopDateAllowed = Value; }
void TGridCol::SetPopDate(const QString& Value) { FPopDate = Value; }
void TGridCol::SetPopComboBoxAllowed(bool Value) { FPopComboBoxAllowed = Value; }
void TGridCol::SetCalcMode(TCalcMode Value) { FCalcMode = Value; }

bool TGridCol::IsNumberKind() const {
  return FDataTypePro == TKVBDataTypePro::dpDecimal || FDataTypePro == TKVBDataTypePro::dpComboCount ||
         FDataTypePro == TKVBDataTypePro::dpCurrency;
}

bool TGridCol::IsNumeric() const { return FDataType == tarvix::FieldType::Float || IsNumberKind(); }

// ---- TGridCols

TGridCols::TGridCols(TGridHeaderControl* HeaderControl, bool OfGrid) : FOwner(HeaderControl), FOfGrid(OfGrid) {}

TGridCols::~TGridCols() = default;

TGridColumnHost* TGridCols::Grid() const { return FOfGrid && FOwner ? FOwner->Grid() : nullptr; }

TGridCol* TGridCols::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) throw EGridIndexError();
  return FItems[std::size_t(Index)].get();
}

int TGridCols::IndexOf(const TGridCol* Column) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Column) return int(i);
  return -1;
}

TGridCol* TGridCols::Append() {
  FItems.push_back(std::make_unique<TGridCol>(this));
  TGridCol* col = FItems.back().get();
  // Copied once: a handler given to the collection later does not reach this column.
  col->OnChange = OnChange;
  Update(nullptr);
  return col;
}

TGridCol* TGridCols::MyAdd() {
  TGridCol* col = Append();
  if (OnChange) OnChange(nullptr);
  return col;
}

TGridCol* TGridCols::Add() {
  TGridCol* col = Append();
  col->InitProgrammatic();
  if (OnChange) OnChange(nullptr);
  return col;
}

void TGridCols::Delete(int Index) {
  // Called for its range check, which throws before erase could get a bad position.
  GetItem(Index);
  FItems.erase(FItems.begin() + Index);
  Update(nullptr);
}

void TGridCols::Move(int From, int To) {
  GetItem(From);
  GetItem(To);
  if (From == To) return;
  auto item = std::move(FItems[std::size_t(From)]);
  // Erasing first makes the insert position right both ways: A B C D with 0 to 2 becomes B C D,
  // then B C A D.
  FItems.erase(FItems.begin() + From);
  FItems.insert(FItems.begin() + To, std::move(item));
  Update(nullptr);
}

void TGridCols::Clear() {
  FItems.clear();
  Update(nullptr);
}

void TGridCols::Update(TGridCol*) {
  if (TGridColumnHost* grid = Grid()) {
    // The count goes first, so that the refresh already finds widths for new columns. A collection
    // without a grid skips both.
    grid->SetTrueColCount(Count());
    grid->ColumnsChanged();
  }
}
