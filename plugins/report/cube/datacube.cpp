/*
 * Keeps a report definition in step with its view and writes the statement that sums it up.
 * SyncFields replaces the fields and drops what no longer fits them; DeriveMeasures must follow,
 * since it fills the measures from those fields. BuildSummarySQL then combines measures, cross
 * columns and main dimension, asking the source for the view text and the distinct cross values on
 * the way. The column names it gives out are a contract with CubeViewModel, which parses them back
 * into conditions.
 */
#include "plugins/report/cube/datacube.h"

#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <utility>

using tarvix::text::quoted;
using tarvix::text::sameText;

namespace {

std::string Replaced(std::string Text, char From, char To)
{
    std::replace(Text.begin(), Text.end(), From, To);
    return Text;
}

// Takes the period off a cross field: "D(month)" gives "D", and a name without a parenthesis comes
// back whole.
std::string BeforeParen(const std::string& Part)
{
    return Part.substr(0, Part.find('('));
}

} // namespace

std::vector<std::string> SplitAt(std::string_view Text, char Delimiter)
{
    // The last part is added after the loop, so the result has at least one entry, and
    // neighbouring delimiters give empty parts: "a..b" becomes "a", "", "b".
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = Text.find(Delimiter); at != std::string_view::npos; at = Text.find(Delimiter, start)) {
        parts.emplace_back(Text.substr(start, at - start));
        start = at + 1;
    }
    parts.emplace_back(Text.substr(start));
    return parts;
}

std::string RollupGroup(const std::string& Column, bool Text)
{
    return Text ? "nullif(" + Column + ",'')" : Column;
}

std::string RollupLabel(const std::string& Group)
{
    // Group has to be the exact expression of the group by clause, because SQL Server accepts
    // nothing else inside grouping().
    return "case when grouping(" + Group + ")=1 then '合计' else " + Group + " end";
}

std::string BracketedText(std::string_view Text)
{
    std::string out;
    for (char c : Text) {
        out += c;
        if (c == ']')
            out += ']';
    }
    return out;
}

const TDataCubeField* TDataCube::FindField(std::string_view Name) const
{
    // The first match wins. The pointer handed out points into Fields and dies when SyncFields
    // replaces the vector.
    const auto it = std::find_if(
        Fields.begin(), Fields.end(), [Name](const TDataCubeField& f) { return sameText(f.FieldName, Name); });
    return it == Fields.end() ? nullptr : &*it;
}

TDataCubeField* TDataCube::FindField(std::string_view Name)
{
    // as_const picks the const overload; without it this one would call itself without end.
    // Casting the const away is allowed because the cube is not const here.
    return const_cast<TDataCubeField*>(std::as_const(*this).FindField(Name));
}

