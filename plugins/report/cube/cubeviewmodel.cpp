/*
 * Turns the result columns of the cube's summary into follow-up SQL, links and chart points. A
 * cross column is named "measure.value#entry" by TDataCube::BuildSummarySQL, and the code here
 * takes that name apart at its last "#". A cell's condition goes from CellCondition through
 * CellDetailCondition to CellDetailSQL; a decomposition goes from PercentageSQL through
 * DecompositionWhere, which lengthens the saved clause step by step, to DetailSQL. Nothing here
 * runs these statements, but the cube may ask its source for the view text while they are built.
 */
#include "plugins/report/cube/cubeviewmodel.h"
#include "plugins/report/cube/wherefragments.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

using tarvix::text::quoted;

namespace {

std::string NameOf(const std::string& Line)
{
    return Line.substr(0, Line.find('='));
}
// Splits at the first "=", so the value may hold further ones; a line without "=" is all name and
// has an empty value.
std::string ValueOf(const std::string& Line)
{
    const std::size_t eq = Line.find('=');
    return eq == std::string::npos ? std::string() : Line.substr(eq + 1);
}

// A number as SQL reads it: a point, no grouping, whatever the locale.
std::string NumberText(double Value)
{
    // The shortest form of a double that reads back unchanged is far below 64 characters, so the
    // conversion cannot run out of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, result.ptr);
}

void EraseNoCase(std::string& Text, std::string_view Word)
{
    // After an erase the position stays, so a second occurrence directly behind is caught: "C_C_x"
    // becomes "C_x", then "x". Adding the word's size on the left keeps the unsigned comparison
    // from wrapping on short texts.
    for (std::size_t at = 0; at + Word.size() <= Text.size();) {
        if (tarvix::text::sameText(std::string_view(Text).substr(at, Word.size()), Word))
            Text.erase(at, Word.size());
        else
            ++at;
    }
}

} // namespace

TReportRelation TReportRelation::Parse(const std::string& Text)
{
    // Without a bar the first half is the whole text, and both key fields stay empty.
    const std::size_t bar = Text.find('|');
    const std::string first = Text.substr(0, bar);
    const std::string second = bar == std::string::npos ? std::string() : Text.substr(bar + 1);
    return {NameOf(first), ValueOf(first), NameOf(second), ValueOf(second)};
}

std::string TReportRelation::Link(const std::vector<std::string>& Keys, bool TextKeys) const
{
    // An empty key list would give "in ()", which is not valid SQL. With TextKeys false the keys
    // go in as they are: 3 and 7 with target key ID give "a.ID in (3,7)".
    if (AppLink.empty() || Keys.empty())
        return {};
    std::string list;
    for (const std::string& key : Keys)
        list += (list.empty() ? "" : ",") + (TextKeys ? quoted(key) : key);
    return "App://" + AppLink + "?SearchSQL=a." + TargetKey + " in (" + list + ")";
}

std::string CubeViewModel::ColumnKey(const std::string& FieldName)
{
    return FieldName.substr(0, FieldName.rfind('#'));
}

std::string CubeViewModel::ColumnTitle(const std::string& FieldName)
{
    // "C_Amt.East#C_Amt.R_Area" has the key "C_Amt.East" and so the title "Amt.East".
    return TDataCube::DisplayName(ColumnKey(FieldName));
}

std::string CubeViewModel::MeasureItem(const std::string& FieldName)
{
    std::string item = ColumnKey(FieldName);
    EraseNoCase(item, "C_");
    EraseNoCase(item, "R_");
    return item;
}

bool CubeViewModel::IsDimensionColumn(const std::string& FieldName) const
{
    // The name comes without its period, so "D(month)" matches the column D, the alias under which
    // the summary selects it.
    const std::vector<std::string> parts = SplitAt(FCube.GetMainDimensionName(), '.');
    return std::any_of(
        parts.begin(), parts.end(), [&](const std::string& p) { return tarvix::text::sameText(p, FieldName); });
}

bool CubeViewModel::IsTextField(const std::string& FieldName) const
{
    const TDataCubeField* field = FCube.FindField(FieldName);
    return field && field->IsText();
}

