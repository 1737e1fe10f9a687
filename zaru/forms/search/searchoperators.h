#pragma once

// The one table of search operators by field type, shared by the quick-search bar and the search
// editor. The two differ in one place: "为空" and "不为空" on a text take no value in the bar
// and show the text box in the editor.

#include "platform/datatypes/fieldtype.h"
#include "zaru/core/zaru_global.h"
#include "zaru/forms/search/searchvalue.h"

#include <string>
#include <string_view>
#include <vector>

struct TSearchOperator {
    std::string Caption;
    TSearchValue Value;
};

enum class TSearchFieldGroup { Text, Number, Boolean, Date, None };

enum class TSearchOperatorUse { Bar, Editor };

// The operators offered for a field and the one chosen, as the bar and the editor keep them.
class ZARU_EXPORT TOperatorChoice {
public:
    const std::vector<TSearchOperator>& Operators() const { return FOperators; }
    int OperatorIndex() const { return FOperatorIndex; }
    // A new list, its first operator chosen.
    void SetOperators(std::vector<TSearchOperator> Operators);
    // -1 chooses none; an index outside the list changes nothing.
    void SelectOperator(int Index);
    // The chosen operator; none without one.
    const TSearchOperator* Chosen() const;
    // The value kind of the chosen operator: which value control shows.
    std::int32_t ValueKind() const;

private:
    std::vector<TSearchOperator> FOperators;
    int FOperatorIndex = -1;
};

class ZARU_EXPORT TSearchOperators {
public:
    TSearchOperators() = delete;

    static TSearchFieldGroup GroupOf(tarvix::FieldType Type);
    // The operators of a field; PickList gives the first four text operators the pick-list kind.
    // Types outside the four groups get none.
    static std::vector<TSearchOperator> ForField(tarvix::FieldType Type, bool PickList, TSearchOperatorUse Use);
    // Whether a field check of this type offers its values as a pick list.
    static bool IsPickListType(std::string_view CheckFieldType);
};
