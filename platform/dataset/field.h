#pragma once

#include "platform/dataset/fieldvalue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvix::dataset {

class ClientDataSet;

enum class FieldAlignment { Left, Right, Center };

// One column of a client dataset as code and controls see it: its definition, its display
// settings and typed access to its value in the current record (the edit buffer while editing).
// Fields belong to their dataset; a field survives a refill that brings a field of the same
// name and type, any other field is gone once the dataset takes a new field list.
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& fieldName() const { return def_.name; }
    FieldType dataType() const { return def_.type; }
    ValueClass valueClass() const { return valueClassOf(def_.type); }
    int size() const { return def_.size; }
    const FieldDef& definition() const { return def_; }
    int index() const { return index_; }
    ClientDataSet& dataSet() const { return *dataSet_; }

    bool required() const { return def_.required; }
    void setRequired(bool required) { def_.required = required; }
    // A read-only field refuses writes and is left out of the required check.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // The caption shown for the field; its name until one is set.
    const std::string& displayLabel() const { return displayLabel_.empty() ? def_.name : displayLabel_; }
    void setDisplayLabel(std::string label);
    int displayWidth() const { return displayWidth_ > 0 ? displayWidth_ : defaultDisplayWidth(def_); }
    void setDisplayWidth(int width);
    // How controls align the value: numbers right and the rest left, until one is set.
    FieldAlignment alignment() const;
    void setAlignment(FieldAlignment alignment);

    bool isNull() const;
    void clear();

    std::string asString() const;
    void setAsString(std::string_view value);
    std::int32_t asInteger() const;
    void setAsInteger(std::int32_t value);
    std::int64_t asLargeInt() const;
    void setAsLargeInt(std::int64_t value);
    double asFloat() const;
    void setAsFloat(double value);
    Currency asCurrency() const;
    void setAsCurrency(Currency value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    text::DateTime asDateTime() const;
    void setAsDateTime(text::DateTime value);
    Bytes asBytes() const;
    void setAsBytes(Bytes value);
    Variant asVariant() const;
    void setAsVariant(const Variant& value);

    std::string displayText() const;
    std::string editText() const;
    // Text typed into a control; converted as setAsString.
    void setEditText(std::string_view text);

private:
    friend class ClientDataSet;
    Field(ClientDataSet& dataSet, FieldDef def, int index)
        : dataSet_(&dataSet)
        , def_(std::move(def))
        , index_(index)
    { }

    void write(const Variant& value);

    ClientDataSet* dataSet_;
    FieldDef def_;
    int index_;
    bool readOnly_ = false;
    bool visible_ = true;
    std::string displayLabel_;
    int displayWidth_ = 0;
    bool alignmentSet_ = false;
    FieldAlignment alignment_ = FieldAlignment::Left;
};

} // namespace tarvix::dataset
