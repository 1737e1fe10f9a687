#pragma once

// What the field editor factory and its editors decide without widgets: the editor a control-type
// word of the field dictionary (or a column's type) asks for, the parts of a dictionary
// choices text, how a date editor reads a value, which keys a number editor takes and how a
// drop-down dictionary's "code|value" items are read.

#include "platform/datatypes/fieldtype.h"
#include "platform/text/datetime.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TEditorKind { Editor, Numeric, Combobox, ButtonEdit, ComboDict, DateTime, CheckBox, Memo };

struct ZARU_EXPORT TEditorPlan {
    TEditorKind Kind = TEditorKind::Editor;
    // The control type the editor reports: the word ("描述" for an empty one); empty for a column
    // without a dictionary row, whose editor reports its class name.
    std::string ControlType;
    // 严格枚举 and 下拉字典: only an item can be chosen.
    bool DropDownList = false;
    // 严格字典: the value comes only through the lookup.
    bool ReadOnly = false;
    // 枚举 and 严格枚举.
    std::vector<std::string> Items;
    // 字典, 严格字典, 下拉字典: the dictionary choices text.
    std::string Dictionary;
    // 时间 (else a date editor edits a date).
    bool TimeKind = false;
    // 日期 and 时间: the display format.
    std::string Format;
    // A word no editor answers: the grey text its memo shows.
    std::string UnknownWord;
};

// The editor for a control-type word of the field dictionary and its choices.
ZARU_EXPORT TEditorPlan EditorPlanForWord(const std::string& Word, const std::string& Choices);
// The editor for a column the field dictionary has no row for.
ZARU_EXPORT TEditorPlan EditorPlanForColumn(const std::string& ColumnName, tarvix::FieldType Type);
// The choices of a dictionary row: a word holding "字典" looks up the dictionary, the id field
// and the description; any other word has its own choices.
ZARU_EXPORT std::string DictionaryRowChoices(const std::string& FieldType, const std::string& MatchDictionary,
    const std::string& IDField, const std::string& FieldDescribe, const std::string& FieldChoices);
// Choices as list items: split at ";", a trailing ";" adding no empty item.
ZARU_EXPORT std::vector<std::string> SplitChoices(const std::string& Choices);

// Up to three parts separated by ";": the dictionary, a first and a second field. A missing or
// empty field part stands for the part before it, so "A" gives A, A, A and "A;B" gives A, B, B.
struct ZARU_EXPORT TDictionaryChoices {
    std::string Dictionary;
    std::string FirstField;
    std::string SecondField;
};
ZARU_EXPORT TDictionaryChoices ParseDictionaryChoices(const std::string& Text);
// The statement a drop-down dictionary loads: a select statement as it is, else the whole table.
ZARU_EXPORT std::string DictionaryQuery(const std::string& Dictionary);

// What a date editor does with a value.
struct ZARU_EXPORT TDateValue {
    enum TAction { Clear, Show, Unchanged };
    TAction Action = Unchanged;
    tarvix::text::DateTime Value = 0;
};
// Empty clears; with the format "YYYY-MM" (any case) a year and month is its first day; else a
// date, a date and time or a time alone (on Today), "24:00" read as 23:59; anything else leaves
// the editor as it is.
ZARU_EXPORT TDateValue ReadDateValue(const std::string& Value, const std::string& Format, tarvix::text::DateTime Today);
// The editor's text of a value: the format's, or without one the date (and the time of day when
// the value has one; a time editor always the time).
ZARU_EXPORT std::string DateValueText(tarvix::text::DateTime Value, const std::string& Format, bool TimeKind);

// A number editor takes backspace, "." and the digits.
ZARU_EXPORT bool NumberKeyAccepted(char32_t Key);
// What a number editor shows for a value: the value when it is a number, else "0".
ZARU_EXPORT std::string NumberTextShown(const std::string& Value);

// What a lookup editor shows of the lines "field=value" its dialog returns for the chosen row: the
// value of its lookup field's line (names compared without regard to case), else the value of
// the only line; nothing when neither is there.
ZARU_EXPORT std::optional<std::string> LookedUpValue(const std::vector<std::string>& Lines, std::string_view Field);

// The parts of a drop-down dictionary item "code|value"; both empty without "|".
ZARU_EXPORT std::string DictItemCode(std::string_view Item);
ZARU_EXPORT std::string DictItemValue(std::string_view Item);
// The first item whose code (or value) is Text; -1 when none.
ZARU_EXPORT int FindDictItemByCode(const std::vector<std::string>& Items, std::string_view Code);
ZARU_EXPORT int FindDictItemByValue(const std::vector<std::string>& Items, std::string_view Value);
