/*
 * Turns function rows into the rights grid and the grid back into SQL text, which it returns
 * without running. Captions such as "group.function" supply the groups and their functions;
 * GetRightMarks fills the cells, Toggled and AfterSelectAll change them, and RightLine reads them
 * back as granted or not. Role codes are stored run together and user names between commas, so
 * searching, merging and removing depend on the separator passed in. The class holds no state, so
 * callers must pass in the currently stored lists.
 */
#include "plugins/admin/logic/rightsmodel.h"

#include "platform/text/splitat.h"
#include "platform/text/sqlquote.h"
#include "platform/text/stringlist.h"
#include "platform/text/textcompare.h"
#include "zaru/controls/colortext.h"

#include <algorithm>

using tarvix::text::compareGbkText;
using tarvix::text::quoted;
using tarvix::text::sameText;
using tarvix::text::splitAt;

namespace {

// An empty part counts as not found, although find would match it everywhere; otherwise an empty
// role code would seem to be granted every function.
bool contains(const std::string& text, const std::string& part)
{
    return !part.empty() && text.find(part) != std::string::npos;
}

// The length is tested first, so a text shorter than the prefix is refused and the comparison sees
// only the leading bytes.
bool startsWithText(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && sameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

} // namespace

std::string TRightsModel::Mark(TRightsMode Mode)
{
    return Mode == TRightsMode::Role ? RoleMark : UserMark;
}

std::string TRightsModel::GreyColor()
{
    return ColorToString(RGB(225, 225, 225)).toStdString();
}

TModuleAttrib TRightsModel::FunctionModule()
{
    // The fields not set here keep their defaults, among them the name column vFunctionName and
    // the two allowed-list columns.
    TModuleAttrib module;
    module.Caption = "功能";
    module.Table = "Sys_Functions";
    module.CaptionField = "vAlias";
    module.Separator = ".";
    module.VisibleOnly = true;
    module.OrderField = "vOrder";
    return module;
}

std::string TRightsModel::GetNamePart(const TModuleAttrib& Module, const std::string& Text, int Index)
{
    if (Index < 0)
        return {};
    std::vector<std::string> parts;
    if (Module.Separator.empty()) {
        parts = {Module.Caption, Text};
    } else {
        // The platform's delimited text, as the registry splits function names.
        tarvix::text::StringList list;
        // Only the first character of the separator is used to split.
        list.setDelimiter(Module.Separator.front());
        list.setDelimitedText(Text);
        for (std::size_t i = 0; i < list.count(); ++i)
            parts.push_back(list[i]);
    }
    // A missing part yields an empty string instead of an error, which GetModuleGroups relies on
    // to skip captions without a group.
    return static_cast<std::size_t>(Index) < parts.size() ? parts[static_cast<std::size_t>(Index)] : std::string();
}

std::string TRightsModel::CaptionOf(const TFunctionRow& Row)
{
    return Row.Alias.empty() ? Row.FunctionName : Row.Alias;
}

std::vector<std::string> TRightsModel::GetModuleGroups(
    const TModuleAttrib& Module, const std::vector<TFunctionRow>& Rows)
{
    std::vector<std::pair<std::string, std::string>> lines; // order=caption, caption
    // The order leads the sort key, so a group takes the place of its earliest function, and the
    // caption decides between equal orders. The comparison is textual: "10" sorts before "2".
    for (const TFunctionRow& row : Rows)
        lines.emplace_back(row.Order + "=" + CaptionOf(row), CaptionOf(row));
    std::stable_sort(
        lines.begin(), lines.end(), [](const auto& a, const auto& b) { return compareGbkText(a.first, b.first) < 0; });
    std::vector<std::string> groups;
    for (const auto& line : lines) {
        const std::string group = GetNamePart(Module, line.second, 0);
        if (group.empty())
            continue;
        // Only the first occurrence of a group is kept, so its spelling is the one shown.
        if (std::none_of(groups.begin(), groups.end(), [&](const std::string& g) { return sameText(g, group); }))
            groups.push_back(group);
    }
    return groups;
}

std::vector<TGroupFunction> TRightsModel::GetGroupFunctions(
    const TModuleAttrib& Module, const std::vector<TFunctionRow>& Rows, const std::string& Group)
{
    std::vector<std::pair<std::string, TGroupFunction>> found; // order part 1, function
    for (const TFunctionRow& row : Rows) {
        const std::string caption = CaptionOf(row);
        // Including the separator in the prefix keeps the group "Sale" from picking up
        // "Sales.Order".
        if (!startsWithText(caption, Group + Module.Separator))
            continue;
        // The sort key is the second part of the order: "02.05" sorts by "05". Rows without that
        // part get an empty key, and the stable sort keeps rows with equal keys in their incoming
        // order.
        found.push_back({GetNamePart(Module, row.Order, 1),
            {GetNamePart(Module, caption, 1), {row.FunctionName, row.AllowedGroups, row.AllowedUsers, caption}}});
    }
    std::stable_sort(
        found.begin(), found.end(), [](const auto& a, const auto& b) { return compareGbkText(a.first, b.first) < 0; });
    std::vector<TGroupFunction> functions;
    for (auto& f : found)
        functions.push_back(std::move(f.second));
    return functions;
}

TRightMarks TRightsModel::GetRightMarks(
    TRightsMode Mode, const std::string& Who, const std::vector<std::string>& UserGroups, const TFuncAttrib& Func)
{
    TRightMarks marks;
    if (Mode == TRightsMode::Role) {
        if (contains(Func.AllowedGroups, Who))
            marks.Mark = RoleMark;
        // The administrators' role is grey whether or not the function lists its code.
        marks.Grey = Who == "A0";
        return marks;
    }
    // User names are stored between commas, so "li" does not match ",lily,". Who is tested for
    // emptiness separately because the wrapped text ",," would no longer be empty.
    if (!Who.empty() && contains(Func.AllowedUsers, "," + Who + ","))
        marks.Mark = UserMark;
    // Runs after the user's own mark and overwrites it. If "an" is allowed by name and also holds
    // an allowed role, the cell shows the role mark on grey.
    for (const std::string& group : UserGroups)
        if (contains(Func.AllowedGroups, group)) {
            marks.Mark = RoleMark;
            marks.Grey = true;
        }
    return marks;
}

std::string TRightsModel::Toggled(TRightsMode Mode, const std::string& Cell)
{
    // In user mode this mark means the right comes from a role, so it cannot be switched off for
    // the single user.
    if (Mode == TRightsMode::User && Cell == RoleMark)
        return Cell;
    return Cell.empty() ? Mark(Mode) : std::string();
}

std::string TRightsModel::AfterSelectAll(TRightsMode Mode, const std::string& Cell, bool IsCanRun, bool Select)
{
    // Only the "CanRun" column protects a role mark, and it does so for both selecting and
    // clearing; other cells are overwritten.
    if (Mode == TRightsMode::User && IsCanRun && Cell == RoleMark)
        return Cell;
    return Select ? Mark(Mode) : std::string();
}

std::vector<TActionColumn> TRightsModel::ParseActionRights(const std::string& Option)
{
    std::vector<TActionColumn> columns;
    for (const std::string& pair : splitAt(Option, ';')) {
        const std::size_t eq = pair.find('=');
        // Without "=", eq is npos and the whole piece becomes the name, with an empty caption.
        // Only the first "=" splits, so later ones stay in the caption.
        const std::string name = pair.substr(0, eq);
        if (name.empty())
            continue;
        columns.push_back({name, eq == std::string::npos ? std::string() : pair.substr(eq + 1)});
    }
    return columns;
}

// Insert and Edit give "[Insert][Edit]", the form HasAction searches.
std::string TRightsModel::ActionText(const std::vector<std::string>& MarkedColumns)
{
    std::string text;
    for (const std::string& column : MarkedColumns)
        text += "[" + column + "]";
    return text;
}

bool TRightsModel::HasAction(const std::string& Actions, const std::string& Column)
{
    // The brackets keep "Edit" from being found in "[EditAll]".
    return Actions.find("[" + Column + "]") != std::string::npos;
}

// Sys_ActionRight is joined to Sys_Functions because the group appears only in the function's
// alias. The mode picks the column that Who is compared with.
std::string TRightsModel::ActionRightsQuery(TRightsMode Mode, const std::string& Who, const std::string& Group)
{
    return "select a.* from Sys_ActionRight a INNER JOIN Sys_Functions f ON a.vFunctionName=f.vFunctionName  where a."
        + std::string(Mode == TRightsMode::Role ? "vGroupID" : "vUserName") + " =" + quoted(Who) + " and f.vAlias like "
        + quoted(Group + ".%");
}

TRightLine TRightsModel::RightLine(TRightsMode Mode, const std::string& FunctionName, const std::string& CanRunCell)
{
    // In user mode a cell with the role mark is not granted, since the mode's mark is the user
    // mark. A right that comes from a role is therefore not saved as the user's own.
    return {FunctionName, CanRunCell == Mark(Mode)};
}

// The inner select computes the shortened lists and the outer update copies them back, matched by
// name. The value goes together with both separators and one is put back: ",an,li,bo," less "li"
// becomes ",an,bo,". With an empty separator "A0B1C2" less "B1" becomes "A0C2". The LIKE may also
// pick up a list holding "lily", which Replace leaves unchanged. FunctionNames must hold at least
// one name, or the IN list would be empty.
std::string TRightsModel::RemovalStatement(const TModuleAttrib& Module, const std::string& Value,
    const std::string& Separator, const std::string& Column, const std::vector<std::string>& FunctionNames)
{
    const std::string& T = Module.Table;
    const std::string& N = Module.NameField;
    const std::string& C = Column;
    std::string names;
    for (const std::string& name : FunctionNames)
        names += (names.empty() ? "" : ",") + quoted(name);
    return " UPDATE " + T + " SET " + C + "=B." + C + " " + " FROM " + T + " AS C, " + "   (" + "    SELECT A." + N
        + ", " + "         Replace(A." + C + ", " + quoted(Separator + Value + Separator) + ", " + quoted(Separator)
        + ") AS '" + C + "' " + "    FROM " + T + " AS A " + "    WHERE " + C + " LIKE " + quoted("%" + Value + "%")
        + "   ) AS B " + " WHERE B." + N + "=C." + N + " " + "  AND C." + C + " LIKE " + quoted("%" + Value + "%")
        + "  AND C." + N + " IN (" + names + ")";
}

std::string TRightsModel::GrantStatement(const TModuleAttrib& Module, const std::string& Column,
    const std::string& FunctionName, const std::string& Stored, const std::string& Value, const std::string& Separator)
{
    // The whole column is overwritten, so Stored must be the list as it stands at that moment;
    // entries absent from it are lost.
    return "UPDATE " + Module.Table + " SET " + Column + "=" + quoted(MergeIntoAllowedList(Stored, Value, Separator))
        + " WHERE " + Module.NameField + "=" + quoted(FunctionName);
}

std::string TRightsModel::ActionRightStatement(TRightsMode Mode, const std::string& Who,
    const std::string& FunctionName, const std::string& Actions, const std::string& StoredKey,
    const std::string& StoredActions)
{
    // A stored key means the row exists. Unchanged actions then give an empty statement, which the
    // caller must not run. Without a key StoredActions is ignored and a row is inserted.
    if (!StoredKey.empty()) {
        if (Actions == StoredActions)
            return {};
        return "UPDATE Sys_ActionRight SET vActions=" + quoted(Actions) + " WHERE iNo=" + quoted(StoredKey);
    }
    return "INSERT INTO Sys_ActionRight (vFunctionName, " + std::string(Mode == TRightsMode::Role ? "vGroupID" : "vUserName")
        + ", vActions) VALUES (" + quoted(FunctionName) + ", " + quoted(Who) + ", " + quoted(Actions) + ")";
}

std::string TRightsModel::MergeIntoAllowedList(
    const std::string& List, const std::string& Value, const std::string& Separator)
{
    std::vector<std::string> entries;
    if (Separator.empty()) {
        // The list is cut into pieces as long as Value, so "C2A0" with "B1" gives C2 and A0. The
        // minimum of 1 keeps the loop below moving when Value is empty.
        const std::size_t width = std::max<std::size_t>(Value.size(), 1);
        for (std::size_t at = 0; at < List.size(); at += width)
            entries.push_back(List.substr(at, width));
    } else {
        entries = splitAt(List, Separator.front());
    }
    entries.push_back(Value);
    // Removes the empty pieces that enclosing separators can leave, and an empty Value.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const std::string& e) { return e.empty(); }), entries.end());
    // Sorting must come before std::unique, which drops only neighbouring duplicates.
    std::stable_sort(
        entries.begin(), entries.end(), [](const auto& a, const auto& b) { return compareGbkText(a, b) < 0; });
    entries.erase(std::unique(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a == b; }),
        entries.end());
    std::string joined;
    // Only the first entry writes a leading separator; later ones reuse the one before them. "an"
    // and "li" build ",an," and then ",an,li,". No entries give an empty string.
    for (const std::string& entry : entries)
        joined += (Separator.empty() || !joined.empty() ? "" : Separator) + entry + Separator;
    return joined;
}

