#pragma once

// Where the values of a pick-list search come from: the field's check row says it (users, fixed
// choices, or a dictionary query cached per table and field). A dictionary query may depend on
// the value last picked for another field, written "[%name%]" in it; its cache key then carries
// that value, so each parent value has its own list.

#include "platform/datatypes/fieldtype.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <string>
#include <vector>

// The columns of a Sys_CheckInput row the searches read.
struct TCheckRow {
    std::string CheckField; // vCheckField
    std::string FieldType; // vFieldType
    std::string MatchDictionary; // vMatchDictionary
    std::string FieldChoices; // vFieldChoices
};

class ZARU_EXPORT TPickList {
public:
    enum class TSource { None, Users, Choices, Dictionary };

    TSource Source = TSource::None;
    std::vector<std::string> Choices; // the fixed choices
    // The dictionary query and the two parts of its cache key (TClientUtils::SetItemsBySQL).
    std::string Part1, Part2, SQL;
    bool OneRow = false;

    // The first check row (in dataset order) of the field, compared with exact case.
    static bool FindCheckRow(TDataSet* CheckRows, const std::string& FieldName, TCheckRow& Row);
    // Whether a field searches by a pick list: a text field whose check is a dictionary, choices
    // or users.
    static bool Offered(TDataSet* CheckRows, const std::string& FieldName, tarvix::FieldType Type);
    // The pick list of the field's check row; none without one.
    static TPickList ForCheckedField(
        TDataSet* CheckRows, const std::string& TableName, const std::string& FieldName, const TStringList* Remembered);
    // Remembered: the value last picked per field name, name=value lines; none when the caller
    // keeps no choices (the parameter is then left in the query as written).
    static TPickList ForField(const TCheckRow& Row, const std::string& TableName, const std::string& FieldName,
        const TStringList* Remembered);
    // The list's items, read from the cached datasets.
    void Fill(TStringList& Items) const;
};
