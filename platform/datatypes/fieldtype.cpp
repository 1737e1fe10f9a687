/*
 * Translates field types to and from their names and sorts them into groups for other code. The
 * name functions share one table indexed by the enum value, so table and enum must keep the same
 * order.
 */
#include "platform/datatypes/fieldtype.h"

#include "platform/text/textcompare.h"

#include <array>

namespace tarvix {

namespace {
constexpr std::array<std::string_view, 19> kTypeNames
    = {"String", "FixedChar", "WideString", "Memo", "SmallInt", "Integer", "LargeInt", "AutoInc", "Boolean", "Float",
        "Currency", "BCD", "Date", "Time", "DateTime", "Blob", "Graphic", "Bytes", "Variant"};
}

std::string_view fieldTypeName(FieldType type)
{
    return kTypeNames.at(static_cast<std::size_t>(type));
}

// Case is ignored, and an unknown name gives an empty result instead of an exception.
std::optional<FieldType> fieldTypeFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (text::sameText(kTypeNames[i], name))
            return static_cast<FieldType>(i);
    return std::nullopt;
}

// Integers, Boolean, Float and the binary types all answer Other. BCD shares the Currency class.
ValueClass valueClassOf(FieldType type)
{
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

// Memo is not included, since it counts as text.
bool isBlobType(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Graphic || type == FieldType::Bytes;
}

// Boolean and the date types are not numeric here.
bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

} // namespace tarvix
