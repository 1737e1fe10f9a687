#pragma once

// What a data-aware grid offers a report engine: named master values set by the form, and the
// grid's columns and the records of a copy of its dataset as detail data. The grid answers its
// report interface through this; the columns come from the grid as they are when asked.

#include "zaru/core/zaru_global.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvix::dataset {
class ClientDataSet;
}

struct TReportColumn {
  std::string FieldName;
  std::string Caption;  // as shown
  int Width = 0;
};

class ZARU_EXPORT TDBGridReportOut {
 public:
  using TColumnsFunc = std::function<std::vector<TReportColumn>()>;
  using TTitleFunc = std::function<std::string()>;
  TDBGridReportOut(TColumnsFunc Columns, TTitleFunc Title);
  ~TDBGridReportOut();

  // An empty value removes the entry.
  void AddMasterData(const std::string& Name, const std::string& Value);
  void ClearMasterData();
  // Drops the previous copy and copies the dataset's records; false (no copy) without an open
  // dataset.
  bool PrepareFClonedDataset(const tarvix::dataset::ClientDataSet* Source);
  tarvix::dataset::ClientDataSet* DetailCopy() const { return FDetail.get(); }

  // The report interface's answers; texts under the text-buffer rule.
  std::int32_t GetMasterDataCount() const;
  void GetMasterData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                     std::int32_t& CaptionLen) const;
  void GetMasterDataValue(const char* Name, char* Buffer, std::int32_t& Len) const;
  std::int32_t GetDetailDataCount() const;
  void GetDetailData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                     std::int32_t& CaptionLen) const;
  bool FindMainDataItem(const char* Name) const;
  bool FindDetailDataItem(const char* Name) const;
  void GetDetailDataValue(const char* Name, char* Buffer, std::int32_t& Len) const;
  void FirstDetail();
  void NextDetail();
  std::int32_t GetDetailItemCount() const;
  bool IsDetailValid(std::int32_t Index) const;
  std::int32_t GetDetailWidth(std::int32_t Index) const;
  void GetReportTitle(char* Buffer, std::int32_t& Len) const;

 private:
  std::optional<TReportColumn> ColumnAt(std::int32_t Index) const;

  TColumnsFunc FColumns;
  TTitleFunc FTitle;
  std::vector<std::pair<std::string, std::string>> FMaster;
  std::unique_ptr<tarvix::dataset::ClientDataSet> FDetail;
};
