/*
 * Builds the SQL text a paged lookup runs, by wrapping the caller's statement as a derived table,
 * and works out grid column widths.
 */
#include "zaru/forms/pickers/lookuppager.h"

#include "platform/text/inifile.h"
#include "platform/text/sqlquote.h"
#include "platform/text/trim.h"

void TLookupPager::SetFilter(const std::string& FieldName, const std::string& Value)
{
    const std::string_view value = tarvix::text::trimmed(Value);
    if (value.empty()) {
        FQuery = FBaseSQL;
    } else {
        std::string pattern(1, '%');
        pattern.append(value).push_back('%');
        FQuery
            = " Select * from (" + FBaseSQL + ") f " + " Where " + FieldName + " like " + tarvix::text::quoted(pattern);
    }
    // The page reached under the old filter may lie past the end of the new result.
    FPaging.Restart();
}

std::string TLookupPager::CountSQL() const
{
    return " select Count(*) from (" + FQuery + ") a ";
}

int TLookupPager::DefaultWidth(int ClientWidth, int ColumnCount)
{
    // Also keeps the divisor below at 1 or more: 670 pixels and 4 columns give 600 / 3 = 200.
    if (ColumnCount <= 1)
        return ClientWidth - 70;
    return (ClientWidth - 70) / (ColumnCount - 1);
}

int TLookupPager::ColumnWidth(tarvix::text::IniFile* ColIni, const std::string& FieldName, int Default)
{
    return ColIni ? ColIni->readInteger("Search", FieldName, Default) : Default;
}
