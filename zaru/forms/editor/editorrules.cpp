/*
 * Turns rows, keys and flags into the editor's answers: rights, button states, statement texts, a
 * menu tree and a print link. No statement is run here; the builders only return text. The rights
 * functions work in two steps, with locatePageRow stopping the dataset on a row and RowGrants
 * judging the row it stands on. No state is kept between calls, but the page, check and menu
 * datasets passed in have their cursors moved.
 */
#include "zaru/forms/editor/editorrules.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"
#include "zaru/core/clientutils.h"
#include "zaru/forms/common/userlist.h"

#include <algorithm>

using tarvix::text::quoted;
using tarvix::text::quotesDoubled;

namespace {

std::string textOf(TDataSet& row, const char* name)
{
    const tarvix::dataset::Field* field = row.findField(name);
    return field ? field->asString() : std::string();
}

// A missing column counts as false, so a row without bShare is not shared.
bool flagOf(TDataSet& row, const char* name)
{
    const tarvix::dataset::Field* field = row.findField(name);
    return field && field->asBoolean();
}

// The row of the sheet and right asked for; the dataset stays on it.
bool locatePageRow(TDataSet* rows, const std::string& caption, const char* right)
{
    if (!rows || !rows->active())
        return false;
    // The first matching row decides; a second one for the same sheet and right is never reached.
    for (rows->first(); !rows->eof(); rows->next())
        if (textOf(*rows, "vPageCaption") == caption && textOf(*rows, "vFunctionName") == right)
            return true;
    return false;
}

// Either form of a stored user list names the user, whole.
bool listed(const std::string& List, const std::string& UserName)
{
    return TUserList::InCommaList(List, UserName) || TUserList::InSemicolonList(List, UserName);
}

} // namespace

// Judges the current record, so the caller has to position the dataset first. One of the three
// grounds is enough.
bool TEditorRules::RowGrants(TDataSet& Row, const TEditorUser& User)
{
    return flagOf(Row, "bShare") || TClientUtils::IntersectStr(User.Groups, textOf(Row, "vAllowedGroups"))
        || listed(textOf(Row, "vAllowedUsers"), User.UserName);
}

// Three outcomes: no value when no row is found, otherwise true or false from that row. A caller
// must keep "no value" apart from false, since only false is a refusal.
std::optional<bool> TEditorRules::ViewRight(TDataSet* PageRows, const std::string& Caption, const TEditorUser& User)
{
    if (!locatePageRow(PageRows, Caption, "查看"))
        return std::nullopt;
    return RowGrants(*PageRows, User);
}

bool TEditorRules::ChangeRight(TDataSet* PageRows, const std::string& Caption, const TEditorUser& User)
{
    // The order matters: locatePageRow moves the dataset to the row that RowGrants then reads.
    // When it finds none, the || ends with true and no row is judged.
    return !locatePageRow(PageRows, Caption, "修改") || RowGrants(*PageRows, User);
}

// Compares the two records column by column as text. With "A" before, "B" now and vAllowedUsers
// ",manager,", the user sales is refused that column; had it been empty before, anyone could have
// filled it. Without open check rows nothing is refused.
std::vector<std::string> TEditorRules::RefusedChanges(
    TDataSet& Snapshot, TDataSet& Current, TDataSet* CheckInputRows, const std::string& UserName)
{
    std::vector<std::string> refused;
    if (!CheckInputRows || !CheckInputRows->active())
        return refused;
    for (std::size_t i = 0; i < Current.fieldCount(); ++i) {
        const tarvix::dataset::Field& field = Current.field(i);
        const tarvix::dataset::Field* before = Snapshot.findField(field.fieldName());
        // A column that Snapshot lacks is passed over too, as there is no old value to protect.
        if (!before || before->asString().empty() || before->asString() == field.asString())
            continue;
        for (CheckInputRows->first(); !CheckInputRows->eof(); CheckInputRows->next()) {
            // Column names are compared without regard to case, so "VNAME" in a check row still
            // covers vName.
            if (!tarvix::text::sameText(textOf(*CheckInputRows, "vCheckField"), field.fieldName()))
                continue;
            const std::string allowed = textOf(*CheckInputRows, "vAllowedUsers");
            if (!allowed.empty() && !listed(allowed, UserName)) {
                refused.push_back(field.fieldName());
                // Stops at the first refusal, so a column is listed once even if several rows
                // refuse it. A row that allows the user does not stop the search: one refusing row
                // outweighs it.
                break;
            }
        }
    }
    return refused;
}

TEditorRules::TButtons TEditorRules::Enablement(bool Browse, std::int32_t KeyNo)
{
    const bool record = Browse && KeyNo > 0;
    // The values follow the field order of TButtons: New, Edit, Delete, Copy, Print, Save, Cancel.
    // Browsing with KeyNo 0 leaves only New enabled.
    return {Browse, record, record, record, record, !Browse, !Browse};
}

TEditorRules::TListEditButtons TEditorRules::ListEditEnablement(
    bool Browse, std::int32_t CurrentKey, bool CanEdit, bool CanDelete)
{
    const bool row = CurrentKey > 0;
    // Only Edit depends on both Browse and the row; Delete and Copy follow the row alone and keep
    // their state while editing.
    return {Browse && row && CanEdit, row && CanDelete, row, !Browse, !Browse};
}

