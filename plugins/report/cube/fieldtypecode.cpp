/*
 * Translates between dataset field types and stored codes by searching one table, and sorts codes
 * into categories by fixed lists. The two parts are independent: the lists also hold codes without
 * a table row, such as 18 and 37. Code 0, the answer for an unmapped type, is in no list, so such
 * a field counts as neither text, numeric nor date.
 */
#include "plugins/report/cube/fieldtypecode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using tarvix::FieldType;

// The stated size must equal the number of rows: a larger one would add value-initialized pairs
// with code 0, which a lookup of 0 would then find.
constexpr std::array<std::pair<FieldType, TFieldTypeCode>, 19> kCodes {{
    {FieldType::String, 1},
    {FieldType::SmallInt, 2},
    {FieldType::Integer, 3},
    {FieldType::Boolean, 5},
    {FieldType::Float, 6},
    {FieldType::Currency, 7},
    {FieldType::BCD, 8},
    {FieldType::Date, 9},
    {FieldType::Time, 10},
    {FieldType::DateTime, 11},
    {FieldType::Bytes, 12},
    {FieldType::AutoInc, 14},
    {FieldType::Blob, 15},
    {FieldType::Memo, 16},
    {FieldType::Graphic, 17},
    {FieldType::FixedChar, 23},
    {FieldType::WideString, 24},
    {FieldType::LargeInt, 25},
    {FieldType::Variant, 32},
}};

template <std::size_t N> bool OneOf(TFieldTypeCode Code, const TFieldTypeCode (&Codes)[N])
{
    return std::find(std::begin(Codes), std::end(Codes), Code) != std::end(Codes);
}

} // namespace

TFieldTypeCode CodeOfFieldType(FieldType Type)
{
    const auto it = std::find_if(kCodes.begin(), kCodes.end(), [Type](const auto& row) { return row.first == Type; });
    return it == kCodes.end() ? 0 : it->second;
}

std::optional<FieldType> FieldTypeOfCode(TFieldTypeCode Code)
{
    const auto it = std::find_if(kCodes.begin(), kCodes.end(), [Code](const auto& row) { return row.second == Code; });
    if (it == kCodes.end())
        return std::nullopt;
    return it->first;
}

bool IsTextTypeCode(TFieldTypeCode Code)
{
    static constexpr TFieldTypeCode codes[] = {1, 16, 17, 18, 23, 24, 37};
    return OneOf(Code, codes);
}

bool IsNumericTypeCode(TFieldTypeCode Code)
{
    static constexpr TFieldTypeCode codes[] = {2, 3, 4, 6, 7, 8, 12, 13, 14, 25, 37};
    return OneOf(Code, codes);
}

bool IsDateTypeCode(TFieldTypeCode Code)
{
    static constexpr TFieldTypeCode codes[] = {9, 10, 11};
    return OneOf(Code, codes);
}
