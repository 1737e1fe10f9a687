/*
 * Holds the state behind the search editor and edits its SQL text without touching any widget.
 * ChooseField sets the current field and its operators, the chosen operator then decides how a
 * value becomes text and SQL, and AddCondition stores the result. The SQL text itself is not kept
 * here: callers pass it in and apply what comes back. WithoutCondition therefore has to find a
 * condition again by searching the text.
 */
#include "zaru/forms/search/searcheditormodel.h"

#include "platform/text/textcompare.h"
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
    // A caption that matches no field leaves the current field name empty, and the operators are
    // then requested for type Blob.
    FCurrentField = chosen ? chosen->Name : std::string();
    const tarvix::FieldType type = chosen ? chosen->Type : tarvix::FieldType::Blob;
    SetOperators(TSearchOperators::ForField(
        type, TPickList::Offered(FCheckRows, FCurrentField, type), TSearchOperatorUse::Editor));
}

TPickList TSearchEditorModel::PickList() const
{
    if (ValueKind() != svkPickList)
        return {};
    // The earlier picks are passed along, so the list offered for this field can depend on them.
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

// The value is worked out before anything is stored, so an exception leaves the conditions as they
// were. The joiner depends on the text and not on the number of conditions: if the user has
// emptied the text, the next condition gets none.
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

// Erases from the highest index down. For 0 and 2, index 2 goes first; erasing 0 first would move
// that condition to 1. Indexes out of range are skipped, and each index must be given once, since
// a repeat would remove a neighbour.
void TSearchEditorModel::RemoveConditions(std::vector<int> Indexes)
{
    std::sort(Indexes.begin(), Indexes.end());
    for (auto it = Indexes.rbegin(); it != Indexes.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(FConditions.size()))
            FConditions.erase(FConditions.begin() + *it);
}

namespace {

bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The length of the joiner word ("and" or "or", any case) that ends at End, after a blank or at
// the start; 0 when there is none.
std::size_t JoinerBefore(const std::string& Text, std::size_t End)
{
    for (const std::string_view word : {"and", "or"}) {
        // Guards the subtraction below, which would wrap around on unsigned values.
        if (End < word.size())
            continue;
        const std::size_t start = End - word.size();
        // The blank in front is required so that the end of a longer word, such as "band", is not
        // taken for a joiner.
        if (tarvix::text::sameText(std::string_view(Text).substr(start, word.size()), word)
            && (start == 0 || Blank(Text[start - 1])))
            return word.size();
    }
    return 0;
}

// The length of the joiner word that starts at Begin and is followed by a blank; 0 when none.
std::size_t JoinerAfter(const std::string& Text, std::size_t Begin)
{
    // The strict comparison leaves room for the character after the word, which is read below.
    for (const std::string_view word : {"and", "or"})
        if (Begin + word.size() < Text.size()
            && tarvix::text::sameText(std::string_view(Text).substr(Begin, word.size()), word)
            && Blank(Text[Begin + word.size()]))
            return word.size();
    return 0;
}

} // namespace

// Example: removing "b= 2" from "a= 1 And b= 2 And c= 3" finds it at 9, steps back over the joiner
// and its blanks to 4, and gives "a= 1 And c= 3". Removing "a= 1" finds no joiner in front, so the
// one behind it goes, leaving "b= 2 And c= 3".
std::optional<std::string> TSearchEditorModel::WithoutCondition(
    const std::string& SQLText, const std::string& ConditionSQL)
{
    // The condition standing whole, not the start or end of a longer one ("iNo> 5" in "iNo> 50").
    std::size_t at = ConditionSQL.empty() ? std::string::npos : SQLText.find(ConditionSQL);
    while (at != std::string::npos) {
        const std::size_t end = at + ConditionSQL.size();
        if ((at == 0 || Blank(SQLText[at - 1]) || SQLText[at - 1] == '(')
            && (end == SQLText.size() || Blank(SQLText[end]) || SQLText[end] == ')'))
            break;
        at = SQLText.find(ConditionSQL, at + 1);
    }
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t from = at;
    std::size_t to = at + ConditionSQL.size();
    // The joiner in front of it, with the blanks around it.
    std::size_t before = at;
    while (before > 0 && Blank(SQLText[before - 1]))
        --before;
    if (const std::size_t word = JoinerBefore(SQLText, before)) {
        from = before - word;
        while (from > 0 && Blank(SQLText[from - 1]))
            --from;
    } else {
        // The first condition: the joiner after it goes, and the next one leads.
        std::size_t after = to;
        while (after < SQLText.size() && Blank(SQLText[after]))
            ++after;
        // An opening parenthesis in front also leads here: "(a= 1 And b= 2)" without "a= 1"
        // becomes "(b= 2)".
        if (const std::size_t word = JoinerAfter(SQLText, after)) {
            to = after + word;
            while (to < SQLText.size() && Blank(SQLText[to]))
                ++to;
        }
    }
    return SQLText.substr(0, from) + SQLText.substr(to);
}

bool TSearchEditorModel::SQLTextAccepted(const std::string& SQLText)
{
    return !tarvix::text::trimmed(SQLText).empty();
}

std::string TSearchEditorModel::OneLine(const std::string& SQLText)
{
    std::string text;
    for (std::size_t i = 0; i < SQLText.size(); ++i) {
        // Skips the first half of a "\r\n" pair so that the pair gives one blank, not two.
        if (SQLText[i] == '\r' && i + 1 < SQLText.size() && SQLText[i + 1] == '\n')
            ++i;
        text += SQLText[i] == '\r' || SQLText[i] == '\n' ? ' ' : SQLText[i];
    }
    return text;
}
