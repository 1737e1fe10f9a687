#pragma once

// How a field keeps a value and how that value is read and written, with the platform's
// conversions: every write is converted to the field's type first, so a failed conversion
// changes nothing and the stored value is always of the field's kind.

#include "platform/dataset/variant.h"
#include "platform/datatypes/currency.h"
#include "platform/datatypes/fieldtype.h"
#include "platform/text/datetime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::dataset {

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0; // String and FixedChar: GBK bytes; WideString: UTF-16 units; 0: no limit
    bool required = false;

    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

// `value` as a field of that definition keeps it: texts as Text (cut to the size, empty text is
// null), integer types as Integer (within their width), Boolean, Float, Currency and BCD as
// Currency, date and time types as DateTime (a Date without its time, a Time without its
// date), binary types as Bytes. Throws DataSetError naming the field and the value.
Variant toFieldValue(const FieldDef& field, const Variant& value);

// What Text takes of a text field's size, counted as the size is (GBK bytes or UTF-16 units),
// and whether the field keeps it whole rather than cutting it (always, for a field without a
// size limit).
std::size_t textSize(const FieldDef& field, std::string_view text);
bool textFits(const FieldDef& field, std::string_view text);

// Whether a field of that definition keeps the text or the integer exactly as given, so a
// loader may store it without converting; toFieldValue decides otherwise.
bool keepsTextAsIs(const FieldDef& field, std::string_view text);
bool keepsIntegerAsIs(const FieldDef& field, std::int64_t i);

// Throws DataSetError for definitions no dataset can take: none at all, a field without a
// name, a name twice (letter case aside), a Variant field or a negative size.
void checkFieldDefs(const std::vector<FieldDef>& defs);

// Readings of a kept value. Null reads as "", 0, false or the zero date; a value that cannot be
// read as asked throws DataSetError.
std::string textOf(const FieldDef& field, const Variant& kept);
std::int64_t integerOf(const FieldDef& field, const Variant& kept);
double floatOf(const FieldDef& field, const Variant& kept);
Currency currencyOf(const FieldDef& field, const Variant& kept);
bool booleanOf(const FieldDef& field, const Variant& kept);
text::DateTime dateTimeOf(const FieldDef& field, const Variant& kept);
Bytes bytesOf(const FieldDef& field, const Variant& kept);

// What grids show and what an editor starts from. Dates "yyyy-mm-dd", date-times with
// " hh:nn:ss" when the time is not midnight, times "hh:nn:ss", Boolean "True"/"False",
// currency with the yuan sign, thousands separators and two decimals for showing and with two
// decimals alone for editing, binary values as "(BLOB)", "(GRAPHIC)", "(BYTES)" (lower case
// when null).
std::string displayTextOf(const FieldDef& field, const Variant& kept);
std::string editTextOf(const FieldDef& field, const Variant& kept);

// Characters a grid gives the field when nothing else is said.
int defaultDisplayWidth(const FieldDef& field);

} // namespace tarvix::dataset
