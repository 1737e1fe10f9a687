/*
 * Finds a field's check row and turns it into a description of its pick list, which Fill later
 * expands into items. ForCheckedField joins the lookup and ForField; Offered uses the same lookup
 * to decide whether a pick list applies at all. Building the description runs no query, so the
 * dictionary SQL and its cache key are settled before Fill hands them on.
 */
#include "zaru/forms/search/picklist.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/stringlist.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/global.h"
#include "zaru/forms/search/searchoperators.h"

bool TPickList::FindCheckRow(TDataSet* CheckRows, const std::string& FieldName, TCheckRow& Row)
{
    if (!CheckRows || !CheckRows->active())
        return false;
    const tarvix::dataset::Field* check = CheckRows->findField("vCheckField");
    if (!check)
        return false;
    // A column the dataset lacks reads as empty text, so only vCheckField is required.
    auto text = [CheckRows](const char* name) {
        const tarvix::dataset::Field* field = CheckRows->findField(name);
        return field ? field->asString() : std::string();
    };
    // The scan moves the dataset's own cursor and leaves it on the match, or at the end when there
    // is none. Row is written only on a match.
    for (CheckRows->first(); !CheckRows->eof(); CheckRows->next()) {
        if (check->asString() != FieldName)
            continue;
        Row = TCheckRow {check->asString(), text("vFieldType"), text("vMatchDictionary"), text("vFieldChoices")};
        return true;
    }
    return false;
}

bool TPickList::Offered(TDataSet* CheckRows, const std::string& FieldName, tarvix::FieldType Type)
{
    // The type test stands first, so fields that are not text skip the scan and leave the cursor
    // alone.
    TCheckRow row;
    return TSearchOperators::GroupOf(Type) == TSearchFieldGroup::Text && FindCheckRow(CheckRows, FieldName, row)
        && TSearchOperators::IsPickListType(row.FieldType);
}

TPickList TPickList::ForCheckedField(
    TDataSet* CheckRows, const std::string& TableName, const std::string& FieldName, const TStringList* Remembered)
{
    TCheckRow row;
    if (!FindCheckRow(CheckRows, FieldName, row))
        return {};
    return ForField(row, TableName, FieldName, Remembered);
}

TPickList TPickList::ForField(
    const TCheckRow& Row, const std::string& TableName, const std::string& FieldName, const TStringList* Remembered)
{
    TPickList list;
    if (Row.FieldType == "用户") {
        list.Source = TSource::Users;
        return list;
    }
    if (Row.FieldType == "枚举") {
        list.Source = TSource::Choices;
        tarvix::text::StringList lines;
        std::string text = Row.FieldChoices;
        // The string list splits at line breaks, so "open;closed" becomes two choices.
        for (char& c : text)
            if (c == ';')
                c = '\n';
        lines.setText(text);
        list.Choices = lines.strings();
        return list;
    }
    // Every type other than users and fixed choices lands here, so callers should have checked the
    // type through Offered or the operator's kind.
    list.Source = TSource::Dictionary;
    list.OneRow = Row.FieldType == "枚举字典";
    list.SQL = Row.MatchDictionary;
    list.Part1 = TableName;
    list.Part2 = Row.CheckField;
    // When no "[%" is found, close becomes npos as well, and the query stays as written. Only the
    // first placeholder is looked for.
    const std::size_t open = Row.MatchDictionary.find("[%");
    const std::size_t close = open == std::string::npos ? open : Row.MatchDictionary.find("%]", open + 2);
    if (Remembered && close != std::string::npos) {
        const std::string name = Row.MatchDictionary.substr(open + 2, close - open - 2);
        const std::string value = Remembered->value(name);
        list.SQL.replace(open, close + 2 - open, value);
        // With table Orders, field City and Kind remembered as A, "[%Kind%]" in the query becomes
        // A and the key parts become "Orders.Kind.A" and "City". Without the value in the key, the
        // list cached for one Kind would be served for another.
        list.Part1 = TableName + "." + name + "." + value;
        list.Part2 = FieldName;
    }
    return list;
}

void TPickList::Fill(TStringList& Items) const
{
    Items.clear();
    switch (Source) {
    case TSource::Users: {
        TClientDataSet* users = TGlobal::GetInstance()->GetUserDataset(false);
        for (users->first(); !users->eof(); users->next())
            Items.add(users->fieldByName("vUserName").asString());
        // The loop leaves the cursor at the end; this puts it back on the first user.
        users->first();
        break;
    }
    case TSource::Choices:
        for (const std::string& choice : Choices)
            Items.add(choice);
        break;
    case TSource::Dictionary:
        TClientUtils::SetItemsBySQL(Part1, Part2, SQL, Items, OneRow);
        break;
    case TSource::None:
        break;
    }
}
