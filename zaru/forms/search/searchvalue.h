#pragma once

// One search operator: a condition template with the placeholders "[FieldName]" and "[Value]",
// and the kind of value it takes. The quick-search bar, the search editor and the report views
// compose their conditions with it.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// Value kinds: which control supplies the value and how it is written into the condition.
enum TSearchValueKind : std::int32_t {
    svkNone = 0, // no value
    svkText = 1, // free text, quotes doubled
    svkNumber = 2, // a number, written back in its shortest form
    svkDate = 4, // one date, quoted "yyyy-mm-dd"
    svkDateRange = 8, // start date and end date-time, both quoted, joined by " and "
    svkPickList = 16, // text chosen from a list, quotes doubled
};

// A value that cannot go into a condition; the message is for the user.
class ZARU_EXPORT ESearchValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the value controls hold when a condition is composed.
struct TSearchInput {
    std::string Text; // the text edit
    std::string NumberText; // the number edit
    std::string ComboText; // the pick list
    TDateTime Start; // the start date
    TDateTime End; // the end date; its time of day is taken as 23:59:59
};

class ZARU_EXPORT TSearchValue {
public:
    TSearchValue() = default;
    TSearchValue(std::string Template, std::int32_t ValueKind)
        : FTemplate(std::move(Template))
        , FKind(ValueKind)
    { }

    const std::string& Template() const { return FTemplate; }
    std::int32_t ValueKind() const { return FKind; }
    // Every "[FieldName]", then every "[Value]", replaced regardless of letter case.
    std::string GetSQLResult(const std::string& FieldName, const std::string& Value) const;

    // The value text of a kind from the controls. A number that does not read completely as one
    // raises ESearchValueError, so no condition is composed from it.
    static std::string ValueText(std::int32_t Kind, const TSearchInput& Input);
    // The end of a date range: its day at 23:59:59.
    static TDateTime EndOfDay(TDateTime Day);

private:
    std::string FTemplate;
    std::int32_t FKind = svkNone;
};
