#pragma once

// The report wizard without widgets: what each of its five pages offers, what leaving a page
// with "下一步" checks and writes into the cube, and the finish.

#include "plugins/report/cube/datacube.h"

#include <optional>
#include <string>
#include <vector>

class ReportStore;

// How the wizard was asked to start ("Action=Create", "Action=Edit&CubeName=name.rpt").
struct TWizardStart {
    enum class TAction { Create, Edit };
    TAction Action = TAction::Create;
    std::string CubeName; // as given, ".rpt" included
};

class WizardModel {
public:
    static constexpr int kPageCount = 5;
    static constexpr const char* kOn = "√";
    static constexpr const char* kOff = "ｘ";

    // Names and the action are read without regard to letter case; none for another action.
    static std::optional<TWizardStart> ParseParams(const std::string& Params);

    explicit WizardModel(CubeSource* Source)
        : FCube(Source)
    { }
    TDataCube& Cube() { return FCube; }
    const TDataCube& Cube() const { return FCube; }

    // ---- editing a stored report
    bool Editing = false;
    std::string CubeName; // without ".rpt"
    std::string SavedRelation; // the relation entry as the relation list offers it
    std::string SavedKeyField;
    // The stored description "name=link|target=detail" taken apart for the two combos.
    void TakeDescription(const std::string& Description);

    // ---- page 0: the view
    static std::string CheckView(const std::string& ViewName);
    void CommitView(const std::string& ViewName);

    // ---- page 1: the fields
    struct TFieldRow {
        std::string FieldName;
        std::string Caption;
        std::string LinkedRS;
        std::string ShowInStatistics; // kOn or kOff
        std::string ShowInDetail;
        std::string AppLink;
    };
    std::vector<TFieldRow> FieldRows() const;
    void CommitFieldRows(const std::vector<TFieldRow>& Rows);
    static std::string Toggled(const std::string& Flag) { return Flag == kOn ? kOff : kOn; }

    // ---- page 2: filters, controls, decompositions; page 3's main dimension
    struct TOffer {
        std::string Text;
        bool Ticked = false;
        friend bool operator==(const TOffer&, const TOffer&) = default;
    };
    std::vector<TOffer> FilterOffers() const;
    std::vector<TOffer> ControlOffers() const;
    std::vector<TOffer> GroupOffers() const;
    std::vector<TOffer> MainDimensionOffers() const;
    void CommitStyle(const std::vector<std::string>& Filters, const std::vector<std::string>& Controls,
        const std::vector<std::string>& Groups);

    // ---- page 3: main dimension and cross columns
    static std::string BuildMainDimension(const std::vector<std::string>& Ticked);
    // Takes the cross columns, and the main dimension unless it is refused; answers the refusal.
    std::string CommitTable(const std::vector<std::string>& TickedMain, const std::vector<std::string>& CrossEntries);
    std::vector<std::string> MeasureOffers() const;
    struct TDimensionOffer {
        std::string Name;
        bool IsDate = false;
    };
    std::vector<TDimensionOffer> DimensionOffers() const;
    static std::string CrossEntry(
        const std::string& Measure, const std::string& Dimension, bool IsDate, const std::string& Period);
    // A measure takes one cross column: the summary uses only its first.
    static std::string CheckCrossEntry(const std::vector<std::string>& Entries, const std::string& Measure);

    // ---- page 4: save
    // "name=link|target" of the relation list + "=" + the key field; empty unless both are chosen.
    static std::string RelationText(const std::string& Relation, const std::string& KeyField);
    // A new report is saved under Name, raising EReportNameError for a name the store refuses
    // (the text is the message); an edit saves the report it opened, whatever Name says.
    void Save(ReportStore& Store, const std::string& Name, const std::string& UserName, const std::string& Relation);

private:
    TDataCube FCube;
};
