#pragma once

// The logic of the search editor: the fields of the list's dataset, the operators of the chosen
// field, the value of the operator's kind, and the conditions added so far with the SQL text
// they make. The user may edit the SQL text; deleting a condition takes it out of the text too,
// so the statement never applies a condition the list no longer shows.

#include "platform/text/stringlist.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/search/bookmarkstream.h"
#include "zaru/forms/search/picklist.h"
#include "zaru/forms/search/quicksearchmodel.h"
#include "zaru/forms/search/searchoperators.h"

#include <optional>
#include <string>
#include <vector>

class ZARU_EXPORT TSearchEditorModel : public TOperatorChoice {
public:
    void SetTableName(const std::string& TableName) { FTableName = TableName; }
    const std::string& TableName() const { return FTableName; }
    void SetFields(std::vector<TSearchField> Fields) { FFields = std::move(Fields); }
    const std::vector<TSearchField>& Fields() const { return FFields; }
    // The field checks of the table (borrowed, may be none).
    void SetCheckRows(TDataSet* CheckRows) { FCheckRows = CheckRows; }

    // A field picked by caption: the first field with it becomes the current field and its
    // operators are listed, the first selected.
    void ChooseField(const std::string& Caption);
    const std::string& FieldCaption() const { return FCaption; }
    const std::string& CurrentField() const { return FCurrentField; }
    // The operator's pick list, depending on the values picked before in this dialog.
    TPickList PickList() const;
    void SetComboValue(const std::string& Name, const std::string& Value) { FComboValues.setValue(Name, Value); }
    std::string GetComboValue(const std::string& Name) const { return FComboValues.value(Name); }

    // The first field of a caption, or the caption itself.
    std::string GetFieldName(const std::string& Caption) const;
    // The value text; raises ESearchValueError for a number that is none.
    std::string GetSearchValue(const TSearchInput& Input) const;
    std::string GetItemSQL(const TSearchInput& Input) const;

    // Adds the condition of the current field, operator and value; answers the line to append to
    // the SQL text: the joiner (" And " or " OR ", none while the text is blank) and the
    // condition. Nothing is added without a field and an operator (empty answer).
    std::string AddCondition(const TSearchInput& Input, bool JoinAnd, const std::string& SQLText);
    // Removes the conditions at the given positions.
    void RemoveConditions(std::vector<int> Indexes);
    // The SQL text without one condition and the joiner that tied it to its neighbour (the one
    // before it, or after it when it comes first); nothing when the text does not hold the
    // condition as written, which only a hand edit can cause.
    static std::optional<std::string> WithoutCondition(const std::string& SQLText, const std::string& ConditionSQL);
    const std::vector<TBookmarkCondition>& Conditions() const { return FConditions; }
    void SetConditions(std::vector<TBookmarkCondition> Conditions) { FConditions = std::move(Conditions); }

    // A blank SQL text cannot be confirmed: "条件不能为空，请添加！".
    static bool SQLTextAccepted(const std::string& SQLText);
    // The SQL text as it is handed back: line breaks as blanks.
    static std::string OneLine(const std::string& SQLText);

private:
    std::string FTableName;
    std::vector<TSearchField> FFields;
    TDataSet* FCheckRows = nullptr;
    std::string FCaption;
    std::string FCurrentField;
    TStringList FComboValues;
    std::vector<TBookmarkCondition> FConditions;
};