// The four tables share the column vAllowedGroups, so one statement pattern serves them, and LIKE
// limits each update to rows that contain the code. The caller has to run the whole list to clear
// the role.
std::vector<std::string> TRightsModel::RoleRemovalStatements(const std::string& Code)
{
    std::vector<std::string> statements;
    for (const char* table : {"Sys_Functions", "Sys_MenuManage", "Sys_PageControl", "Sys_Popupmenu"})
        statements.push_back(std::string("UPDATE ") + table + " SET vAllowedGroups=Replace(vAllowedGroups, "
            + quoted(Code) + ", '') WHERE vAllowedGroups LIKE " + quoted("%" + Code + "%"));
    statements.push_back("Delete FROM Sys_ActionRight Where vGroupID=" + quoted(Code));
    return statements;
}

// Returns each candidate's number with the stored roles, the text RemoveRole takes as Groups.
std::string TRightsModel::RoleMembersQuery(const std::string& Code)
{
    return "SELECT iUserNo, vGroup FROM Sys_SystemUser WHERE vGroup LIKE " + quoted("%" + Code + "%");
}

std::string TRightsModel::RemoveRole(const std::string& Groups, const std::string& Code)
{
    std::string result;
    // Entries are compared two characters at a time, the length of a role code. "A1B2;C3" less
    // "A1" gives "B2;C3", and less "C3" gives "A1B2": an entry left empty is dropped together with
    // its ";".
    for (const std::string& entry : splitAt(Groups, ';')) {
        std::string kept;
        // An entry may hold several codes run together.
        for (std::size_t at = 0; at < entry.size(); at += 2)
            if (entry.compare(at, 2, Code) != 0)
                kept += entry.substr(at, 2);
        if (!kept.empty())
            result += (result.empty() ? "" : ";") + kept;
    }
    return result;
}

// One comma replaces the name and its two commas, so the neighbours stay enclosed: ",an,li," less
// "an" becomes ",li,". A sole name leaves ",", which MergeIntoAllowedList later treats as an empty
// list. charindex compares literally, so "%" or "_" in a name is no wildcard.
std::string TRightsModel::UserRemovalStatement(const std::string& UserName)
{
    return "update Sys_Functions set vAllowedUsers=replace(vAllowedUsers," + quoted("," + UserName + ",") + "," + "','"
        + ")" + " WHERE charindex(" + quoted("," + UserName + ",") + ",vAllowedUsers)>0";
}
