#include "platform/remote/dataset.h"

#include <array>
#include <stdexcept>

namespace tarvix::remote {

namespace {
constexpr std::array<std::string_view, 19> kTypeNames = {
    "String", "FixedChar", "WideString", "Memo",  "SmallInt", "Integer", "LargeInt",
    "AutoInc", "Boolean",  "Float",      "Currency", "BCD",   "Date",    "Time",
    "DateTime", "Blob",    "Graphic",    "Bytes",   "Variant"};
}

std::string_view fieldTypeName(FieldType type) { return kTypeNames.at(static_cast<std::size_t>(type)); }

std::optional<FieldType> fieldTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i)
    if (equalsNoCase(kTypeNames[i], name)) return static_cast<FieldType>(i);
  return std::nullopt;
}

ValueClass valueClassOf(FieldType type) {
  switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
      return ValueClass::Text;
    case FieldType::Currency:
    case FieldType::BCD:
      return ValueClass::Currency;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
      return ValueClass::DateTime;
    default:
      return ValueClass::Other;
  }
}

bool isBlobType(FieldType type) {
  return type == FieldType::Blob || type == FieldType::Graphic || type == FieldType::Bytes;
}

void DataSet::addField(FieldDef field) {
  if (!rows_.empty()) throw std::logic_error("fields are fixed once a dataset holds rows");
  fields_.push_back(std::move(field));
}

int DataSet::fieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (equalsNoCase(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

Row& DataSet::appendRow() {
  rows_.emplace_back(fields_.size());
  return rows_.back();
}

void DataSet::appendRow(Row row) {
  if (row.size() != fields_.size())
    throw std::invalid_argument("a row holds " + std::to_string(row.size()) + " cells for " +
                                std::to_string(fields_.size()) + " fields");
  rows_.push_back(std::move(row));
}

}  // namespace tarvix::remote
