/*
 * Resolves what a grid column shows: a caption, alignment or width set on the column wins, and
 * otherwise the dataset field, the grid or a fixed default supplies it. Columns reach the grid
 * through their collection, which turns changes into a relayout or a repaint and stays silent
 * while it is being refilled. Once the layout has placed a column, its width is read from and
 * written to the grid, with a copy kept in the column. Streams and files pass through a gridless
 * collection, so loading replaces the columns only after a complete read.
 */
#include "zaru/controls/dbgrid/dbgridcolumn.h"

#include "platform/dataset/field.h"
#include "platform/text/streamstrings.h"
#include "zaru/controls/dbgrid/columnswrapper.h"
#include "zaru/controls/dbgrid/formatfile.h"

#include <QFontMetrics>

#include <algorithm>

// With a "0" 7 wide, overhang 1 and display width 10 this gives (7 - 1) * 10 + 1 + 4 = 65; a
// caption 90 wide raises it to 94 when titles are shown.
int DefaultColumnWidth(int ZeroWidth, int Overhang, int DisplayWidth, int CaptionWidth, bool Titles) {
  int width = (ZeroWidth - Overhang) * DisplayWidth + Overhang + 4;
  if (Titles) width = std::max(width, CaptionWidth + 4);
  return width;
}

// ---- TColumnTitle

QString TColumnTitle::Caption() const {
  if (FCaptionAssigned) return FCaption;
  if (const auto* field = FColumn->Field()) return QString::fromStdString(field->displayLabel());
  return FColumn->FieldName();
}

void TColumnTitle::SetCaption(const QString& Value) {
  StoreCaption(Value);
  if (FColumn->Collection()) FColumn->Collection()->ColumnChanged(false);
}

// Reached from both SetCaption and Assign, so an override sees every caption set either way. It
// sends no notice itself; that is left to the caller.
void TColumnTitle::StoreCaption(const QString& Value) {
  FCaption = Value;
  FCaptionAssigned = true;
}

void TColumnTitle::RestoreDefaultCaption() {
  FCaption.clear();
  FCaptionAssigned = false;
}

void TColumnTitle::Assign(const TColumnTitle& Source) {
  // An unassigned caption is copied as unassigned, so this title goes on following its own
  // column's field instead of freezing the text the source happened to show.
  if (Source.FCaptionAssigned)
    StoreCaption(Source.FCaption);
  else
    RestoreDefaultCaption();
  Alignment = Source.Alignment;
  Color = Source.Color;
  Font = Source.Font;
}

void TPassthroughColumnTitle::StoreCaption(const QString& Value) {
  // The column keeps its caption too: a closed dataset takes the field away, and the format file
  // is written just then.
  TColumnTitle::StoreCaption(Value);
  if (tarvix::dataset::Field* field = FColumn->Field()) field->setDisplayLabel(StripSortMarks(Value.toStdString()));
}

// ---- TColumn

TColumn::TColumn(TKVBDBGridColumns* Collection)
    : FTitle(std::make_unique<TColumnTitle>(this)), FCollection(Collection) {
  if (TDBGridColumnsHost* grid = Grid()) {
    Font = grid->GridFont();
    FTitle->Font = grid->GridFont();
  }
}

// Writes the members directly and does not notify the collection; the caller reports the change
// once the whole column is in place.
void TColumn::Assign(const TColumn& Source) {
  FFieldName = Source.FFieldName;
  FTitle->Assign(*Source.FTitle);
  FAlignmentAssigned = Source.FAlignmentAssigned;
  FAlignment = Source.FAlignment;
  ButtonStyle = Source.ButtonStyle;
  Color = Source.Color;
  DropDownRows = Source.DropDownRows;
  Font = Source.Font;
  ImeMode = Source.ImeMode;
  ImeName = Source.ImeName;
  PickList = Source.PickList;
  PopupMenu = Source.PopupMenu;
  FReadOnly = Source.FReadOnly;
  FWidthAssigned = Source.FWidthAssigned;
  FWidthApplied = Source.FWidthApplied;
  // A width of the source's own is read through Width(), so a source stored at 80 whose grid
  // column now stands at 120 hands over 120. With neither flag set the number is only carried
  // along, and LayoutWidth() still answers with the default.
  FWidth = FWidthAssigned || FWidthApplied ? Source.Width() : Source.FWidth;
  // A placed column's Width() reads the grid, so the copied width must be pushed there to show. It
  // comes after the field name, title and font because the default width is worked out from this
  // column.
  if (InGridColumns()) Grid()->SetGridColumnWidth(Index() + Grid()->IndicatorOffset(), LayoutWidth());
  DataTypePro = Source.DataTypePro;
  TailCaption = Source.TailCaption;
  DataTypeApp = Source.DataTypeApp;
  FMaxColWidth = Source.FMaxColWidth;
  FDataWidth = Source.FDataWidth;
  FDataDec = Source.FDataDec;
  LoadButton = Source.LoadButton;
  Sortable = Source.Sortable;
  ShowZero = Source.ShowZero;
  CalendarShowCheckBox = Source.CalendarShowCheckBox;
  ColColor = Source.ColColor;
  CheckBox = Source.CheckBox;
  ValueTrue = Source.ValueTrue;
  ValueFalse = Source.ValueFalse;
  PopDateAllowed = Source.PopDateAllowed;
  PopDate = Source.PopDate;
  PopComboBoxAllowed = Source.PopComboBoxAllowed;
  PopListStrings = Source.PopListStrings;
  PopListValues = Source.PopListValues;
  CalcMode = Source.CalcMode;
}

