#pragma once

// What the rights console computes without its widgets: the module of functions with its groups
// and their functions, the marks and colours of the rights grid per mode, the rules of toggling
// and selecting all, the lines of a save and the statements and list merges that store them, the
// action columns and their stored text, and the statements that take a deleted role or user out
// of every list that grants something.

#include <string>
#include <vector>

enum class TRightsMode { Role, User };

// A module of grantable things: a table whose rows carry allowed lists.
struct TModuleAttrib {
    std::string Caption;
    std::string Table;
    std::string KeyField = "iNo";
    std::string NameField = "vFunctionName";
    std::string AllowedGroupsField = "vAllowedGroups";
    std::string AllowedUsersField = "vAllowedUsers";
    std::string OrderField;
    std::string Separator = ".";
    bool VisibleOnly = false;
    std::string CaptionField; // empty: the name column stands for it
};

// One row of a module's table as the console reads it.
struct TFunctionRow {
    std::string FunctionName;
    std::string Alias;
    std::string Order;
    std::string AllowedGroups;
    std::string AllowedUsers;
};

struct TFuncAttrib {
    std::string FunctionName;
    std::string AllowedGroups;
    std::string AllowedUsers;
    std::string Caption;
};

struct TGroupFunction {
    std::string ShortName; // part 1 of the caption
    TFuncAttrib Func;
};

struct TRightMarks {
    std::string Mark; // "", "●" or "√"
    bool Grey = false;
};

struct TActionColumn {
    std::string Name;
    std::string Caption;
};

struct TRightLine {
    std::string FunctionName;
    bool Granted = false;
};

class TRightsModel {
public:
    static constexpr const char* RoleMark = "●";
    static constexpr const char* UserMark = "√";
    static constexpr const char* CanRunColumn = "CanRun";

    static std::string Mark(TRightsMode Mode);
    // RGB(225, 225, 225) as the platform's colour text, for the grid's "TColor" column.
    static std::string GreyColor();

    // The console's one module: "功能" over Sys_Functions, captions from vAlias, ordered by vOrder,
    // visible rows only.
    static TModuleAttrib FunctionModule();

    // Part Index of Text split at the module's separator (without one: the module's caption, then
    // the text); empty when there is no such part.
    static std::string GetNamePart(const TModuleAttrib& Module, const std::string& Text, int Index);
    // The caption of a row: its alias, or its name when the alias is empty.
    static std::string CaptionOf(const TFunctionRow& Row);
    // The groups of the module: part 0 of the captions, each once, ordered by "order=caption" as
    // text.
    static std::vector<std::string> GetModuleGroups(const TModuleAttrib& Module, const std::vector<TFunctionRow>& Rows);
    // The functions of a group (captions beginning with Group + separator), ordered by part 1 of
    // their order as text.
    static std::vector<TGroupFunction> GetGroupFunctions(
        const TModuleAttrib& Module, const std::vector<TFunctionRow>& Rows, const std::string& Group);

    // Role mode: Who is the role code; user mode: the user's name, UserGroups the user's roles. A
    // function reached through one of the user's roles is marked "●" on grey.
    static TRightMarks GetRightMarks(
        TRightsMode Mode, const std::string& Who, const std::vector<std::string>& UserGroups, const TFuncAttrib& Func);
    // A click on a mark cell: empty and the mode's mark swap; "●" in user mode stays.
    static std::string Toggled(TRightsMode Mode, const std::string& Cell);
    // "全选" (Select) or "全清" on one mark cell; in user mode a "CanRun" cell holding "●" stays.
    static std::string AfterSelectAll(TRightsMode Mode, const std::string& Cell, bool IsCanRun, bool Select);

    // "Insert=新增;Edit=修改" → the action columns, in that order; pairs without a name are skipped.
    static std::vector<TActionColumn> ParseActionRights(const std::string& Option);
    // "[" + name + "]" of each marked column, run together in column order.
    static std::string ActionText(const std::vector<std::string>& MarkedColumns);
    static bool HasAction(const std::string& Actions, const std::string& Column);
    // The stored action rights of the role (role mode) or user for the functions whose alias
    // begins with Group + ".".
    static std::string ActionRightsQuery(TRightsMode Mode, const std::string& Who, const std::string& Group);

    // One line per function row: granted when its "CanRun" cell holds the mode's mark.
    static TRightLine RightLine(TRightsMode Mode, const std::string& FunctionName, const std::string& CanRunCell);
    // Takes Value out of Column of the named functions in one statement.
    static std::string RemovalStatement(const TModuleAttrib& Module, const std::string& Value,
        const std::string& Separator, const std::string& Column, const std::vector<std::string>& FunctionNames);
    // The statement that writes a granted function's list: Value merged into the list it holds.
    static std::string GrantStatement(const TModuleAttrib& Module, const std::string& Column,
        const std::string& FunctionName, const std::string& Stored, const std::string& Value,
        const std::string& Separator);
    // The statement that stores the action text of a function for a role (role mode: Who is its
    // code) or a user: an update of the stored row with that key, an insert when there is none
    // (StoredKey empty); empty when the stored text is already the same.
    static std::string ActionRightStatement(TRightsMode Mode, const std::string& Who,
        const std::string& FunctionName, const std::string& Actions, const std::string& StoredKey,
        const std::string& StoredActions);
    // Value added to an allowed list: entries sorted as text, each once, empty ones dropped;
    // with a separator each entry is enclosed in it (",an,li,"), without one the entries (pieces
    // as long as Value) run together ("A0B1C2").
    static std::string MergeIntoAllowedList(
        const std::string& List, const std::string& Value, const std::string& Separator);

    // Statements taking a deleted role's code out of every list that grants by role, and its
    // action rights. A plain replace is exact: codes are letter-digit pairs run together, so no
    // code straddles two others.
    static std::vector<std::string> RoleRemovalStatements(const std::string& Code);
    // The users whose roles may hold the code.
    static std::string RoleMembersQuery(const std::string& Code);
    // A user's ";"-separated roles less the code.
    static std::string RemoveRole(const std::string& Groups, const std::string& Code);
    // Takes a deleted user's name out of the functions' allowed users.
    static std::string UserRemovalStatement(const std::string& UserName);
};
