#pragma once

// A report source over any two datasets: the current record of a master dataset as named values,
// and every row of an optional detail dataset, with captions from the field dictionary and blob
// fields as streams. The datasets stay their owner's.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/interfaces/reportinterface.h"
#include "zaru/core/zaru_global.h"

#include <atomic>
#include <cstdint>

class ZARU_EXPORT TDataSetCanReportOutObject final : public ICanReportOutEx {
 public:
  // Counted: the first reference is the caller's to take (InterfacePtr). Detail may be none.
  TDataSetCanReportOutObject(TDataSet* Master, TDataSet* Detail);

  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept override;
  std::int32_t _Release() noexcept override;

  TDataSet* GetDatasetDetail() const { return FDetail; }

  // Texts go to the caller's buffers under the caller-capacity rule; a field the dataset lacks,
  // or an index beyond its fields, answers an empty text and 0.
  std::int32_t GetMasterDataCount() override;
  void GetMasterData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                     std::int32_t& CaptionLen) override;
  void GetMasterDataValue(const char* Name, char* Buffer, std::int32_t& Len) override;
  std::int32_t GetDetailDataCount() override;
  void GetDetailData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                     std::int32_t& CaptionLen) override;
  bool FindMainDataItem(const char* Name) override;
  bool FindDetailDataItem(const char* Name) override;
  void GetDetailDataValue(const char* Name, char* Buffer, std::int32_t& Len) override;
  void FirstDetail() override;
  void NextDetail() override;
  std::int32_t GetDetailItemCount() override;
  bool IsDetailValid(std::int32_t Index) override;
  std::int32_t GetDetailWidth(std::int32_t Index) override;
  void GetReportTitle(char* Buffer, std::int32_t& Len) override;
  // The field's content written into Stream from position 0; false (nothing written, Stream at
  // position 0) for a dataset without rows, a null value or a field it lacks.
  bool GetMasterDataStream(const char* Name, TStream& Stream) override;
  bool GetDetailDataStream(const char* Name, TStream& Stream) override;

 private:
  ~TDataSetCanReportOutObject() = default;

  TDataSet* FMaster;
  TDataSet* FDetail;
  std::atomic<std::int32_t> refs_{0};
};
