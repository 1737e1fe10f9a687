/*
 * Decides which columns of a table become label/editor pairs and where those pairs stand. The role
 * functions first look for the key column and then sort out the rest by name; PlacePair fills the
 * gaps in a stored place, and PositionUpdateSQL writes a place back. Nothing here touches a window
 * or runs a statement, so results depend on the arguments alone.
 */
#include "plugins/dictionary/fieldlayout.h"

#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"

#include <algorithm>

using tarvix::FieldType;

std::vector<TColumnInfo> ColumnsOf(const tarvix::dataset::ClientDataSet& DataSet)
{
    std::vector<TColumnInfo> columns;
    for (std::size_t i = 0; i < DataSet.fieldCount(); ++i)
        columns.push_back({DataSet.field(i).fieldName(), DataSet.field(i).dataType()});
    return columns;
}

bool IsIntegerColumnType(FieldType Type)
{
    return Type == FieldType::SmallInt || Type == FieldType::Integer || Type == FieldType::LargeInt
        || Type == FieldType::AutoInc;
}

// An auto-increment column wins wherever it stands; an integer column counts only in first
// position. Columns (text, auto-increment) give 1, (integer, text) give 0 and (text, integer) give
// -1.
int KeyColumnIndex(const std::vector<TColumnInfo>& Columns)
{
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Type == FieldType::AutoInc)
            return static_cast<int>(i);
    if (!Columns.empty() && IsIntegerColumnType(Columns.front().Type))
        return 0;
    return -1;
}

bool IsSystemColumn(std::string_view Name)
{
    return Name == "iNo" || Name == "bShare" || Name == "vOwner" || Name == "vAllowedUsers" || Name == "vAllowedGroups";
}

bool IsLayoutColumn(std::string_view Name)
{
    static constexpr std::string_view kLayoutColumns
        = "ilabelleft/ilabeltop/ilabelwidth/ilabelheight/ieditleft/iedittop/ieditwidth/ieditheight";
    std::string lower(Name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // The search is for a substring, so "Top" matches inside "ilabeltop". An empty name would be
    // found in any text, hence the first test.
    return !lower.empty() && kLayoutColumns.find(lower) != std::string_view::npos;
}

TColumnRole FrameColumnRole(const std::vector<TColumnInfo>& Columns, std::size_t Index)
{
    // The key is tested first, because its name may also fit a later rule: an auto-increment "iNo"
    // is the key here, not a system column.
    if (static_cast<int>(Index) == KeyColumnIndex(Columns))
        return TColumnRole::Key;
    if (IsSystemColumn(Columns[Index].Name))
        return TColumnRole::System;
    if (IsLayoutColumn(Columns[Index].Name))
        return TColumnRole::Layout;
    return TColumnRole::Pair;
}

TColumnRole PageColumnRole(const std::vector<TColumnInfo>& Columns, std::size_t Index)
{
    const std::string& name = Columns[Index].Name;
    if (static_cast<int>(Index) == KeyColumnIndex(Columns))
        return TColumnRole::Key;
    // Narrower than IsSystemColumn: on a page "bShare", "vAllowedUsers" and an "iNo" that isn't
    // the key fall through and get a pair.
    if (name == "vOwner" || name == "vAllowedGroups")
        return TColumnRole::Rights;
    if (IsLayoutColumn(name))
        return TColumnRole::Layout;
    return TColumnRole::Pair;
}

std::string PageEditorWord(FieldType Type)
{
    if (Type == FieldType::Boolean)
        return "真假";
    if (Type == FieldType::DateTime || Type == FieldType::Date || Type == FieldType::Time)
        return "日期";
    return "描述";
}

TPairPlace PlacePair(int N, const TPairPlace& Stored, int DefaultEditWidth)
{
    // Zero means "not stored", so a position of 0 can't be kept and falls back to the default.
    // With nothing stored, pair 3 gets its label at 30, 94 and its editor at 120, 90; the 4 pixels
    // lower the label against the editor.
    const auto either = [](int stored, int fallback) { return stored != 0 ? stored : fallback; };
    TPairPlace place;
    place.LabelLeft = either(Stored.LabelLeft, 30);
    place.LabelTop = either(Stored.LabelTop, N * 30 + 4);
    place.LabelWidth = Stored.LabelWidth;
    place.LabelHeight = Stored.LabelHeight;
    place.EditLeft = either(Stored.EditLeft, 120);
    place.EditTop = either(Stored.EditTop, N * 30);
    place.EditWidth = either(Stored.EditWidth, DefaultEditWidth);
    place.EditHeight = Stored.EditHeight;
    return place;
}

// Being an update, it changes a row the field dictionary already has and adds none. Names are
// quoted as text values here, unlike in a from clause.
std::string PositionUpdateSQL(const std::string& TableName, const std::string& FieldName, const TPairPlace& Place)
{
    using tarvix::text::quoted;
    return "update sys_TableDictionary  set iLabelLeft=" + std::to_string(Place.LabelLeft)
        + ", iLabelTop=" + std::to_string(Place.LabelTop) + ", iLabelWidth=" + std::to_string(Place.LabelWidth)
        + ", iLabelHeight=" + std::to_string(Place.LabelHeight) + ", iEditLeft=" + std::to_string(Place.EditLeft)
        + ", iEditTop=" + std::to_string(Place.EditTop) + ", iEditWidth=" + std::to_string(Place.EditWidth)
        + ", iEditHeight=" + std::to_string(Place.EditHeight) + " where vTablename=" + quoted(TableName)
        + " and vFieldName=" + quoted(FieldName);
}

bool PairEditable(const std::string& RefName, const std::string& FixedField)
{
    return FixedField.empty() || !tarvix::text::sameText(RefName, FixedField);
}

int PairsBoxHeight(int FrameHeight, int ToolbarHeight, int PairCount)
{
    // 30 pixels a pair as in PlacePair, plus 40 to spare. With 600 of height and a toolbar of 30,
    // half is 285: 5 pairs take the 190 they need, while 12 would need 400 and get 285.
    const int needed = PairCount * 30 + 40;
    // Before the page is laid out it has no height to share.
    if (FrameHeight <= ToolbarHeight)
        return needed;
    return std::min((FrameHeight - ToolbarHeight) / 2, needed);
}
