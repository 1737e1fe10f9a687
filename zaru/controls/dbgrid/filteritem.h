#pragma once

// Filter conditions of the data-aware grid: a field, a kind of comparison, an operator word of
// the system's filter vocabulary (relative date ranges included) and the value as typed.

#include "platform/datatypes/fieldtype.h"
#include "zaru/core/zaru_global.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvix::dataset {
class ClientDataSet;
class Field;
}

enum class TFilterType { ftFilterDate, ftFilterNumber, ftFilterText, ftFilterBoolean };

// A number condition whose value is not a number.
class ZARU_EXPORT EFilterConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZARU_EXPORT TFilterItem {
 public:
  QString FieldName;
  TFilterType FilterType = TFilterType::ftFilterText;
  QString FilterOPName;
  QString EqualValue;

  // "日期", "数值", "文本" or "是否"; any other word leaves the kind.
  QString FieldTypeName() const;
  void SetFieldTypeName(const QString& Value);

  // Tests the dataset's current record; today comes from the controls' today hook. An operator
  // the kind does not know accepts. A missing field raises the dataset's error, a number value
  // that is not a number EFilterConvertError. An empty number value becomes "0" and stays so.
  bool CanAccept(tarvix::dataset::ClientDataSet& DataSet);
  bool IsValid() const;
  QString ToString() const;
};

// The kind a quick filter by value gives a field of that type; nothing for the others.
ZARU_EXPORT std::optional<TFilterType> FilterTypeOfField(tarvix::FieldType Type);
// Texts, memos and graphics: the fields whose values the value rows offer.
ZARU_EXPORT bool IsTextLikeField(tarvix::FieldType Type);

// Accept starts true; the first refusal in list order ends the test.
ZARU_EXPORT bool AcceptsAll(const std::vector<std::unique_ptr<TFilterItem>>& Items,
                            tarvix::dataset::ClientDataSet& DataSet);

// Up to Limit distinct trimmed texts of the field over every record of a copy of the dataset, in
// record order, compared without regard to letter case. Nothing when the current record's value
// is null or the field is not text-like.
ZARU_EXPORT QStringList DistinctFieldTexts(const tarvix::dataset::ClientDataSet& DataSet, const QString& FieldName,
                                           int Limit = 30);
