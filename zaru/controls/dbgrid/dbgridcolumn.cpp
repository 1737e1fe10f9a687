#include "zaru/controls/dbgrid/dbgridcolumn.h"

#include "platform/dataset/field.h"

#include <algorithm>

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
  FCaption = Value;
  FCaptionAssigned = true;
  if (FColumn->Collection()) FColumn->Collection()->ColumnChanged(false);
}

void TColumnTitle::RestoreDefaultCaption() {
  FCaption.clear();
  FCaptionAssigned = false;
}

void TColumnTitle::Assign(const TColumnTitle& Source) {
  FCaption = Source.FCaption;
  FCaptionAssigned = Source.FCaptionAssigned;
  Alignment = Source.Alignment;
  Color = Source.Color;
  Font = Source.Font;
}

// ---- TColumn

TColumn::TColumn(TKVBDBGridColumns* Collection) : FCollection(Collection), FTitle(this) {
  if (TDBGridColumnsHost* grid = Grid()) {
    Font = grid->GridFont();
    FTitle.Font = grid->GridFont();
  }
}

int TColumn::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

TDBGridColumnsHost* TColumn::Grid() const { return FCollection ? FCollection->Grid() : nullptr; }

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
  FTitle.Assign(Value);
  if (OnTitleChanged) OnTitleChanged();
  if (FCollection) FCollection->ColumnChanged(false);
}

bool TColumn::IsNumberKind() const {
  return DataTypePro == TKVBDataTypePro::dpDecimal || DataTypePro == TKVBDataTypePro::dpComboCount ||
         DataTypePro == TKVBDataTypePro::dpCurrency;
}

TAlignment TColumn::Alignment() const {
  if (FAlignmentAssigned) return FAlignment;
  if (const auto* field = Field()) {
    switch (field->dataType()) {
      case tarvix::FieldType::SmallInt:
      case tarvix::FieldType::Integer:
      case tarvix::FieldType::LargeInt:
      case tarvix::FieldType::AutoInc:
      case tarvix::FieldType::Float:
      case tarvix::FieldType::Currency:
      case tarvix::FieldType::BCD: return TAlignment::taRightJustify;
      default: break;
    }
  }
  return TAlignment::taLeftJustify;
}

void TColumn::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  FAlignmentAssigned = true;
}

namespace {

bool InGrid(const TColumn& Column) {
  const TDBGridColumnsHost* grid = Column.Grid();
  return grid && Column.Index() >= 0 && Column.Index() < grid->PlacedColumnCount();
}

}  // namespace

int TColumn::Width() const {
  if (InGrid(*this)) return Grid()->GridColumnWidth(Index() + Grid()->IndicatorOffset());
  return LayoutWidth();
}

int TColumn::LayoutWidth() const { return FWidthAssigned || FWidthApplied ? FWidth : DefaultWidth(); }

void TColumn::SetWidth(int Value) {
  FWidth = Value;
  FWidthAssigned = true;
  if (InGrid(*this)) Grid()->SetGridColumnWidth(Index() + Grid()->IndicatorOffset(), Value);
}

void TColumn::ApplyWidth(int Value) {
  FWidth = Value;
  FWidthApplied = true;
  if (InGrid(*this)) Grid()->SetGridColumnWidth(Index() + Grid()->IndicatorOffset(), Value);
}

void TColumn::TakeGridWidth() {
  if (!InGrid(*this)) return;
  const int width = Grid()->GridColumnWidth(Index() + Grid()->IndicatorOffset());
  if (width != LayoutWidth()) {
    FWidth = width;
    FWidthAssigned = true;
  }
}

int TColumn::DefaultWidth() const {
  const TDBGridColumnsHost* grid = Grid();
  return grid ? grid->DefaultWidthOf(*this) : 64;
}

void TColumn::SetMaxColWidth(int Value) {
  if (Value > 0) FMaxColWidth = Value;
}

void TColumn::SetDataWidth(int Value) {
  if (IsNumberKind() && Value > FDataDec + 1 && Value <= 20) FDataWidth = Value;
}

void TColumn::SetDataDec(int Value) {
  if (IsNumberKind() && Value > 0) FDataDec = Value;
}

// ---- TKVBDBGridColumns

TKVBDBGridColumns::~TKVBDBGridColumns() {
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
  Index = std::clamp(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, std::make_unique<TColumn>(this));
  if (!FRebuilding) FState = TDBGridColumnsState::csCustomized;
  Changed();
  return FItems[std::size_t(Index)].get();
}

void TKVBDBGridColumns::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FItems.erase(FItems.begin() + Index);
  Changed();
}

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
  FRebuilding = true;
  FItems.clear();
  for (const QString& name : FieldNames) Add()->SetFieldName(name);
  FState = TDBGridColumnsState::csDefault;
  FRebuilding = false;
}

void TKVBDBGridColumns::SyncDefaultColumns(const QStringList& FieldNames) {
  FRebuilding = true;
  std::vector<std::unique_ptr<TColumn>> old = std::move(FItems);
  FItems.clear();
  for (const QString& name : FieldNames) {
    auto same = std::find_if(old.begin(), old.end(), [&](const auto& c) { return c && c->FieldName() == name; });
    if (same != old.end()) {
      FItems.push_back(std::move(*same));
    } else {
      FItems.push_back(std::make_unique<TColumn>(this));
      FItems.back()->SetFieldName(name);
    }
  }
  FState = TDBGridColumnsState::csDefault;
  FRebuilding = false;
}

void TKVBDBGridColumns::RestoreDefaults() {
  FState = TDBGridColumnsState::csDefault;
  Changed();
}
