#pragma once

// What the cube view window computes, without widgets: the titles of the summary's columns, the
// condition behind a summary cell, the statements of the percentage frames and of both
// drill-downs, the data of the charts, and the relation to another function.

#include "plugins/report/cube/datacube.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvix::dataset {
class ClientDataSet;
}

// A report's relation text "name=applink|targetkey=detailkey".
struct TReportRelation {
    std::string Name;
    std::string AppLink;
    std::string TargetKey; // the key field of the related function's records
    std::string DetailKey; // the detail column holding those keys

    static TReportRelation Parse(const std::string& Text);
    std::string ButtonCaption() const { return "进入" + Name; }
    // The link that opens the related function on the keys; empty without keys or link.
    std::string Link(const std::vector<std::string>& Keys, bool TextKeys) const;
};

struct TChartSeriesData {
    std::string Title;
    std::vector<std::pair<std::string, double>> Points; // label, value
};

class CubeViewModel {
public:
    explicit CubeViewModel(TDataCube& Cube)
        : FCube(Cube)
    { }

    // A summary column's name up to its last "#" (a value may hold "#"; the entry after it does
    // not) and its title.
    static std::string ColumnKey(const std::string& FieldName);
    static std::string ColumnTitle(const std::string& FieldName);
    // The chart item of a column: its key with every "C_" and "R_" removed, any letter case.
    static std::string MeasureItem(const std::string& FieldName);
    // A column of the main dimension (one of its parts), not a measure.
    bool IsDimensionColumn(const std::string& FieldName) const;
    // A field of the view holding texts.
    bool IsTextField(const std::string& FieldName) const;
    // The measure a summary column sums.
    std::string MeasureOf(const std::string& FieldName) const;

    // The current summary row's value of a column, as text; none where it is empty (NULL).
    using TRowValue = std::function<std::optional<std::string>(const std::string& Column)>;
    // The condition selecting the rows behind a cell; empty for a dimension column or a cell of
    // the total row and total column. An empty dimension value selects the rows without one.
    std::string CellCondition(const std::string& FieldName, const TRowValue& Row) const;

    // The statement of a decomposition frame over Group for the measure of the cell; Where is the
    // frame's saved where clause.
    std::string PercentageSQL(
        const std::string& Group, const std::string& Measure, double CellValue, const std::string& Where);
    // The where clause of a decomposition row whose first column reads Value (none: empty).
    std::string DecompositionWhere(
        const std::string& Saved, const std::string& Group, const std::optional<std::string>& Value) const;
    // The detail rows under a where clause.
    std::string DetailSQL(const std::string& Where);
    // The condition of a summary cell's drill-down, and its statement through the owner's clause.
    static std::string CellDetailCondition(const std::string& CellCondition, const std::string& Measure);
    std::string CellDetailSQL(const std::string& Condition);
    // The condition a where clause hands on: the text after a leading "where", else nothing.
    static std::string ConditionOfWhere(const std::string& Where);
    // The statement that tells a global record set the link field's values of the drill-down.
    std::string LinkFieldSQL(const std::string& LinkField, const std::string& Condition);
    // The detail column a link field is looked for in.
    static std::string LinkDetailField(const std::string& LinkField);

    // One series per ticked measure title, from the summary rows (all but "合计" for one
    // dimension; labels of several dimensions joined by ".").
    std::vector<TChartSeriesData> ChartData(
        const std::vector<std::string>& Titles, tarvix::dataset::ClientDataSet& Summary) const;

private:
    TDataCube& FCube;
};
