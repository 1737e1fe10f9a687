#pragma once

// The platform's field types and what a value of each is read and written as. Shared by the
// remote protocol's dataset and the client dataset, so a field keeps its type across both.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvix {

// Ordinals are stored in dataset files: new types go at the end.
enum class FieldType : std::uint8_t {
    String,
    FixedChar,
    WideString,
    Memo,
    SmallInt,
    Integer,
    LargeInt,
    AutoInc,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Blob,
    Graphic,
    Bytes,
    Variant,
};

std::string_view fieldTypeName(FieldType type);
// Names compare without regard to case; an unknown name gives nothing.
std::optional<FieldType> fieldTypeFromName(std::string_view name);

// How a value of a field is read and written when a dataset is converted.
enum class ValueClass : std::uint8_t { Text, Currency, DateTime, Other };
ValueClass valueClassOf(FieldType type);
bool isBlobType(FieldType type);
// The integer, float, currency and BCD types.
bool isNumericType(FieldType type);

} // namespace tarvix
