/*
 * Holds the wizard's choices in one cube that the pages fill and read in turn. CommitView loads
 * the fields, which the offer methods then filter by type; the other commit methods write the
 * choices back, and Save hands the cube to the store. Methods that check a choice answer with a
 * message, empty when it is accepted, so a page can show the text as it stands.
 */
#include "plugins/report/cube/wizardmodel.h"

#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "plugins/report/cube/reportstore.h"

#include <algorithm>

using tarvix::text::sameText;

namespace {

bool Offered(const TDataCubeField& Field)
{
    // Columns with 编号 in their name are kept out of the offers whatever their type, so an integer
    // 客户编号 is not offered as a measure.
    return Field.FieldName.find("编号") == std::string::npos;
}

bool Contains(const std::vector<std::string>& List, const std::string& Name)
{
    return std::any_of(List.begin(), List.end(), [&](const std::string& s) { return sameText(s, Name); });
}

} // namespace

std::optional<TWizardStart> WizardModel::ParseParams(const std::string& Params)
{
    std::string action;
    TWizardStart start;
    for (const std::string& pair : SplitAt(Params, '&')) {
        const std::size_t eq = pair.find('=');
        // Without a '=' find gives npos, so the whole pair is the name and the value is empty.
        // Names are trimmed but values are not; when a name comes twice, the last one counts.
        const std::string name(tarvix::text::trimmed(pair.substr(0, eq)));
        const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        if (sameText(name, "Action"))
            action = value;
        if (sameText(name, "CubeName"))
            start.CubeName = value;
    }
    if (sameText(action, "Create")) {
        start.Action = TWizardStart::TAction::Create;
        return start;
    }
    if (sameText(action, "Edit")) {
        start.Action = TWizardStart::TAction::Edit;
        return start;
    }
    // An absent or unknown action gives nothing, even when a cube name was read.
    return std::nullopt;
}

void WizardModel::TakeDescription(const std::string& Description)
{
    // An empty description leaves the saved relation as it was.
    if (Description.empty())
        return;
    const std::size_t bar = Description.find('|');
    const std::string second = bar == std::string::npos ? std::string() : Description.substr(bar + 1);
    // The '=' is looked for after the bar, because the part before it has one too.
    // 客户=CustomerCentre|iCustomerNo=客户编号 splits into 客户=CustomerCentre|iCustomerNo and 客户编号;
    // without a bar the whole text is the relation and the key is empty.
    const std::size_t eq = second.find('=');
    SavedRelation = Description.substr(0, bar == std::string::npos ? bar : bar + 1) + second.substr(0, eq);
    SavedKeyField = eq == std::string::npos ? std::string() : second.substr(eq + 1);
}

std::string WizardModel::CheckView(const std::string& ViewName)
{
    return ViewName.empty() ? "没有选定视图" : std::string();
}

void WizardModel::CommitView(const std::string& ViewName)
{
    if (!FCube.Source)
        throw std::logic_error("报表没有数据库连接");
    // The columns are read before the cube is touched, so a failing read leaves the earlier view
    // in place.
    const std::vector<TViewColumn> columns = FCube.Source->ViewColumns(ViewName);
    FCube.ViewName = ViewName;
    FCube.ViewSQL.clear();
    FCube.HeaderFlag = 0;
    FCube.SyncFields(columns);
}

std::vector<WizardModel::TFieldRow> WizardModel::FieldRows() const
{
    std::vector<TFieldRow> rows;
    for (const TDataCubeField& f : FCube.Fields)
        rows.push_back({f.FieldName, f.Caption, f.LinkedRS, f.ShowInStatistics ? kOn : kOff,
            f.ShowInDetail ? kOn : kOff, f.AppLink});
    return rows;
}

void WizardModel::CommitFieldRows(const std::vector<TFieldRow>& Rows)
{
    // Rows are matched by field name, not position; a row whose field is not in the cube is
    // skipped.
    for (const TFieldRow& row : Rows) {
        TDataCubeField* f = FCube.FindField(row.FieldName);
        if (!f)
            continue;
        f->Caption = row.Caption;
        f->LinkedRS = row.LinkedRS;
        f->AppLink = row.AppLink;
        f->ShowInStatistics = row.ShowInStatistics == kOn;
        f->ShowInDetail = row.ShowInDetail == kOn;
    }
}

std::vector<WizardModel::TOffer> WizardModel::FilterOffers() const
{
    std::vector<TOffer> offers;
    for (const TDataCubeField& f : FCube.Fields)
        if (Offered(f) && f.IsText())
            offers.push_back({f.FieldName, Contains(FCube.FilterFields, f.FieldName)});
    return offers;
}

std::vector<WizardModel::TOffer> WizardModel::ControlOffers() const
{
    std::vector<TOffer> offers;
    for (const TDataCubeField& f : FCube.Fields)
        if (Offered(f) && (f.IsText() || f.IsDate()))
            offers.push_back({f.FieldName, Contains(FCube.ControlFields, f.FieldName)});
    return offers;
}

