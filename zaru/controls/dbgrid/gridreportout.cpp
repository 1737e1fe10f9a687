/*
 * Answers a report engine's questions from two sources: an ordered list of named master values,
 * and detail columns combined with a private copy of the dataset. PrepareFClonedDataset has to
 * succeed before detail records can be counted or read; FirstDetail and NextDetail then move the
 * copy's current record, from which values are taken. Because the copy has its own position,
 * reading a report does not move the grid's dataset. Bad indexes and unknown names give empty
 * text, zero or false.
 */
#include "zaru/controls/dbgrid/gridreportout.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/cellrules.h"
#include "zaru/core/interfaces/iinterface.h"

#include <algorithm>

// Columns must hold a callable, since it is called without a test and an empty std::function
// throws. Title may be empty.
TDBGridReportOut::TDBGridReportOut(TColumnsFunc Columns, TTitleFunc Title)
    : FColumns(std::move(Columns)), FTitle(std::move(Title)) {}

// Defined here because the header only declares ClientDataSet, and unique_ptr needs the full type
// to delete it.
TDBGridReportOut::~TDBGridReportOut() = default;

// Names stay unique: a known name gets its new value in place and keeps its index, while removing
// one moves later entries down by one.
void TDBGridReportOut::AddMasterData(const std::string& Name, const std::string& Value) {
  auto it = std::find_if(FMaster.begin(), FMaster.end(), [&](const auto& e) { return e.first == Name; });
  if (Value.empty()) {
    if (it != FMaster.end()) FMaster.erase(it);
  } else if (it != FMaster.end()) {
    it->second = Value;
  } else {
    FMaster.emplace_back(Name, Value);
  }
}

void TDBGridReportOut::ClearMasterData() { FMaster.clear(); }

bool TDBGridReportOut::PrepareFClonedDataset(const tarvix::dataset::ClientDataSet* Source) {
  // Dropped before the checks, so a failed call does not leave the records of an earlier report
  // behind.
  FDetail.reset();
  if (!Source || !Source->active()) return false;
  auto copy = std::make_unique<tarvix::dataset::ClientDataSet>();
  copy->copyDataFrom(*Source);
  // Stored only after copying has finished; if copyDataFrom throws, there is no half-filled detail
  // copy.
  FDetail = std::move(copy);
  return true;
}

std::int32_t TDBGridReportOut::GetMasterDataCount() const { return std::int32_t(FMaster.size()); }

void TDBGridReportOut::GetMasterData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                                     std::int32_t& CaptionLen) const {
  // Master entries have no separate caption, so the name is handed out for both. An index out of
  // range gives empty text.
  const std::string name = Index >= 0 && std::size_t(Index) < FMaster.size() ? FMaster[std::size_t(Index)].first : "";
  CopyToTextBuffer(name, Name, NameLen);
  CopyToTextBuffer(name, Caption, CaptionLen);
}

void TDBGridReportOut::GetMasterDataValue(const char* Name, char* Buffer, std::int32_t& Len) const {
  std::string value;
  for (const auto& [n, v] : FMaster)
    if (Name && n == Name) value = v;
  CopyToTextBuffer(value, Buffer, Len);
}

// Counts records of the copy, while GetDetailItemCount counts columns; the index arguments of the
// detail methods refer to columns.
std::int32_t TDBGridReportOut::GetDetailDataCount() const { return FDetail ? FDetail->recordCount() : 0; }

// Asks the grid anew at each call and returns a copy, so an index can mean another column once the
// grid's columns have changed.
std::optional<TReportColumn> TDBGridReportOut::ColumnAt(std::int32_t Index) const {
  const std::vector<TReportColumn> columns = FColumns();
  if (Index < 0 || std::size_t(Index) >= columns.size()) return std::nullopt;
  return columns[std::size_t(Index)];
}

void TDBGridReportOut::GetDetailData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                                     std::int32_t& CaptionLen) const {
  const auto column = ColumnAt(Index);
  CopyToTextBuffer(column ? column->FieldName : "", Name, NameLen);
  CopyToTextBuffer(column ? column->Caption : "", Caption, CaptionLen);
}

bool TDBGridReportOut::FindMainDataItem(const char* Name) const {
  return Name && std::any_of(FMaster.begin(), FMaster.end(), [&](const auto& e) { return e.first == Name; });
}

bool TDBGridReportOut::FindDetailDataItem(const char* Name) const {
  if (!Name) return false;
  const std::vector<TReportColumn> columns = FColumns();
  return std::any_of(columns.begin(), columns.end(), [&](const TReportColumn& c) { return c.FieldName == Name; });
}

void TDBGridReportOut::GetDetailDataValue(const char* Name, char* Buffer, std::int32_t& Len) const {
  std::string value;
  // Reads the copy's current record. Without a copy, records or a field of that name, the text
  // stays empty.
  if (FDetail && Name && !FDetail->isEmpty())
    if (const tarvix::dataset::Field* field = FDetail->findField(Name)) value = OutgoingText(*field).toStdString();
  CopyToTextBuffer(value, Buffer, Len);
}

void TDBGridReportOut::FirstDetail() {
  if (FDetail) FDetail->first();
}

void TDBGridReportOut::NextDetail() {
  if (FDetail) FDetail->next();
}

std::int32_t TDBGridReportOut::GetDetailItemCount() const { return std::int32_t(FColumns().size()); }

bool TDBGridReportOut::IsDetailValid(std::int32_t Index) const {
  const auto column = ColumnAt(Index);
  // Width 0 marks a hidden column, which keeps its index but is reported as not valid.
  return column && column->Width > 0;
}

std::int32_t TDBGridReportOut::GetDetailWidth(std::int32_t Index) const {
  const auto column = ColumnAt(Index);
  return column ? column->Width : 0;
}

void TDBGridReportOut::GetReportTitle(char* Buffer, std::int32_t& Len) const {
  CopyToTextBuffer(FTitle ? FTitle() : std::string(), Buffer, Len);
}
