/*
 * Holds the editors' decisions as functions of their arguments, with no widgets and no state kept
 * between calls. The two EditorPlanFor functions choose the editor kind and its settings, with
 * DictionaryRowChoices and SplitChoices preparing the choices text they work on. The rest serves
 * single editors: ParseDictionaryChoices, DictionaryQuery and the DictItem functions the drop-down
 * dictionary, ReadDateValue and DateValueText the date editor, LookedUpValue the lookup dialog's
 * answer. Input that cannot be read is answered with a result such as Unchanged, nullopt or -1.
 */
#include "zaru/forms/fieldeditors/editorplan.h"

#include "platform/text/numbertext.h"
#include "platform/text/splitat.h"
#include "platform/text/textcompare.h"

namespace text = tarvix::text;

namespace {

// Changes only the bytes A to Z, so the multi-byte characters of a UTF-8 name pass through
// unaltered.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool hasTimeOfDay(text::DateTime value)
{
    const text::DateTimeParts p = text::decodeDateTime(value);
    return p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0;
}

} // namespace

// Words are compared exactly, so one with a stray blank falls through to the last branch.
TEditorPlan EditorPlanForWord(const std::string& Word, const std::string& Choices)
{
    TEditorPlan plan;
    plan.ControlType = Word.empty() ? std::string("描述") : Word;
    if (Word.empty() || Word == "描述") {
        plan.Kind = TEditorKind::Editor;
    } else if (Word == "数值") {
        plan.Kind = TEditorKind::Numeric;
    } else if (Word == "枚举" || Word == "严格枚举") {
        plan.Kind = TEditorKind::Combobox;
        // The strict word shares the branch of the plain one and differs only in this flag; "字典"
        // and "严格字典" do the same with ReadOnly.
        plan.DropDownList = Word == "严格枚举";
        plan.Items = SplitChoices(Choices);
    } else if (Word == "字典" || Word == "严格字典") {
        plan.Kind = TEditorKind::ButtonEdit;
        plan.ReadOnly = Word == "严格字典";
        plan.Dictionary = Choices;
    } else if (Word == "下拉字典") {
        plan.Kind = TEditorKind::ComboDict;
        plan.DropDownList = true;
        plan.Dictionary = Choices;
    } else if (Word == "日期" || Word == "时间") {
        plan.Kind = TEditorKind::DateTime;
        plan.TimeKind = Word == "时间";
        plan.Format = Choices;
    } else if (Word == "真假") {
        plan.Kind = TEditorKind::CheckBox;
    } else if (Word == "备注") {
        plan.Kind = TEditorKind::Memo;
    } else {
        // An unknown word still yields a usable editor, a memo that names the word, instead of an
        // error.
        plan.Kind = TEditorKind::Memo;
        plan.UnknownWord = Word;
    }
    return plan;
}

TEditorPlan EditorPlanForColumn(const std::string& ColumnName, tarvix::FieldType Type)
{
    TEditorPlan plan;
    switch (Type) {
    case tarvix::FieldType::Boolean:
        plan.Kind = TEditorKind::CheckBox;
        break;
    case tarvix::FieldType::Date:
    case tarvix::FieldType::DateTime:
        plan.Kind = TEditorKind::DateTime;
        break;
    case tarvix::FieldType::Time:
        plan.Kind = TEditorKind::DateTime;
        plan.TimeKind = true;
        break;
    default:
        // ControlType stays empty in this function. A column called "VMEMO" gets a memo too, since
        // case is ignored, but only when its type is none of those above.
        plan.Kind = text::sameText(ColumnName, "vMemo") ? TEditorKind::Memo : TEditorKind::Editor;
        break;
    }
    return plan;
}

std::string DictionaryRowChoices(const std::string& FieldType, const std::string& MatchDictionary,
    const std::string& IDField, const std::string& FieldDescribe, const std::string& FieldChoices)
{
    // Searches for the part "字典", so "字典", "严格字典" and "下拉字典" all match; the three names join to a
    // text like "Dept;ID;Name", the form ParseDictionaryChoices takes apart.
    if (FieldType.find("字典") != std::string::npos)
        return MatchDictionary + ";" + IDField + ";" + FieldDescribe;
    return FieldChoices;
}

std::vector<std::string> SplitChoices(const std::string& Choices)
{
    if (Choices.empty())
        return {};
    std::vector<std::string> items = text::splitAt(Choices, ';');
    // Only one empty item is dropped: "A;B;" gives A and B, while "A;;" keeps A and one empty
    // item. back() needs a non-empty list, which the early return for empty Choices helps to
    // ensure.
    if (items.back().empty())
        items.pop_back();
    return items;
}