std::vector<WizardModel::TOffer> WizardModel::GroupOffers() const
{
    std::vector<TOffer> offers;
    for (const TDataCubeField& f : FCube.Fields)
        if (Offered(f) && f.IsText())
            offers.push_back({f.FieldName, Contains(FCube.GroupFields, f.FieldName)});
    return offers;
}

std::vector<WizardModel::TOffer> WizardModel::MainDimensionOffers() const
{
    // An item is ticked when it is one of the main dimension's parts (a date item with its period).
    const std::vector<std::string> parts = SplitAt(FCube.MainDimension, '.');
    std::vector<TOffer> offers;
    // Text fields come before date items, so a choice made in this order ends with its date item
    // and keeps the bracket that CommitTable looks for.
    for (const TDataCubeField& f : FCube.Fields)
        if (Offered(f) && f.IsText())
            offers.push_back({f.FieldName, Contains(parts, f.FieldName)});
    for (const TDataCubeField& f : FCube.Fields) {
        if (!Offered(f) || !f.IsDate())
            continue;
        for (const char* period : {"(按年)", "(按月)", "(按日)", "(按季)", "(按周)", "(按年月)"}) {
            const std::string item = f.FieldName + period;
            offers.push_back({item, Contains(parts, item)});
        }
    }
    return offers;
}

void WizardModel::CommitStyle(const std::vector<std::string>& Filters, const std::vector<std::string>& Controls,
    const std::vector<std::string>& Groups)
{
    FCube.FilterFields = Filters;
    FCube.ControlFields = Controls;
    FCube.GroupFields = Groups;
}

std::string WizardModel::BuildMainDimension(const std::vector<std::string>& Ticked)
{
    std::string dimension;
    // Adding an item cuts the text so far at its first bracket, so a period survives on the last
    // item: 业务员, 城市 and 跟进日期(按月) give 业务员.城市.跟进日期(按月).
    for (const std::string& item : Ticked)
        dimension = dimension.empty() ? item : dimension.substr(0, dimension.find('(')) + "." + item;
    return dimension;
}

std::string WizardModel::CommitTable(
    const std::vector<std::string>& TickedMain, const std::vector<std::string>& CrossEntries)
{
    FCube.CrossColumns = CrossEntries;
    const std::string dimension = BuildMainDimension(TickedMain);
    // A point means several parts and a bracket a period, so a lone 跟进日期(按月) passes and
    // 城市.跟进日期(按月) does not. On refusal the new cross columns are already stored, but the main
    // dimension is cleared, so no earlier choice lingers.
    if (dimension.empty() || (dimension.find('.') != std::string::npos && dimension.find('(') != std::string::npos)) {
        FCube.MainDimension.clear();
        return "主维不能为空，也不能为日期与其他字段的组合字段";
    }
    FCube.MainDimension = dimension;
    return {};
}

std::vector<std::string> WizardModel::MeasureOffers() const
{
    std::vector<std::string> offers;
    for (const TDataCubeField& f : FCube.Fields)
        if (Offered(f) && f.IsNumeric())
            offers.push_back(f.FieldName);
    return offers;
}

std::vector<WizardModel::TDimensionOffer> WizardModel::DimensionOffers() const
{
    std::vector<TDimensionOffer> offers;
    for (const TDataCubeField& f : FCube.Fields)
        if (Offered(f) && f.IsText())
            offers.push_back({f.FieldName, false});
    // A second pass puts the dates after the texts; true marks a date, for which CrossEntry adds a
    // period.
    for (const TDataCubeField& f : FCube.Fields)
        if (Offered(f) && f.IsDate())
            offers.push_back({f.FieldName, true});
    return offers;
}

std::string WizardModel::CrossEntry(
    const std::string& Measure, const std::string& Dimension, bool IsDate, const std::string& Period)
{
    return IsDate ? Measure + "." + Dimension + "(" + Period + ")" : Measure + "." + Dimension;
}

std::string WizardModel::CheckCrossEntry(const std::vector<std::string>& Entries, const std::string& Measure)
{
    // The entry is parsed so that the measure name is compared whole: 总次数.城市 does not clash with
    // 次数.
    for (const std::string& entry : Entries)
        if (sameText(TDataCube::ParseCrossColumn(entry).Measure, Measure))
            return "度量值“" + Measure + "”已有交叉列，一个度量值只能有一个交叉列";
    return {};
}

std::string WizardModel::RelationText(const std::string& Relation, const std::string& KeyField)
{
    return Relation.empty() || KeyField.empty() ? std::string() : Relation + "=" + KeyField;
}

void WizardModel::Save(
    ReportStore& Store, const std::string& Name, const std::string& UserName, const std::string& Relation)
{
    // When editing, the report keeps its own name and Name is ignored; the negated flag tells the
    // store whether the name must be new.
    Store.Save(FCube, Editing ? CubeName : Name, !Editing, UserName, Relation);
}