void TDataCube::SyncFields(const std::vector<TViewColumn>& Columns)
{
    // Built aside, since FindField must still see the old settings while the new list grows.
    std::vector<TDataCubeField> fields;
    for (const TViewColumn& column : Columns) {
        if (const TDataCubeField* old = FindField(column.Name)) {
            fields.push_back(*old);
            fields.back().DataType = CodeOfFieldType(column.Type);
        } else {
            fields.push_back(TDataCubeField::CreateFromField(column, Captions));
        }
    }
    Fields = std::move(fields);
    // Runs after the move, so the parts are looked up among the new fields. One missing part
    // clears the whole dimension, since the remaining parts would group differently.
    for (const std::string& part : SplitAt(GetMainDimensionName(), '.'))
        if (!FindField(part)) {
            MainDimension.clear();
            break;
        }
    // Goes backwards so that an erase does not shift entries still to be checked. For "m.f(month)"
    // both m and f must exist.
    for (std::size_t i = CrossColumns.size(); i-- > 0;) {
        const std::vector<std::string> parts = SplitAt(CrossColumns[i], '.');
        if (std::any_of(
                parts.begin(), parts.end(), [this](const std::string& p) { return !FindField(BeforeParen(p)); }))
            CrossColumns.erase(CrossColumns.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TDataCube::DeriveMeasures()
{
    Measures.clear();
    for (const TDataCubeField& field : Fields) {
        // DisplayName takes the prefix off, so the column is found with or without one. Testing it
        // first keeps a numeric customer number from being summed.
        if (DisplayName(field.FieldName) == "客户编号")
            LinkFields = {field.FieldName};
        else if (field.IsNumeric())
            Measures.push_back(field.FieldName);
    }
}

std::string TDataCube::GetViewSQL()
{
    // Once filled, the text is kept even if ViewName changes; only an empty ViewSQL is read anew.
    // Without a source it stays empty.
    if (ViewSQL.empty() && Source)
        ViewSQL = ViewSQLFromText(Source->ViewText(ViewName), Source->User());
    return ViewSQL;
}

std::string TDataCube::WhereClause(const std::string& Extra) const
{
    return OwnerWhereClause ? OwnerWhereClause(Extra) : std::string();
}

std::vector<std::string> TDataCube::GetCrossValues(const std::string& CrossField, const std::string& Period)
{
    const std::string view = GetViewSQL();
    // Values are fetched under the owner's where clause, so the summary gets columns only for
    // values that occur in the selected rows. With a period the alias f1 gives the order by a name
    // for the computed value.
    const std::string sql = Period.empty() ? "select distinct " + CrossField + " from " + view + WhereClause()
                                           : "select distinct dbo.GroupDate(" + CrossField + "," + quoted(Period)
            + ") as f1 from " + view + WhereClause() + " order by f1 ";
    return Source ? Source->ColumnValues(sql) : std::vector<std::string> {};
}

std::string TDataCube::CrossColumnOf(std::string_view Measure) const
{
    // A prefix, so the cross column of "总次数" is never taken for the measure "次数".
    const std::string head = std::string(Measure) + ".";
    for (const std::string& entry : CrossColumns)
        if (entry.compare(0, head.size(), head) == 0)
            return entry;
    return {};
}

std::string TDataCube::BuildSummarySQL()
{
    const std::string d = GetMainDimensionName();
    const std::string p = GetPeriod();
    const std::string view = GetViewSQL();
    const std::string where = WhereClause();
    enum class Case { A, B, C };
    // A text dimension gets the rollup total, several dimensions are grouped side by side without
    // one, and what is left is grouped by period. A joined name such as "a.b" matches no field and
    // so passes the first test.
    const Case kind = IsTextDimension(d) ? Case::A : IsMultiDimension(d) ? Case::B : Case::C;

    std::string sql;
    switch (kind) {
    case Case::A:
        sql = "Select " + RollupLabel(RollupGroup(d, true)) + " as " + d + ",";
        break;
    case Case::B:
        sql = "Select " + Replaced(d, '.', ',') + ",";
        break;
    case Case::C:
        sql = "Select dbo.GroupDate(" + d + "," + quoted(p) + " ) as " + d + ",";
        break;
    }
    // Holds the column to sort by: the first plain statistic measure, or the total column of the
    // first measure if that one is crossed. The period case sorts by the dimension and ignores it.
    std::string order;
    for (std::size_t i = 0; i < Measures.size(); ++i) {
        const std::string& m = Measures[i];
        const std::string entry = CrossColumnOf(m);
        // A measure without a cross column appears only if it is marked for statistics; one with a
        // cross column is summed whatever its mark.
        if (entry.empty()) {
            if (IsStatistic(m)) {
                sql += "sum(" + m + ") as " + m + ",";
                if (order.empty())
                    order = m;
            }
            continue;
        }
        const TCrossColumn cross = ParseCrossColumn(entry);
        const std::vector<std::string> values = GetCrossValues(cross.Field, cross.Period);
        // With m = "C_Amt" and the entry "C_Amt.R_Area", the total is named "C_Amt.合计#C_Amt" and
        // the value East gives "C_Amt.East#C_Amt.R_Area". The part behind "#" lets a cell find its
        // cross field and period again.
        sql += "sum(" + m + ") as [" + m + ".合计#" + m + "],";
        if (kind != Case::C && i == 0)
            order = "[" + m + ".合计#" + m + "] ";
        const std::string test
            = cross.Period.empty() ? cross.Field : "dbo.GroupDate(" + cross.Field + "," + quoted(cross.Period) + ")";
        // One conditional sum per value; rows of other values count as 0, so a group without the
        // value reads 0 instead of NULL.
        for (const std::string& v : values)
            sql += "sum( case when " + test + "=" + quoted(v) + " then " + m + " else 0 end ) as [" + m + "."
                + BracketedText(v) + "#" + entry + "],";
    }
    // Every piece so far ends in a comma, the dimension's too, so exactly one is taken off even
    // when no measure was added.
    sql.pop_back();
    switch (kind) {
    case Case::A:
        // The total row first whatever the sums: a lone value ties with it.
        sql += " from " + view + where + " group by " + RollupGroup(d, true) + " with rollup order by grouping("
            + RollupGroup(d, true) + ") desc, " + order + " desc";
        break;
    case Case::B:
        sql += " from " + view + where + " group by " + Replaced(d, '.', ',') + "  order by " + order + " desc";
        break;
    case Case::C:
        sql += " from " + view + where + " group by dbo.GroupDate(" + d + "," + quoted(p) + ")  order by " + d
            + " desc";
        break;
    }
    return sql;
}

std::string TDataCube::GetMainDimensionName() const
{
    return MainDimension.substr(0, MainDimension.find('('));
}

std::string TDataCube::GetPeriod() const
{
    // "D(month)" gives "month": open is 1 and close is 7, so five characters. Without a closing
    // parenthesis the rest of the text is the period.
    const std::size_t open = MainDimension.find('(');
    if (open == std::string::npos)
        return {};
    const std::size_t close = MainDimension.find(')', open);
    return MainDimension.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

bool TDataCube::IsTextDimension(std::string_view Name) const
{
    const TDataCubeField* field = FindField(Name);
    return field && field->IsText() && field->ShowInStatistics;
}

bool TDataCube::IsDateDimension(std::string_view Name) const
{
    const TDataCubeField* field = FindField(Name);
    return field && field->IsDate() && field->ShowInStatistics;
}

bool TDataCube::IsStatistic(std::string_view Name) const
{
    const TDataCubeField* field = FindField(Name);
    return field && field->ShowInStatistics;
}

std::string TDataCube::GetDetailFields() const
{
    std::string text;
    for (const TDataCubeField& field : Fields)
        if (field.ShowInDetail)
            text += (text.empty() ? "" : ",") + field.FieldName;
    return text;
}

std::string TDataCube::GetDateField() const
{
    // Testing the end of the name lets prefixed columns count as well.
    static constexpr std::string_view kDate = "日期";
    for (const TDataCubeField& field : Fields)
        if (field.FieldName.ends_with(kDate))
            return field.FieldName;
    return {};
}

TCrossColumn TDataCube::ParseCrossColumn(std::string_view Entry)
{
    TCrossColumn cross;
    const std::size_t point = Entry.find('.');
    if (point == std::string_view::npos) {
        cross.Measure = Entry;
        return cross;
    }
    // For "C_Amt.R_Date(month)" the measure is "C_Amt", the field "R_Date" and the period "month".
    // The first point ends the measure; later ones stay in the field.
    cross.Measure = Entry.substr(0, point);
    const std::string_view rest = Entry.substr(point + 1);
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos) {
        cross.Field = rest;
        return cross;
    }
    cross.Field = rest.substr(0, open);
    const std::string_view period = rest.substr(open + 1);
    // The last character is dropped as the closing parenthesis without being looked at. The check
    // for empty keeps size() - 1 from wrapping when the entry ends in "(".
    cross.Period = period.substr(0, period.empty() ? 0 : period.size() - 1);
    return cross;
}

std::string TDataCube::DisplayName(std::string_view Name)
{
    // The colon comes first so that the text behind it stays untouched, points and prefixes
    // included: "R_Area.C_x:C_y" becomes "Area.x:C_y". Each call gets a shorter text, so the
    // recursion ends.
    if (const std::size_t colon = Name.find(':'); colon != std::string_view::npos)
        return DisplayName(Name.substr(0, colon)) + ":" + std::string(Name.substr(colon + 1));
    if (const std::size_t point = Name.find('.'); point != std::string_view::npos)
        return DisplayName(Name.substr(0, point)) + "." + DisplayName(Name.substr(point + 1));
    // Any single character before the underscore counts as a prefix, and only one is taken off:
    // "A_B_c" becomes "B_c".
    if (Name.size() > 1 && Name[1] == '_')
        return std::string(Name.substr(2));
    return std::string(Name);
}
