#pragma once

// The logic of the one-line search bar of the list windows: which fields it offers, which
// operators a field gets, which value control an operator shows and the condition the three make.
// The list window adds the text fields of its detail table after a "-" item; the centre adds
// "拼音查询" over its value field; the list-edit window keeps no picked values.

#include "platform/datatypes/fieldtype.h"
#include "platform/text/stringlist.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/search/picklist.h"
#include "zaru/forms/search/searchoperators.h"

#include <string>
#include <vector>

enum class TQuickSearchVariant { List, ListEdit, Centre };

struct TSearchField {
    std::string Name;
    std::string Caption;
    tarvix::FieldType Type = tarvix::FieldType::String;
};

class ZARU_EXPORT TQuickSearchModel : public TOperatorChoice {
public:
    static constexpr const char* kDetailSeparator = "-";
    static constexpr const char* kPinyinItem = "拼音查询";

    explicit TQuickSearchModel(TQuickSearchVariant Variant = TQuickSearchVariant::List)
        : FVariant(Variant)
    { }

    TQuickSearchVariant Variant() const { return FVariant; }
    // What the conditions refer to. The detail facts serve the list window's detail search, the
    // value field the centre's pinyin search.
    void SetTable(const std::string& TableName, const std::string& KeyField)
    {
        FTableName = TableName;
        FKeyField = KeyField;
    }
    void SetDetail(const std::string& DetailTable, const std::string& DetailLinkField)
    {
        FDetailTable = DetailTable;
        FDetailLinkField = DetailLinkField;
    }
    void SetValueField(const std::string& ValueField) { FValueField = ValueField; }
    // The window's field checks (borrowed, may be none).
    void SetCheckRows(TDataSet* CheckRows) { FCheckRows = CheckRows; }

    // The fields of the list dataset, without those the dictionary hides ("NotVisible"); the
    // fields of the detail dataset, of which the text ones are offered after "-". The item whose
    // caption is SearchKind is selected (list and list-edit), else the first.
    static std::vector<TSearchField> FieldsOf(TDataSet* DataSet);
    void PrepareFields(const std::vector<TSearchField>& ListFields, const std::vector<TSearchField>& DetailFields,
        const std::string& SearchKind);
    bool Prepared() const { return !FItems.empty(); }
    const std::vector<std::string>& Items() const { return FItems; }
    int ItemIndex() const { return FItemIndex; }
    // The field change of the bar: "-" selects the first item.
    void SelectItem(int Index);
    // By caption; the first item when none matches. The operators are not rebuilt.
    void SelectItemCaption(const std::string& Caption);

    const std::string& SearchFieldName() const { return FSearchFieldName; }
    void UpdateOpTypes(const std::string& FieldName, tarvix::FieldType Type);
    // The source of the pick list the selected operator shows; None unless its kind is 16.
    TPickList PickList() const;
    // Letters typed into the number edit are dropped (list and list-edit windows).
    bool DropsLettersInNumber() const { return FVariant != TQuickSearchVariant::Centre; }

    // The list field of a caption; the caption itself when none has it.
    std::string GetFieldName(const std::string& Caption) const;
    // The condition of the bar; empty when the visible text or number edit holds only blanks.
    // A number that does not read as one raises ESearchValueError.
    std::string GetItemSQL(const TSearchInput& Input) const;

    // The value last picked per field name.
    std::string GetComboValue(const std::string& Name) const { return FComboValues.value(Name); }
    void SetComboValue(const std::string& Name, const std::string& Value) { FComboValues.setValue(Name, Value); }
    const TStringList& ComboValues() const { return FComboValues; }

private:
    bool AfterSeparator(int Index) const;
    const TSearchField* ListField(const std::string& Caption) const;
    const TSearchField* DetailField(const std::string& Caption) const;

    TQuickSearchVariant FVariant;
    std::string FTableName, FKeyField, FDetailTable, FDetailLinkField, FValueField;
    TDataSet* FCheckRows = nullptr;
    std::vector<TSearchField> FListFields;
    std::vector<TSearchField> FDetailFields;
    std::vector<std::string> FItems;
    int FItemIndex = -1;
    int FSeparator = -1;
    std::string FSearchFieldName;
    TStringList FComboValues;
};