TEditorRules::TSteps TEditorRules::StepEnablement(bool HasList, bool Browse, int RecordCount, int RecNo)
{
    if (!HasList || !Browse || RecordCount <= 0)
        return {false, false};
    // RecNo counts from 1. Of 5 rows, row 1 gives {false, true} and row 5 gives {true, false}; a
    // single row gives neither.
    return {RecNo > 1, RecNo < RecordCount};
}

// Each optional condition begins with its own space and AND, so either can be left out without
// breaking the statement. A row in the result means the value is already taken.
std::string TEditorRules::UniqueSQL(const std::string& CheckField, const std::string& TableName,
    const std::string& Value, bool Owner, bool Deleted, bool Inserting, const std::string& KeyField, std::int32_t KeyNo)
{
    std::string sql = " Select " + CheckField + (Owner ? ",vOwner " : "") + " From " + TableName + " Where "
        + CheckField + " = " + quoted(Value);
    if (Deleted)
        sql += " AND bDeleted = 0 ";
    // A stored record would otherwise find itself and report its own value as a duplicate. With
    // key 7 the condition ends in "<> 7"; a new record has no stored row to leave out.
    if (!Inserting)
        sql += " AND " + KeyField + " <> " + std::to_string(KeyNo);
    return sql;
}

std::string TEditorRules::CheckCanDeleteSQL(const std::string& ReceiptType, std::int32_t KeyNo)
{
    return "Exec CheckCanDelete " + quoted(ReceiptType) + "," + std::to_string(KeyNo);
}

std::string TEditorRules::AutoTaskCountSQL(
    const std::string& UserName, const std::string& ReceiptType, const std::string& TableName)
{
    return " Exec AutoTaskCount " + quoted(UserName) + "," + quoted(ReceiptType) + "," + quoted(TableName) + " ";
}

std::string TEditorRules::MasterSQL(const std::string& TableName, const std::string& KeyField, std::int32_t KeyNo)
{
    return "SELECT * FROM " + TableName + " Where " + KeyField + " = " + std::to_string(KeyNo);
}

std::string TEditorRules::PrintMenuSQL(const std::string& FunctionName, const TEditorUser& User)
{
    // Only doubled quotes are needed here, because the name goes inside literals that already have
    // their own quotes and separators.
    const std::string user = quotesDoubled(User.UserName);
    // Both the list and the name are wrapped in separators, so "li" is searched as ",li," and not
    // found in ",lily,bob,". A null vAllowedUsers makes its two comparisons unknown, which still
    // lets bShare or a role grant the entry.
    return "Select Caption, Hint, bSignExcel From Sys_Popupmenu Where vFunctionName = " + quoted(FunctionName)
        + " and (bShare = 1 or charindex('," + user + ",', ','+vAllowedUsers+',') > 0 or charindex(';" + user
        + ";', ';'+vAllowedUsers+';') > 0 or dbo.IntersectStr(" + quoted(User.Groups)
        + ", isnull(vAllowedGroups, '')) > 0) Order by vCode";
}

// Keeps the row order: a group stands where its first item appeared, and later items join it
// there.
std::vector<TEditorRules::TPrintEntry> TEditorRules::PrintMenu(TDataSet* Rows)
{
    std::vector<TPrintEntry> menu;
    if (!Rows || !Rows->active())
        return menu;
    for (Rows->first(); !Rows->eof(); Rows->next()) {
        TPrintEntry entry {textOf(*Rows, "Caption"), textOf(*Rows, "Hint"), flagOf(*Rows, "bSignExcel") ? 1 : 0, {}};
        const std::size_t point = entry.Caption.find('.');
        // A leading point would give a group without a name, so such a caption is kept whole.
        if (point == std::string::npos || point == 0) {
            menu.push_back(std::move(entry));
            continue;
        }
        // Copied before the erase below cuts it off. Only the first point splits: "A.B.C" gives
        // the group "A" and the item "B.C".
        const std::string group = entry.Caption.substr(0, point);
        entry.Caption.erase(0, point + 1);
        // Only top-level entries are searched. An earlier plain entry with the same caption also
        // matches and becomes the parent, keeping its own hint and tag.
        auto parent = std::find_if(menu.begin(), menu.end(), [&](const TPrintEntry& e) { return e.Caption == group; });
        // insert may move the vector's storage, so the iterator it returns has to replace the old
        // one before the item is added.
        if (parent == menu.end())
            parent = menu.insert(menu.end(), TPrintEntry {group, {}, 0, {}});
        parent->Items.push_back(std::move(entry));
    }
    return menu;
}

// Tag and KeyNo are written as decimal numbers: Tag 1 and key 7 give "&FrNo=1" and "&ID=7".
std::string TEditorRules::PrintLink(const std::string& ReceiptType, int Tag, const std::string& Action,
    const std::string& TableName, const std::string& KeyField, std::int32_t KeyNo)
{
    return "app://FastReport?FReceiptType=" + ReceiptType + "&FrNo=" + std::to_string(Tag) + "&Action=" + Action
        + "&FTBMain=" + TableName + "&KeyField=" + KeyField + "&ID=" + std::to_string(KeyNo);
}