int TColumn::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

TDBGridColumnsHost* TColumn::Grid() const { return FCollection ? FCollection->Grid() : nullptr; }

// Looked up on each call and not kept, so the column holds no pointer to a field that goes away
// when the dataset closes.
tarvix::dataset::Field* TColumn::Field() const {
  TDBGridColumnsHost* grid = Grid();
  return grid && !FFieldName.isEmpty() ? grid->FieldOf(FFieldName) : nullptr;
}

void TColumn::SetFieldName(const QString& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  if (FCollection) FCollection->ColumnChanged(true);
}

void TColumn::SetTitle(const TColumnTitle& Value) {
  FTitle->Assign(Value);
  if (OnTitleChanged) OnTitleChanged();
  if (FCollection) FCollection->ColumnChanged(false);
}

bool TColumn::IsNumberKind() const {
  return DataTypePro == TKVBDataTypePro::dpDecimal || DataTypePro == TKVBDataTypePro::dpComboCount ||
         DataTypePro == TKVBDataTypePro::dpCurrency;
}

namespace {

TAlignment AlignmentOf(tarvix::dataset::FieldAlignment Value) {
  switch (Value) {
    case tarvix::dataset::FieldAlignment::Right: return TAlignment::taRightJustify;
    case tarvix::dataset::FieldAlignment::Center: return TAlignment::taCenter;
    default: return TAlignment::taLeftJustify;
  }
}

tarvix::dataset::FieldAlignment FieldAlignmentOf(TAlignment Value) {
  switch (Value) {
    case TAlignment::taRightJustify: return tarvix::dataset::FieldAlignment::Right;
    case TAlignment::taCenter: return tarvix::dataset::FieldAlignment::Center;
    default: return tarvix::dataset::FieldAlignment::Left;
  }
}

}  // namespace

TAlignment TColumn::Alignment() const {
  if (FAlignmentAssigned) return FAlignment;
  if (const auto* field = Field()) return AlignmentOf(field->alignment());
  return TAlignment::taLeftJustify;
}

// Setting even taLeftJustify counts as assigned: from then on the field's alignment is no longer
// consulted.
void TColumn::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  FAlignmentAssigned = true;
}

// False for a column not yet in the collection's list, whose Index() is -1, and for one added
// since the grid's last layout. Callers rely on this check before they use a grid index.
bool TColumn::InGridColumns() const {
  const TDBGridColumnsHost* grid = Grid();
  return grid && Index() >= 0 && Index() < grid->PlacedColumnCount();
}

int TColumn::Width() const {
  if (InGridColumns()) return Grid()->GridColumnWidth(Index() + Grid()->IndicatorOffset());
  return LayoutWidth();
}

int TColumn::LayoutWidth() const { return FWidthAssigned || FWidthApplied ? FWidth : DefaultWidth(); }

void TColumn::SetWidth(int Value) {
  FWidth = Value;
  FWidthAssigned = true;
  if (InGridColumns()) Grid()->SetGridColumnWidth(Index() + Grid()->IndicatorOffset(), Value);
}

