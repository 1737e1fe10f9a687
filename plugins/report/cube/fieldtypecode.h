#pragma once

// The field-type codes a report definition stores for its fields: the platform's ordinals of
// its field types, which stored definitions keep. One table maps the dataset's field types to
// them and back; the report's three categories (text, numeric, date) are sets of codes.

#include "platform/datatypes/fieldtype.h"

#include <cstdint>
#include <optional>

using TFieldTypeCode = std::uint8_t;

// The code of a dataset field type.
TFieldTypeCode CodeOfFieldType(tarvix::FieldType Type);
// The dataset field type a code stands for; none for codes the datasets have no type for
// (4 word, 13 var bytes, 18 formatted memo, 37 FMT BCD, …).
std::optional<tarvix::FieldType> FieldTypeOfCode(TFieldTypeCode Code);

// 1, 16, 17, 18, 23, 24, 37.
bool IsTextTypeCode(TFieldTypeCode Code);
// 2, 3, 4, 6, 7, 8, 12, 13, 14, 25, 37 (37 is text as well).
bool IsNumericTypeCode(TFieldTypeCode Code);
// 9, 10, 11.
bool IsDateTypeCode(TFieldTypeCode Code);