std::string CubeViewModel::MeasureOf(const std::string& FieldName) const
{
    // The entry behind "#" starts with the measure, for the total column "m.合计#m" as well as for
    // "m.East#m.f"; a plain column is its own measure.
    const std::size_t hash = FieldName.rfind('#');
    return TDataCube::ParseCrossColumn(hash == std::string::npos ? FieldName : FieldName.substr(hash + 1)).Measure;
}

std::string CubeViewModel::CellCondition(const std::string& FieldName, const TRowValue& Row) const
{
    if (IsDimensionColumn(FieldName))
        return {};
    // For a plain column a and b are both the full name, which is how the cross test below knows
    // to stay out.
    const std::size_t hash = FieldName.rfind('#');
    const std::string a = hash == std::string::npos ? FieldName : FieldName.substr(0, hash);
    const std::string b = hash == std::string::npos ? FieldName : FieldName.substr(hash + 1);
    const TCrossColumn cross = TDataCube::ParseCrossColumn(b);

    std::string condition;
    const auto add = [&condition](const std::string& part) { condition += (condition.empty() ? "" : " and ") + part; };
    for (const std::string& part : SplitAt(FCube.MainDimension, '.')) {
        // A period means one date dimension, so the condition is set, not added to. It tests the
        // same dbo.GroupDate call the summary groups by; a plain comparison with the date column
        // would miss rows inside the period.
        if (part.find('(') != std::string::npos) {
            const std::string d = FCube.GetMainDimensionName();
            condition = ValueTest("dbo.GroupDate(" + d + "," + quoted(FCube.GetPeriod()) + ")", Row(d), false);
        } else if (const std::optional<std::string> value = Row(part); value != "合计") {
            // An empty optional differs from "合计", so a row without a value still gets its test;
            // only the total row leaves the dimension open.
            add(ValueTest(part, value, IsTextField(part)));
        }
    }
    // The cell's value is what follows the first point, so "m.1.5#m.f" gives "1.5" and the test f
    // = '1.5'. The total column reads "合计" and adds nothing.
    if (a != b) {
        const std::size_t point = a.find('.');
        const std::string value = point == std::string::npos ? std::string() : a.substr(point + 1);
        if (value != "合计") {
            if (cross.Period.empty())
                add(cross.Field + "=" + quoted(value));
            else
                add("dbo.GroupDate(" + cross.Field + "," + quoted(cross.Period) + ")=" + quoted(value));
        }
    }
    return condition;
}

std::string CubeViewModel::PercentageSQL(
    const std::string& Group, const std::string& Measure, double CellValue, const std::string& Where)
{
    // Keeps the divisor away from zero. For a cell of 250, a group summing to 50 reads 50*100/250
    // = 20 percent.
    const double t = std::fabs(CellValue) < 0.001 ? 0.001 : CellValue;
    const std::string where = tarvix::text::trimmed(Where).empty() ? " where  abs(" + Measure + ")>0"
                                                                   : Where + " and   abs(" + Measure + ")>0";
    // Label, group by and grouping() must share this one expression, or the total row could not be
    // told from the group without a value.
    const std::string group = RollupGroup(Group, IsTextField(Group));
    return "select " + RollupLabel(group) + " as [" + BracketedText(TDataCube::DisplayName(Group)) + "],sum(" + Measure
        + ")  as  [" + BracketedText(TDataCube::DisplayName(Measure)) + "],round(cast(sum(" + Measure
        + ")*100 as float)/" + NumberText(t) + ",2) as 百分比 from " + FCube.GetViewSQL() + where + " group by " + group
        + " with rollup order by grouping(" + group + ") desc, 百分比 desc";
}

std::string CubeViewModel::DecompositionWhere(
    const std::string& Saved, const std::string& Group, const std::optional<std::string>& Value) const
{
    // The total row stands for all the groups of its frame, so it narrows nothing. An absent value
    // is not equal to "合计" and goes on to ValueTest.
    if (Value == "合计")
        return Saved;
    const std::string test = ValueTest(Group, Value, IsTextField(Group));
    if (tarvix::text::trimmed(Saved).empty())
        return " where " + test;
    return Saved + " and " + test;
}