// Only FWidthApplied is set, so LayoutWidth() uses the value while WidthAssigned() keeps its
// answer. Not being virtual, it also leaves the field's display width alone on a default column.
void TColumn::ApplyWidth(int Value) {
  FWidth = Value;
  FWidthApplied = true;
  if (InGridColumns()) Grid()->SetGridColumnWidth(Index() + Grid()->IndicatorOffset(), Value);
}

void TColumn::TakeGridWidth() {
  if (!InGridColumns()) return;
  const int width = Grid()->GridColumnWidth(Index() + Grid()->IndicatorOffset());
  // Comparing first keeps an untouched column a default one: at a default of 74, a grid width of
  // 74 changes nothing, while 120 becomes the column's own width.
  if (width != LayoutWidth()) {
    FWidth = width;
    FWidthAssigned = true;
  }
}

int TColumn::DefaultWidth() const {
  const TDBGridColumnsHost* grid = Grid();
  return grid ? grid->DefaultWidthOf(*this) : 64;
}

// ---- TPassthroughColumn

TPassthroughColumn::TPassthroughColumn(TKVBDBGridColumns* Collection) : TColumn(Collection) {
  // The base constructor has already made a plain title and given it the grid's font, so the font
  // is carried over to the replacement.
  auto title = std::make_unique<TPassthroughColumnTitle>(this);
  title->Font = FTitle->Font;
  FTitle = std::move(title);
}

void TPassthroughColumn::SetAlignment(TAlignment Value) {
  TColumn::SetAlignment(Value);
  if (tarvix::dataset::Field* field = Field()) field->setAlignment(FieldAlignmentOf(Value));
}

void TPassthroughColumn::SetReadOnly(bool Value) {
  TColumn::SetReadOnly(Value);
  if (tarvix::dataset::Field* field = Field()) field->setReadOnly(Value);
}

void TPassthroughColumn::SetWidth(int Value) {
  TColumn::SetWidth(Value);
  tarvix::dataset::Field* field = Field();
  // A hidden column leaves the field's width as it was.
  if (!field || Value <= 0) return;
  // Reverses DefaultColumnWidth without overhang: 74 pixels with a "0" 7 wide give (74 - 4) / 7 =
  // 10 characters, and 77 also gives 10. The inner max avoids a division by zero, the outer one
  // keeps at least one character.
  const int zero = std::max(1, QFontMetrics(Font).horizontalAdvance(QLatin1Char('0')));
  field->setDisplayWidth(std::max(1, (Value - 4) / zero));
}

void TColumn::SetMaxColWidth(int Value) {
  if (Value > 0) FMaxColWidth = Value;
}

// Values out of range are ignored and the old one stays. With two decimals, 4 to 20 are taken and
// 3 is not. The check uses the kind and decimals held at the time of the call, so set those first.
void TColumn::SetDataWidth(int Value) {
  if (IsNumberKind() && Value > FDataDec + 1 && Value <= 20) FDataWidth = Value;
}

void TColumn::SetDataDec(int Value) {
  if (IsNumberKind() && Value > 0) FDataDec = Value;
}

// ---- TKVBDBGridColumns

TKVBDBGridColumns::~TKVBDBGridColumns() {
  // Cleared first so that Grid() is already null for the columns while they are destroyed.
  FGrid = nullptr;
  FItems.clear();
}

TColumn* TKVBDBGridColumns::Items(int Index) const {
  return Index >= 0 && Index < Count() ? FItems[std::size_t(Index)].get() : nullptr;
}

int TKVBDBGridColumns::IndexOf(const TColumn* Column) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[std::size_t(i)].get() == Column) return i;
  return -1;
}

TColumn* TKVBDBGridColumns::LastOfField(const QString& FieldName) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (FItems[std::size_t(i)]->FieldName() == FieldName) return FItems[std::size_t(i)].get();
  return nullptr;
}

// Layout asks the grid for a new layout, otherwise for a repaint. Without a grid or during a
// rebuild neither is sent.
void TKVBDBGridColumns::ColumnChanged(bool Layout) {
  if (Layout)
    Changed();
  else if (FGrid && !FRebuilding)
    FGrid->ColumnInvalidated();
}

void TKVBDBGridColumns::Changed() {
  if (FGrid && !FRebuilding) FGrid->ColumnsChanged();
}

TColumn* TKVBDBGridColumns::Add() { return Insert(Count()); }

