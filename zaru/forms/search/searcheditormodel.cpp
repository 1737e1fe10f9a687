#include "zaru/forms/search/searcheditormodel.h"

#include "platform/text/trim.h"

#include <algorithm>

void TSearchEditorModel::ChooseField(const std::string& Caption)
{
    FCaption = Caption;
    const TSearchField* chosen = nullptr;
    for (const TSearchField& field : FFields)
        if (field.Caption == Caption) {
            chosen = &field;
            break;
        }
    FCurrentField = chosen ? chosen->Name : std::string();
    const tarvix::FieldType type = chosen ? chosen->Type : tarvix::FieldType::Blob;
    SetOperators(TSearchOperators::ForField(
        type, TPickList::Offered(FCheckRows, FCurrentField, type), TSearchOperatorUse::Editor));
}

TPickList TSearchEditorModel::PickList() const
{
    if (ValueKind() != svkPickList)
        return {};
    return TPickList::ForCheckedField(FCheckRows, FTableName, FCurrentField, &FComboValues);
}

std::string TSearchEditorModel::GetFieldName(const std::string& Caption) const
{
    for (const TSearchField& field : FFields)
        if (field.Caption == Caption)
            return field.Name;
    return Caption;
}

std::string TSearchEditorModel::GetSearchValue(const TSearchInput& Input) const
{
    return TSearchValue::ValueText(ValueKind(), Input);
}

std::string TSearchEditorModel::GetItemSQL(const TSearchInput& Input) const
{
    const TSearchOperator* op = Chosen();
    return op ? op->Value.GetSQLResult(GetFieldName(FCaption), GetSearchValue(Input)) : std::string();
}

std::string TSearchEditorModel::AddCondition(const TSearchInput& Input, bool JoinAnd, const std::string& SQLText)
{
    if (FCaption.empty() || !Chosen())
        return {};
    const std::string value = GetSearchValue(Input);
    const std::string sql = GetItemSQL(Input);
    const std::string& opName = Chosen()->Caption;
    FConditions.push_back(TBookmarkCondition {sql, FCaption, FCaption + " " + opName + " " + value});
    const std::string joiner = tarvix::text::trimmed(SQLText).empty() ? "" : JoinAnd ? " And " : " OR ";
    return joiner + sql;
}

void TSearchEditorModel::RemoveConditions(std::vector<int> Indexes)
{
    std::sort(Indexes.begin(), Indexes.end());
    for (auto it = Indexes.rbegin(); it != Indexes.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(FConditions.size()))
            FConditions.erase(FConditions.begin() + *it);
}

bool TSearchEditorModel::SQLTextAccepted(const std::string& SQLText)
{
    return !tarvix::text::trimmed(SQLText).empty();
}

std::string TSearchEditorModel::OneLine(const std::string& SQLText)
{
    std::string text;
    for (std::size_t i = 0; i < SQLText.size(); ++i) {
        if (SQLText[i] == '\r' && i + 1 < SQLText.size() && SQLText[i + 1] == '\n')
            ++i;
        text += SQLText[i] == '\r' || SQLText[i] == '\n' ? ' ' : SQLText[i];
    }
    return text;
}
