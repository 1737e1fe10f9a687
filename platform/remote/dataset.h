#pragma once

// The remote dataset: field definitions with the platform's field types, then rows of cells
// in field order. A Null cell is a field without value, distinct from an empty text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datatypes/fieldtype.h"
#include "platform/remote/value.h"

namespace tarvix::remote {

// The field types and value classes are the platform's, shared with the client dataset.
using tarvix::FieldType;
using tarvix::fieldTypeFromName;
using tarvix::fieldTypeName;
using tarvix::isBlobType;
using tarvix::ValueClass;
using tarvix::valueClassOf;

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;
    bool required = false;
    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

using Row = std::vector<Value>;

class DataSet {
public:
    DataSet() = default;
    explicit DataSet(std::vector<FieldDef> fields)
        : fields_(std::move(fields))
    { }

    void addField(FieldDef field);
    const std::vector<FieldDef>& fields() const { return fields_; }
    std::size_t fieldCount() const { return fields_.size(); }
    // Index of the field of that name without regard to case, -1 when there is none.
    int fieldIndex(std::string_view name) const;

    // Appends a row of Null cells and returns it for filling.
    Row& appendRow();
    // Appends a complete row; it must hold one cell per field.
    void appendRow(Row row);
    const std::vector<Row>& rows() const { return rows_; }
    std::size_t rowCount() const { return rows_.size(); }
    const Value& cell(std::size_t row, std::size_t field) const { return rows_.at(row).at(field); }
    Value& cell(std::size_t row, std::size_t field) { return rows_.at(row).at(field); }
    void reserveRows(std::size_t n) { rows_.reserve(n); }

    friend bool operator==(const DataSet&, const DataSet&) = default;

private:
    std::vector<FieldDef> fields_;
    std::vector<Row> rows_;
};

} // namespace tarvix::remote
