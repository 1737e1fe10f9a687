/*
 * Turns a field's data type into the search conditions offered for it and keeps track of the
 * chosen one. ForField finds the group of the type and returns entries of caption, SQL template
 * and value kind. TOperatorChoice holds such a list with an index, and its ValueKind tells which
 * value control is wanted.
 */
#include "zaru/forms/search/searchoperators.h"

#include "zaru/controls/dbgrid/filteritem.h"

using tarvix::FieldType;

void TOperatorChoice::SetOperators(std::vector<TSearchOperator> Operators)
{
    FOperators = std::move(Operators);
    // Keeps the index either -1 or inside the list; Chosen indexes without a further check and
    // depends on this.
    FOperatorIndex = FOperators.empty() ? -1 : 0;
}

void TOperatorChoice::SelectOperator(int Index)
{
    // With four operators, -1 to 3 are accepted. The size is cast to int because -1 compared with
    // an unsigned size would turn into a huge number.
    if (Index >= -1 && Index < static_cast<int>(FOperators.size()))
        FOperatorIndex = Index;
}

// The pointer leads into the list held here, so it must not be kept across SetOperators.
const TSearchOperator* TOperatorChoice::Chosen() const
{
    return FOperatorIndex < 0 ? nullptr : &FOperators[static_cast<std::size_t>(FOperatorIndex)];
}

std::int32_t TOperatorChoice::ValueKind() const
{
    const TSearchOperator* chosen = Chosen();
    return chosen ? chosen->Value.ValueKind() : svkNone;
}

// The groups are the grid's filter kinds: a field searches as it filters.
TSearchFieldGroup TSearchOperators::GroupOf(FieldType Type)
{
    const std::optional<TFilterType> kind = FilterTypeOfField(Type);
    if (!kind)
        return TSearchFieldGroup::None;
    switch (*kind) {
    case TFilterType::ftFilterText:
        return TSearchFieldGroup::Text;
    case TFilterType::ftFilterNumber:
        return TSearchFieldGroup::Number;
    case TFilterType::ftFilterBoolean:
        return TSearchFieldGroup::Boolean;
    case TFilterType::ftFilterDate:
        return TSearchFieldGroup::Date;
    }
    return TSearchFieldGroup::None;
}

std::vector<TSearchOperator> TSearchOperators::ForField(FieldType Type, bool PickList, TSearchOperatorUse Use)
{
    switch (GroupOf(Type)) {
    case TSearchFieldGroup::Text: {
        const std::int32_t valued = PickList ? svkPickList : svkText;
        const std::int32_t empty = Use == TSearchOperatorUse::Bar ? svkNone : svkText;
        // Text templates bring their own quotes, so their values arrive with inner quotes doubled
        // but no outer ones. The date templates further down have none, as date values come
        // already quoted.
        return {{"模糊查询", {"[FieldName] like '%[Value]%'", valued}},
            {"不包含", {"[FieldName] not like '%[Value]%'", valued}}, {"完全等于", {"[FieldName]= '[Value]'", valued}},
            {"不等于", {"[FieldName]<> '[Value]'", valued}}, {"为空", {"[FieldName]= ''", empty}},
            {"不为空", {"[FieldName]<> ''", empty}}};
    }
    case TSearchFieldGroup::Number:
        return {{"等于", {"[FieldName]= [Value]", svkNumber}}, {"大于", {"[FieldName]> [Value]", svkNumber}},
            {"小于", {"[FieldName]< [Value]", svkNumber}}, {"大于等于", {"[FieldName]>= [Value]", svkNumber}},
            {"小于等于", {"[FieldName]<= [Value]", svkNumber}}, {"不等于", {"[FieldName]<> [Value]", svkNumber}}};
    case TSearchFieldGroup::Boolean:
        return {{"是", {"[FieldName]=1", svkNone}}, {"否", {"[FieldName]=0", svkNone}}};
    case TSearchFieldGroup::Date:
        return {{"时间段", {"[FieldName] between [Value]", svkDateRange}},
            {"等于", {"DateDiff(d,[FieldName],[Value] )=0", svkDate}},
            {"最近N天", {"DateDiff(d,[FieldName],GetDate())<= [Value]", svkNumber}},
            {"为空", {"[FieldName] IS NULL ", svkNone}}};
    case TSearchFieldGroup::None:
        break;
    }
    return {};
}

bool TSearchOperators::IsPickListType(std::string_view CheckFieldType)
{
    // Compares exactly; any other type name answers false.
    return CheckFieldType == "字典" || CheckFieldType == "枚举" || CheckFieldType == "枚举字典"
        || CheckFieldType == "用户";
}
