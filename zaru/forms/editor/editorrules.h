#pragma once

// The decisions of the record editor, without widgets: tab-sheet rights, per-field change
// rights, which buttons are enabled, the statements the editor sends, the print menu and its
// links. The editor window asks these and only wires their answers up.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Who asks: the login name and the role codes run together.
struct TEditorUser {
    std::string UserName;
    std::string Groups;
};

class ZARU_EXPORT TEditorRules {
public:
    TEditorRules() = delete;

    // A right row grants: shared, one of the user's roles in vAllowedGroups, or the user listed
    // whole in vAllowedUsers, in either form the system stores (",a,b," or the picker's "a;b;").
    static bool RowGrants(TDataSet& Row, const TEditorUser& User);

    // The view right ("查看") of a tab sheet by caption from the Sys_PageControl rows: nothing when
    // no row speaks of the sheet (it stays as designed). Without rows (none, or not loaded) nothing.
    static std::optional<bool> ViewRight(TDataSet* PageRows, const std::string& Caption, const TEditorUser& User);
    // The change right ("修改"): granted unless a row speaks of the sheet and refuses.
    static bool ChangeRight(TDataSet* PageRows, const std::string& Caption, const TEditorUser& User);

    // The columns of the current record of Current that may not be changed by the user: changed
    // from a value that was not empty in Snapshot, with a check row (vCheckField) whose
    // vAllowedUsers is not empty and does not name the user.
    static std::vector<std::string> RefusedChanges(
        TDataSet& Snapshot, TDataSet& Current, TDataSet* CheckInputRows, const std::string& UserName);

    struct TButtons {
        bool New, Edit, Delete, Copy, Print, Save, Cancel;
    };
    // Browse: new; with a record also edit, delete, copy and print. Otherwise save and cancel.
    static TButtons Enablement(bool Browse, std::int32_t KeyNo);
    struct TListEditButtons {
        bool Edit, Delete, Copy, Save, Cancel;
    };
    // The list window with an editor panel (its new button keeps its state): edit when browsing
    // a row that may be edited, delete and copy with a row, save and cancel while editing.
    static TListEditButtons ListEditEnablement(bool Browse, std::int32_t CurrentKey, bool CanEdit, bool CanDelete);
    struct TSteps {
        bool Back, Next;
    };
    // Stepping through the opening list: only in browse state, back above the first row, next below
    // the last. No list: neither.
    static TSteps StepEnablement(bool HasList, bool Browse, int RecordCount, int RecNo);

    // The uniqueness test of one field: its value in other live rows. Owner and Deleted say whether
    // the record has vOwner and bDeleted; Inserting leaves the own key out of the condition.
    static std::string UniqueSQL(const std::string& CheckField, const std::string& TableName, const std::string& Value,
        bool Owner, bool Deleted, bool Inserting, const std::string& KeyField, std::int32_t KeyNo);
    static std::string CheckCanDeleteSQL(const std::string& ReceiptType, std::int32_t KeyNo);
    static std::string AutoTaskCountSQL(
        const std::string& UserName, const std::string& ReceiptType, const std::string& TableName);
    static std::string MasterSQL(const std::string& TableName, const std::string& KeyField, std::int32_t KeyNo);

    // The print-menu entries of a function the user may use, in vCode order: shared, the user
    // listed (either form, whole), or one of the user's roles.
    static std::string PrintMenuSQL(const std::string& FunctionName, const TEditorUser& User);
    struct TPrintEntry {
        std::string Caption;
        std::string Hint;
        int Tag = 0; // 1: export after approval (bSignExcel)
        std::vector<TPrintEntry> Items;
    };
    // Rows (Caption, Hint, bSignExcel) as a menu: "组.项" nests "项" under the top-level entry "组"
    // (made when missing); a caption whose first "." is its first character stays whole on top.
    static std::vector<TPrintEntry> PrintMenu(TDataSet* Rows);
    static std::string PrintLink(const std::string& ReceiptType, int Tag, const std::string& Action,
        const std::string& TableName, const std::string& KeyField, std::int32_t KeyNo);
};