std::string CubeViewModel::DetailSQL(const std::string& Where)
{
    std::string sql = "select " + FCube.GetDetailFields() + " from " + FCube.GetViewSQL() + Where;
    // The search resumes behind the inserted name, so a view name that itself holds "%viewname"
    // cannot loop forever. The 9 is the length of that placeholder.
    for (std::size_t at = sql.find("%viewname"); at != std::string::npos;
         at = sql.find("%viewname", at + FCube.ViewName.size()))
        sql.replace(at, 9, FCube.ViewName);
    return sql;
}

std::string CubeViewModel::CellDetailCondition(const std::string& CellCondition, const std::string& Measure)
{
    // The cell of the total row and total column has an empty condition, so the measure test then
    // stands alone without a leading "and".
    return CellCondition.empty() ? " " + Measure + "<>0 " : CellCondition + " and  " + Measure + "<>0 ";
}

std::string CubeViewModel::CellDetailSQL(const std::string& Condition)
{
    std::string sql
        = "select " + FCube.GetDetailFields() + " from " + FCube.GetViewSQL() + FCube.WhereClause(Condition);
    if (const std::string date = FCube.GetDateField(); !date.empty())
        sql += " Order by " + date;
    return sql;
}

std::string CubeViewModel::ConditionOfWhere(const std::string& Where)
{
    // Six characters cover "where " as well as the " where" that DecompositionWhere writes: "
    // where x=1" gives " x=1". A bare "where" has five and gives an empty condition.
    if (tarvix::text::sameText(tarvix::text::trimmed(std::string_view(Where).substr(0, 6)), "where"))
        return Where.size() > 6 ? Where.substr(6) : std::string();
    return {};
}

std::string CubeViewModel::LinkFieldSQL(const std::string& LinkField, const std::string& Condition)
{
    return "select " + LinkField + " from " + FCube.GetViewSQL() + FCube.WhereClause(Condition);
}

std::string CubeViewModel::LinkDetailField(const std::string& LinkField)
{
    // The min matters for the one-character name "_", where substr(2) would throw out_of_range.
    return LinkField.find('_') != std::string::npos ? LinkField.substr(std::min<std::size_t>(2, LinkField.size()))
                                                    : LinkField;
}

std::vector<TChartSeriesData> CubeViewModel::ChartData(
    const std::vector<std::string>& Titles, tarvix::dataset::ClientDataSet& Summary) const
{
    std::vector<TChartSeriesData> series;
    if (!Summary.active())
        return series;
    // Walking a copy leaves the current row of Summary where it is.
    tarvix::dataset::ClientDataSet rows;
    rows.copyDataFrom(Summary);
    const std::string dimension = FCube.GetMainDimensionName();
    const std::vector<std::string> parts = SplitAt(dimension, '.');
    const bool several = TDataCube::IsMultiDimension(dimension);
    for (const std::string& title : Titles) {
        TChartSeriesData data {title, {}};
        tarvix::dataset::Field* value = nullptr;
        // The first column whose name contains the title wins. A title without a column still gets
        // a series, with no points, so the result matches Titles one to one.
        for (std::size_t i = 0; i < rows.fieldCount() && !value; ++i)
            if (rows.field(i).fieldName().find(title) != std::string::npos)
                value = &rows.field(i);
        if (value) {
            for (rows.first(); !rows.eof(); rows.next()) {
                std::string label;
                if (several) {
                    for (const std::string& part : parts)
                        if (tarvix::dataset::Field* f = rows.findField(part))
                            label += (label.empty() ? "" : ".") + f->asString();
                } else if (tarvix::dataset::Field* f = rows.findField(dimension)) {
                    label = f->asString();
                    // Only a single dimension needs this test, because the summary of several
                    // dimensions is built without rollup and has no total row.
                    if (label == "合计")
                        continue;
                }
                data.Points.emplace_back(label, value->asFloat());
            }
        }
        series.push_back(std::move(data));
    }
    return series;
}
