/*
 * Builds the text of one search condition: ValueText turns the controls' contents into SQL text
 * for a value kind, and GetSQLResult puts it into the template together with the field name.
 */
#include "zaru/forms/search/searchvalue.h"

#include "platform/text/datetime.h"
#include "platform/text/numbertext.h"
#include "platform/text/sqlquote.h"
#include "zaru/core/expr/exprtext.h"

std::string TSearchValue::GetSQLResult(const std::string& FieldName, const std::string& Value) const
{
    // The field name goes in first, so a "[FieldName]" typed by the user as part of the value
    // stays as typed.
    const std::string named = exprtext::ReplaceTextIgnoreCase(FTemplate, "[FieldName]", FieldName);
    return exprtext::ReplaceTextIgnoreCase(named, "[Value]", Value);
}

TDateTime TSearchValue::EndOfDay(TDateTime Day)
{
    tarvix::text::DateTimeParts parts = tarvix::text::decodeDateTime(Day);
    parts.hour = 23;
    parts.minute = 59;
    parts.second = 59;
    parts.millisecond = 0;
    return tarvix::text::encodeDateTime(parts);
}

std::string TSearchValue::ValueText(std::int32_t Kind, const TSearchInput& Input)
{
    using tarvix::text::formatDate;
    using tarvix::text::quoted;
    switch (Kind) {
    case svkText:
        return tarvix::text::quotesDoubled(Input.Text);
    case svkNumber: {
        const auto number = tarvix::text::tryParseFloat(Input.NumberText);
        // Input such as "12a" stops here instead of being cut to 12.
        if (!number)
            throw ESearchValueError("'" + Input.NumberText + "'不是有效的数值");
        return tarvix::text::formatFloat(*number);
    }
    case svkDate:
        return quoted(formatDate(Input.Start));
    case svkDateRange:
        // "between" includes both ends, so the end is moved to 23:59:59; otherwise a record from
        // 10:00 on the last day would fall outside.
        return quoted(formatDate(Input.Start)) + " and " + quoted(tarvix::text::formatDateTime(EndOfDay(Input.End)));
    case svkPickList:
        return tarvix::text::quotesDoubled(Input.ComboText);
    default:
        return {};
    }
}
