/*
 * Keeps the state behind the search bar and turns it, with the entered values, into an SQL
 * condition. PrepareFields builds one flat item list from list fields, separator, detail fields
 * and the pinyin item; SelectItem maps an index back to a field and rebuilds the operators.
 * GetItemSQL then picks one of three forms by the item's position and caption. The value field and
 * check rows must be set before PrepareFields, which already uses them; the table and detail names
 * are read later, when a pick list or condition is built.
 */
#include "zaru/forms/search/quicksearchmodel.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/format.h"
#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "zaru/core/dataenvironment.h"

namespace {

bool blank(const std::string& text)
{
    return tarvix::text::trimmed(text).empty();
}

} // namespace

std::vector<TSearchField> TQuickSearchModel::FieldsOf(TDataSet* DataSet)
{
    std::vector<TSearchField> fields;
    if (!DataSet)
        return fields;
    const TDataEnvironment* dictionary = TDataEnvironment::GetInstance();
    for (std::size_t i = 0; i < DataSet->fieldCount(); ++i) {
        const tarvix::dataset::Field& field = DataSet->field(i);
        // The dictionary's caption doubles as a visibility mark, compared without regard to case;
        // such fields never reach the item list.
        std::string caption = dictionary->GetTitleCaption(field.fieldName());
        if (tarvix::text::sameText(caption, "NotVisible"))
            continue;
        fields.push_back(TSearchField {field.fieldName(), std::move(caption), field.dataType()});
    }
    return fields;
}

void TQuickSearchModel::PrepareFields(const std::vector<TSearchField>& ListFields,
    const std::vector<TSearchField>& DetailFields, const std::string& SearchKind)
{
    FListFields = ListFields;
    FDetailFields.clear();
    FItems.clear();
    FSeparator = -1;
    for (const TSearchField& field : ListFields)
        FItems.push_back(field.Caption);
    if (FVariant == TQuickSearchVariant::List && !DetailFields.empty()) {
        // Taken before the push, so it is the index of "-" itself: with three list fields it is 3,
        // and detail items start at 4.
        FSeparator = static_cast<int>(FItems.size());
        FItems.push_back(kDetailSeparator);
        for (const TSearchField& field : DetailFields) {
            // Detail conditions are built with LIKE, so only text fields qualify.
            if (TSearchOperators::GroupOf(field.Type) != TSearchFieldGroup::Text)
                continue;
            FDetailFields.push_back(field);
            FItems.push_back(field.Caption);
        }
    }
    if (FVariant == TQuickSearchVariant::Centre && !FValueField.empty())
        FItems.push_back(kPinyinItem);
    int selected = 0;
    // The first match wins, so a list field comes before a detail field of the same caption. The
    // separator is passed over even if SearchKind is "-".
    if (FVariant != TQuickSearchVariant::Centre && !SearchKind.empty())
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i] == SearchKind && static_cast<int>(i) != FSeparator) {
                selected = static_cast<int>(i);
                break;
            }
    // SelectItem would return at once on an empty list and leave the operators of the previous
    // fields, so they are reset here.
    if (FItems.empty()) {
        FItemIndex = -1;
        UpdateOpTypes({}, tarvix::FieldType::Blob);
        return;
    }
    SelectItem(selected);
}

bool TQuickSearchModel::AfterSeparator(int Index) const
{
    // Without the first test, a separator of -1 would put every item after it.
    return FSeparator >= 0 && Index > FSeparator;
}

const TSearchField* TQuickSearchModel::ListField(const std::string& Caption) const
{
    for (const TSearchField& field : FListFields)
        if (field.Caption == Caption)
            return &field;
    return nullptr;
}

const TSearchField* TQuickSearchModel::DetailField(const std::string& Caption) const
{
    for (const TSearchField& field : FDetailFields)
        if (field.Caption == Caption)
            return &field;
    return nullptr;
}

