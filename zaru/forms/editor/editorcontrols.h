#pragma once

// What the record editor does with each kind of control on its pages: which column and caption
// a control records in its check row at the first use of a receipt type, and how a check row
// fills it (list items, lookup statements, trees from the departments, from SQL or from an
// "XML字典" file below the installation root's REDav folder).

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <filesystem>
#include <string>

class IConnection;
class TTreeComboBox;

class ZARU_EXPORT TEditorControls {
public:
    TEditorControls() = delete;

    enum class TKind { Edit, ComboBox, DateEdit, LookupEdit, Memo, TreeComboBox, CheckList, MultiColumn, Other };
    static TKind KindOf(const QWidget* Control);

    // An edit, combo box, date edit or lookup edit: its text hint and hint; a memo, tree combo box
    // or check list: its hint for both; any other kind: neither.
    struct TCheckRowTexts {
        std::string CheckField;
        std::string Caption;
    };
    static TCheckRowTexts CheckRowTexts(const QWidget* Control);
    // Gets a check row of its own when the receipt type is first used: focusable, shown.
    static bool TakesCheckRow(const QWidget* Control);

    // Fills Control as the check row at Row's current record says (vFieldType, vMatchDictionary,
    // vFieldChoices, vCheckField). Combo boxes always end with an empty item.
    static void FillFromCheckRow(
        QWidget* Control, TDataSet& Row, const std::string& TableName, IConnection* Connection);

    // The file an "XML字典" names, below the REDav folder of the installation root (any letter
    // case); a name that would leave that folder (absolute, "..", a link out) raises PathError.
    static std::filesystem::path XmlDictionaryFile(const std::string& InstallRoot, const std::string& Name);
    // Nodes "code|name" from the first two columns, each below the nearest node before it whose
    // code its own holds.
    static void LoadTree(TTreeComboBox* Tree, TDataSet* Rows);
};
