#pragma once

// A report: one database view whose columns play roles (measures, dimensions, filters,
// controls, decompositions, detail columns), and the one statement that sums it up: a row per
// value of the main dimension with a rollup total "合计", a sum per measure, and for a measure
// with a cross column one sum per distinct value of another field or period.

#include "plugins/report/cube/cubesource.h"
#include "plugins/report/cube/datacubefield.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An entry of the cross columns taken apart: measure "." field, or measure "." field "(" period ")".
struct TCrossColumn {
    std::string Measure;
    std::string Field; // empty: the entry names no cross field
    std::string Period; // empty: no period

    friend bool operator==(const TCrossColumn&, const TCrossColumn&) = default;
};

class TDataCube {
public:
    using TAddFieldEvent = std::function<void(const std::string& FieldName, const std::string& Caption)>;
    using TAddControlEvent = std::function<void(const std::string& FieldName, bool IsDate, const std::string& Caption)>;
    // The where clause the owner window's selections make, with an extra condition.
    using TWhereClauseFunc = std::function<std::string(const std::string& Extra)>;

    // The source the cube's statements go to; none in tests of the pure parts.
    explicit TDataCube(CubeSource* Source = nullptr)
        : Source(Source)
    { }

    // ---- the definition
    // In the view's column order; names are found without regard to letter case.
    std::vector<TDataCubeField> Fields;
    std::string ViewName;
    // " (" + the view's select text + ") v ", resolved on first use and kept; stored as well.
    std::string ViewSQL;
    std::uint8_t HeaderFlag = 0;
    std::string MainDimension;
    std::vector<std::string> Measures; // derived: the numeric fields but the customer number
    std::vector<std::string> CrossColumns;
    std::vector<std::string> LinkFields; // derived: at most the customer-number column
    std::vector<std::string> GroupFields;
    std::vector<std::string> ControlFields;
    std::vector<std::string> FilterFields;

    // ---- what the cube is given
    CubeSource* Source;
    TCaptionLookup Captions;
    // The owner window; empty in the wizard, which has none.
    TWhereClauseFunc OwnerWhereClause;
    TAddFieldEvent OnAddFilter;
    TAddFieldEvent OnAddGroup;
    TAddControlEvent OnAddControl;
    std::function<void()> OnRefresh;

    const TDataCubeField* FindField(std::string_view Name) const;
    TDataCubeField* FindField(std::string_view Name);

    // The fields become the view's columns in their order: a known column keeps its settings with
    // the column's type, a new one is made from the column, a vanished one goes; a main dimension
    // or a cross column naming a vanished field goes with it.
    void SyncFields(const std::vector<TViewColumn>& Columns);
    // Measures := the numeric fields in order; the customer-number column becomes the link field
    // instead.
    void DeriveMeasures();

    // ---- the definition as a stream (the stored form); see cubestream.h
    void SaveToStream(TStream& Stream) const;
    // Reads a whole definition first: a damaged stream raises ECubeStreamError and a view that
    // cannot be read raises its error, the cube and the stream position staying as they were.
    // Then it takes the definition over, firing the events for the lists' fields and OnRefresh.
    void LoadFromStream(TStream& Stream);

    // ---- statements
    std::string BuildSummarySQL();
    std::string GetViewSQL();
    std::vector<std::string> GetCrossValues(const std::string& CrossField, const std::string& Period);
    // The owner's where clause for the extra condition; empty without an owner.
    std::string WhereClause(const std::string& Extra = {}) const;

    // ---- questions about the definition
    std::string GetMainDimensionName() const;
    std::string GetPeriod() const;
    bool IsTextDimension(std::string_view Name) const;
    bool IsDateDimension(std::string_view Name) const;
    static bool IsMultiDimension(std::string_view Name) { return Name.find('.') != std::string_view::npos; }
    bool IsStatistic(std::string_view Name) const;
    // The detail columns joined by ",".
    std::string GetDetailFields() const;
    // The first field whose name ends with "日期"; empty when none.
    std::string GetDateField() const;
    // The first cross column of the measure (its entry begins with measure + "."); empty when none.
    std::string CrossColumnOf(std::string_view Measure) const;

    static TCrossColumn ParseCrossColumn(std::string_view Entry);
    // The title of a field or column name: "X_" prefixes go, parts after "." each, after ":" kept.
    static std::string DisplayName(std::string_view Name);
};

// What a column is rolled up by: for a text column the empty text counts as no value, so all the
// rows without one make one group, as the client's data sets read both as empty.
std::string RollupGroup(const std::string& Column, bool Text);
// The label of a rolled-up group: "合计" on the total row, the group's value on every other row,
// so the empty group (NULL) stays a row of its own and never reads "合计".
std::string RollupLabel(const std::string& Group);
// A value put into a bracketed name: every "]" doubled.
std::string BracketedText(std::string_view Text);
// The parts of a text between the delimiters ("a.b" at '.': "a", "b"; "" gives one empty part).
std::vector<std::string> SplitAt(std::string_view Text, char Delimiter);