void TQuickSearchModel::SelectItem(int Index)
{
    // An index out of range, such as -1 from an empty combo box, leaves the selection as it was.
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        return;
    if (Index == FSeparator)
        Index = 0;
    FItemIndex = Index;
    const std::string& caption = FItems[static_cast<std::size_t>(Index)];
    const TSearchField* field = nullptr;
    // Position decides before caption, because a list field and a detail field may share one.
    if (AfterSeparator(Index)) {
        field = DetailField(caption);
    } else if (FVariant == TQuickSearchVariant::Centre && caption == kPinyinItem) {
        FSearchFieldName = FValueField;
        const TSearchField* value = nullptr;
        for (const TSearchField& f : FListFields)
            if (tarvix::text::sameText(f.Name, FValueField))
                value = &f;
        // The value field need not be among the visible list fields; it then counts as a string.
        UpdateOpTypes(FValueField, value ? value->Type : tarvix::FieldType::String);
        return;
    } else {
        field = ListField(caption);
    }
    FSearchFieldName = field ? field->Name : std::string();
    UpdateOpTypes(FSearchFieldName, field ? field->Type : tarvix::FieldType::Blob);
}

void TQuickSearchModel::SelectItemCaption(const std::string& Caption)
{
    // Only the index moves; FSearchFieldName keeps its value too, so SelectItem must follow before
    // operators or pick list are used for the new item.
    FItemIndex = FItems.empty() ? -1 : 0;
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == Caption) {
            FItemIndex = static_cast<int>(i);
            break;
        }
}

void TQuickSearchModel::UpdateOpTypes(const std::string& FieldName, tarvix::FieldType Type)
{
    // Without check rows Offered answers false, and the field gets its operators without the pick
    // list.
    SetOperators(
        TSearchOperators::ForField(Type, TPickList::Offered(FCheckRows, FieldName, Type), TSearchOperatorUse::Bar));
}

TPickList TQuickSearchModel::PickList() const
{
    if (ValueKind() != svkPickList)
        return {};
    // Passing null for list-edit leaves placeholders in the query untouched, matching the bar,
    // which stores no picks there.
    const bool keepsChoices = FVariant != TQuickSearchVariant::ListEdit;
    return TPickList::ForCheckedField(FCheckRows, FTableName, FSearchFieldName, keepsChoices ? &FComboValues : nullptr);
}

std::string TQuickSearchModel::GetFieldName(const std::string& Caption) const
{
    const TSearchField* field = ListField(Caption);
    return field ? field->Name : Caption;
}

std::string TQuickSearchModel::GetItemSQL(const TSearchInput& Input) const
{
    const std::int32_t kind = ValueKind();
    // Only the edit that belongs to the current kind is tested, so leftover text in a hidden edit
    // has no effect.
    if ((kind == svkText && blank(Input.Text)) || (kind == svkNumber && blank(Input.NumberText)))
        return {};
    if (FItemIndex < 0)
        return {};
    const std::string& caption = FItems[static_cast<std::size_t>(FItemIndex)];
    // This form ignores the chosen operator and always searches for the text anywhere in the
    // converted value.
    if (FVariant == TQuickSearchVariant::Centre && caption == kPinyinItem)
        return " dbo.strToPY(" + FValueField + ") LIKE " + tarvix::text::quoted("%" + Input.Text + "%");
    if (AfterSeparator(FItemIndex)) {
        const TSearchField* field = DetailField(caption);
        if (!field)
            return {};
        // In the template "%%" yields one percent sign. With key ID, link OrderID, table Items,
        // field Name and text ab, the result is "ID in (Select OrderID from Items where Name like
        // '%ab%')". The template supplies the quotes, so the text only gets its own quotes
        // doubled.
        return tarvix::text::formatText("%s in (Select %s from %s where %s like '%%%s%%')",
            {FKeyField, FDetailLinkField, FDetailTable, field->Name, tarvix::text::quotesDoubled(Input.Text)});
    }
    const TSearchOperator* op = Chosen();
    if (!op)
        return {};
    // The field name is looked up from the current item's caption instead of FSearchFieldName, so
    // it is right even after SelectItemCaption.
    return op->Value.GetSQLResult(GetFieldName(caption), TSearchValue::ValueText(kind, Input));
}