TDictionaryChoices ParseDictionaryChoices(const std::string& Text)
{
    const std::vector<std::string> parts = text::splitAt(Text, ';');
    TDictionaryChoices parsed;
    parsed.Dictionary = parts[0];
    // The second field falls back on the resolved first one, so the order of these lines matters:
    // "A;;C" gives A, A, C.
    parsed.FirstField = parts.size() > 1 && !parts[1].empty() ? parts[1] : parsed.Dictionary;
    parsed.SecondField = parts.size() > 2 && !parts[2].empty() ? parts[2] : parsed.FirstField;
    return parsed;
}

std::string DictionaryQuery(const std::string& Dictionary)
{
    // The blank after "select" keeps a table named "Selection" from passing as a statement; it
    // becomes "select * from Selection".
    if (lowerAscii(Dictionary).find("select ") != std::string::npos)
        return Dictionary;
    return "select * from " + Dictionary;
}

TDateValue ReadDateValue(const std::string& Value, const std::string& Format, text::DateTime Today)
{
    if (Value.empty())
        return {TDateValue::Clear, 0};
    // "2024-03" is completed to "2024-03-01"; text that does not parse returns the default action,
    // Unchanged.
    if (text::sameText(Format, "YYYY-MM")) {
        if (const auto date = text::tryParseDateTime(Value + "-01"))
            return {TDateValue::Show, *date};
        return {};
    }
    // Works on a copy. "2024-03-05 24:00" becomes "2024-03-05 23:59", which stays on the same day,
    // and the loop ends because the replacement never contains the text searched for.
    std::string value = Value;
    // The day's end written as 24:00 is its last minute.
    for (std::size_t at = value.find("24:00"); at != std::string::npos; at = value.find("24:00", at))
        value.replace(at, 5, "23:59");
    if (const auto dateTime = text::tryParseDateTime(value))
        return {TDateValue::Show, *dateTime};
    // 1899-12-30 is day zero of the date count, so "08:30" parses to a bare fraction of a day that
    // can be added to today's date.
    if (const auto time = text::tryParseDateTime("1899-12-30 " + value))
        return {TDateValue::Show, text::dateOf(Today) + *time};
    return {};
}

std::string DateValueText(text::DateTime Value, const std::string& Format, bool TimeKind)
{
    // A format wins over TimeKind; without either, a value at exactly midnight shows as a date
    // alone.
    if (!Format.empty())
        return text::formatDateTime(Format, Value);
    if (TimeKind)
        return text::formatDateTime("hh:nn:ss", Value);
    return hasTimeOfDay(Value) ? text::formatDateTime(Value) : text::formatDate(Value);
}

bool NumberKeyAccepted(char32_t Key)
{
    return Key == U'\b' || Key == U'.' || (Key >= U'0' && Key <= U'9');
}

std::string NumberTextShown(const std::string& Value)
{
    // A number keeps its own spelling: "1.50" is not rewritten as "1.5".
    return text::tryParseFloat(Value) ? Value : std::string("0");
}

std::optional<std::string> LookedUpValue(const std::vector<std::string>& Lines, std::string_view Field)
{
    // The first matching line wins and is cut at its first "=", so "Name=a=b" gives "a=b"; for
    // "name" the lines "ID=7" and "Name=Lee" give "Lee".
    for (const std::string& line : Lines) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && text::sameText(std::string_view(line).substr(0, equals), Field))
            return line.substr(equals + 1);
    }
    // A single line is taken whatever its field name, and whole if it has no "=". An empty value
    // such as "ID=" is still an answer, distinct from nullopt.
    if (Lines.size() == 1) {
        const std::size_t equals = Lines.front().find('=');
        return equals == std::string::npos ? Lines.front() : Lines.front().substr(equals + 1);
    }
    return std::nullopt;
}

std::string DictItemCode(std::string_view Item)
{
    // Code and value part at the first bar, so "A|B|C" has the code "A" and the value "B|C".
    const std::size_t bar = Item.find('|');
    return bar == std::string_view::npos ? std::string() : std::string(Item.substr(0, bar));
}

std::string DictItemValue(std::string_view Item)
{
    const std::size_t bar = Item.find('|');
    return bar == std::string_view::npos ? std::string() : std::string(Item.substr(bar + 1));
}

int FindDictItemByCode(const std::vector<std::string>& Items, std::string_view Code)
{
    // DictItemCode is empty for an item without a bar, so without the first test an empty Code
    // would match such an item. The comparison is case-sensitive.
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].find('|') != std::string::npos && DictItemCode(Items[i]) == Code)
            return static_cast<int>(i);
    return -1;
}

int FindDictItemByValue(const std::vector<std::string>& Items, std::string_view Value)
{
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].find('|') != std::string::npos && DictItemValue(Items[i]) == Value)
            return static_cast<int>(i);
    return -1;
}