TColumn* TKVBDBGridColumns::Insert(int Index) {
  // An index out of range is moved to the nearest end: 99 in a list of three appends.
  Index = std::clamp(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, std::make_unique<TColumn>(this));
  // Set before Changed(), so the grid's layout already sees customised columns.
  if (!FRebuilding) FState = TDBGridColumnsState::csCustomized;
  Changed();
  return FItems[std::size_t(Index)].get();
}

void TKVBDBGridColumns::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FItems.erase(FItems.begin() + Index);
  Changed();
}

// To is the index the column ends up at: moving 0 to 2 in A, B, C, D gives B, C, A, D. The column
// object itself survives, so pointers to it stay valid; the grid is not notified from here.
void TKVBDBGridColumns::Move(int From, int To) {
  if (From == To || From < 0 || To < 0 || From >= Count() || To >= Count()) return;
  auto item = std::move(FItems[std::size_t(From)]);
  FItems.erase(FItems.begin() + From);
  FItems.insert(FItems.begin() + To, std::move(item));
}

void TKVBDBGridColumns::Clear() {
  FItems.clear();
  Changed();
}

void TKVBDBGridColumns::RebuildColumns(const QStringList& FieldNames) {
  // Without the flag each SetFieldName below would ask the grid for a layout over a half-filled
  // list. Nothing is reported at the end either, so a layout can call this without being called
  // back.
  FRebuilding = true;
  FItems.clear();
  for (const QString& name : FieldNames) {
    FItems.push_back(std::make_unique<TPassthroughColumn>(this));
    FItems.back()->SetFieldName(name);
  }
  FState = TDBGridColumnsState::csDefault;
  FRebuilding = false;
}

void TKVBDBGridColumns::SyncDefaultColumns(const QStringList& FieldNames) {
  FRebuilding = true;
  std::vector<std::unique_ptr<TColumn>> old = std::move(FItems);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before refilling.
  FItems.clear();
  for (const QString& name : FieldNames) {
    // Columns already taken over leave null entries behind, hence the test of c. From A, B, C and
    // the names C, A, D, the columns C and A are kept, D is new, and B is destroyed with the old
    // list.
    auto same = std::find_if(old.begin(), old.end(), [&](const auto& c) { return c && c->FieldName() == name; });
    if (same != old.end()) {
      FItems.push_back(std::move(*same));
    } else {
      FItems.push_back(std::make_unique<TPassthroughColumn>(this));
      FItems.back()->SetFieldName(name);
    }
  }
  FState = TDBGridColumnsState::csDefault;
  FRebuilding = false;
}

void TKVBDBGridColumns::RestoreDefaults() {
  FItems.clear();
  FState = TDBGridColumnsState::csDefault;
  // Must be set before Changed(), so that a layout run from there finds the request through
  // TakeDefaultsWanted().
  FDefaultsWanted = true;
  Changed();
}

void TKVBDBGridColumns::Assign(const TKVBDBGridColumns& Source) {
  // Clearing the list below would destroy the source if it were this collection.
  if (&Source == this) return;
  FRebuilding = true;
  FItems.clear();
  for (int i = 0; i < Source.Count(); ++i) {
    // Copies are plain columns even of passthrough ones, so later edits to them do not reach the
    // field. Each is in the list before it is filled, because its Index() is needed to set the
    // grid's width.
    FItems.push_back(std::make_unique<TColumn>(this));
    FItems.back()->Assign(*Source.Items(i));
  }
  FRebuilding = false;
  FState = TDBGridColumnsState::csCustomized;
  Changed();
}

void TKVBDBGridColumns::SaveToStream(TStream& Stream) const {
  TColumnsWrapper wrapper;
  // Copying takes assigned and applied widths from the grid, which the gridless copies then hold
  // themselves.
  wrapper.Columns().Assign(*this);
  wrapper.WriteTo(Stream);
}

void TKVBDBGridColumns::LoadFromStream(TStream& Stream) {
  TColumnsWrapper wrapper;
  // A damaged stream throws here, before the present columns are touched.
  wrapper.ReadFrom(Stream);
  Assign(wrapper.Columns());
}

void TKVBDBGridColumns::SaveToFile(const std::filesystem::path& File) const {
  tarvix::text::ByteStream stream;
  // The whole form is built in memory first, so an error while writing it leaves the file
  // untouched.
  SaveToStream(stream);
  WriteFileBytes(File, stream.bytes());
}

void TKVBDBGridColumns::LoadFromFile(const std::filesystem::path& File) {
  tarvix::text::ByteStream stream(ReadFileBytes(File));
  LoadFromStream(stream);
}
