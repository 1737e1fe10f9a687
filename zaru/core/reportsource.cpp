/*
 * Answers a report writer's questions about a master and a detail dataset from the record each one
 * currently stands on. The public methods mostly hand FMaster or FDetail to the shared helpers
 * fieldNameAndCaption, valueText and blobInto, so both sides follow the same rules. Detail rows
 * are walked with FirstDetail and NextDetail, which move the dataset's own cursor; a value or
 * stream asked for afterwards comes from the row just reached. A null dataset pointer is accepted
 * throughout and behaves like a dataset without fields or rows.
 */
#include "zaru/core/reportsource.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/streamstrings.h"
#include "zaru/core/dataenvironment.h"

#include <string>

namespace {

tarvix::dataset::Field* fieldOf(TDataSet* data, const char* name) {
  // A null dataset or name gives the same answer as an unknown field, so callers need one null
  // check.
  return data && name ? data->findField(name) : nullptr;
}

void fieldNameAndCaption(TDataSet* data, std::int32_t index, char* Name, char* Caption, std::int32_t& NameLen,
                         std::int32_t& CaptionLen) {
  std::string name, caption;
  // The sign is tested before the cast, because a negative index would turn into a huge unsigned
  // number. With 5 fields, 0 to 4 name a field, while -1 and 5 leave both texts empty; the copies
  // below still run, so the caller's lengths are set either way.
  if (data && index >= 0 && static_cast<std::size_t>(index) < data->fieldCount()) {
    name = data->field(static_cast<std::size_t>(index)).fieldName();
    caption = TDataEnvironment::GetInstance()->GetTitleCaption(name);
  }
  CopyToTextBuffer(name, Name, NameLen);
  CopyToTextBuffer(caption, Caption, CaptionLen);
}

void valueText(TDataSet* data, const char* name, char* Buffer, std::int32_t& Len) {
  const tarvix::dataset::Field* field = fieldOf(data, name);
  // A field that was found implies a dataset that is not null, so isEmpty is reached only through
  // a valid pointer.
  CopyToTextBuffer(field && !data->isEmpty() ? field->asString() : std::string(), Buffer, Len);
}

bool blobInto(TDataSet* data, const char* name, TStream& Stream) {
  // Done ahead of the checks, so a refusal leaves the stream rewound too. After a success the
  // position is behind the content, and a reader has to seek back.
  Stream.seek(0);
  const tarvix::dataset::Field* field = fieldOf(data, name);
  if (!field || data->isEmpty() || field->isNull()) return false;
  // Binary content goes out byte for byte; other types are written as their text.
  if (tarvix::isBlobType(field->dataType()) || field->dataType() == tarvix::FieldType::Bytes) {
    const auto bytes = field->asBytes();
    Stream.write(bytes.data(), bytes.size());
  } else {
    const std::string text = field->asString();
    Stream.write(text.data(), text.size());
  }
  return true;
}

}  // namespace

TDataSetCanReportOutObject::TDataSetCanReportOutObject(TDataSet* Master, TDataSet* Detail)
    : FMaster(Master), FDetail(Detail) {}

HRESULT TDataSetCanReportOutObject::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<ICanReportOutEx>(this, iid, obj);
}

std::int32_t TDataSetCanReportOutObject::_AddRef() noexcept { return ++refs_; }

std::int32_t TDataSetCanReportOutObject::_Release() noexcept {
  // The new count is kept in a local because refs_ is gone once the object deletes itself.
  const std::int32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

std::int32_t TDataSetCanReportOutObject::GetMasterDataCount() {
  return FMaster ? static_cast<std::int32_t>(FMaster->fieldCount()) : 0;
}

void TDataSetCanReportOutObject::GetMasterData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                                               std::int32_t& CaptionLen) {
  fieldNameAndCaption(FMaster, Index, Name, Caption, NameLen, CaptionLen);
}

void TDataSetCanReportOutObject::GetMasterDataValue(const char* Name, char* Buffer, std::int32_t& Len) {
  valueText(FMaster, Name, Buffer, Len);
}

// Counts rows, while GetMasterDataCount and GetDetailItemCount count fields: a detail of 3 rows
// with 5 fields gives 3 here and 5 there.
std::int32_t TDataSetCanReportOutObject::GetDetailDataCount() { return FDetail ? FDetail->recordCount() : 0; }

void TDataSetCanReportOutObject::GetDetailData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                                               std::int32_t& CaptionLen) {
  fieldNameAndCaption(FDetail, Index, Name, Caption, NameLen, CaptionLen);
}

bool TDataSetCanReportOutObject::FindMainDataItem(const char* Name) { return fieldOf(FMaster, Name) != nullptr; }

bool TDataSetCanReportOutObject::FindDetailDataItem(const char* Name) { return fieldOf(FDetail, Name) != nullptr; }

void TDataSetCanReportOutObject::GetDetailDataValue(const char* Name, char* Buffer, std::int32_t& Len) {
  valueText(FDetail, Name, Buffer, Len);
}

void TDataSetCanReportOutObject::FirstDetail() {
  if (FDetail) FDetail->first();
}

void TDataSetCanReportOutObject::NextDetail() {
  if (FDetail) FDetail->next();
}

std::int32_t TDataSetCanReportOutObject::GetDetailItemCount() {
  return FDetail ? static_cast<std::int32_t>(FDetail->fieldCount()) : 0;
}

// Accepts an index beyond the fields as well; GetDetailData then answers with empty texts.
bool TDataSetCanReportOutObject::IsDetailValid(std::int32_t) { return true; }

std::int32_t TDataSetCanReportOutObject::GetDetailWidth(std::int32_t) { return 64; }

void TDataSetCanReportOutObject::GetReportTitle(char* Buffer, std::int32_t& Len) { CopyToTextBuffer("", Buffer, Len); }

bool TDataSetCanReportOutObject::GetMasterDataStream(const char* Name, TStream& Stream) {
  return blobInto(FMaster, Name, Stream);
}

bool TDataSetCanReportOutObject::GetDetailDataStream(const char* Name, TStream& Stream) {
  return blobInto(FDetail, Name, Stream);
}
