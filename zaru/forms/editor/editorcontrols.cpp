/*
 * Sorts the editor's controls into kinds and uses the kind twice: to name the texts a control
 * gives its check row, and to fill the control from such a row. FillFromCheckRow branches on
 * KindOf first and on vFieldType second; trees go on to fillTree, which takes rows from the
 * departments, a query or an XML file and hands them to LoadTree. Nothing is stored here, but the
 * user dataset shared through TGlobal has its cursor moved.
 */
#include "zaru/forms/editor/editorcontrols.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/xmldatapacket.h"
#include "platform/text/pathresolver.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <memory>

namespace {

// A missing column reads as empty text, so a row without vFieldType simply matches none of the
// types.
std::string fieldText(TDataSet& row, const char* name)
{
    const tarvix::dataset::Field* field = row.findField(name);
    return field ? field->asString() : std::string();
}

QStringList linesOf(const TStringList& items)
{
    QStringList lines;
    for (std::size_t i = 0; i < items.count(); ++i)
        lines << QString::fromStdString(items.at(i));
    return lines;
}

// The ";"-separated choices as lines (a trailing ";" adds none).
QStringList choicesOf(const std::string& choices)
{
    std::string text = choices;
    // "A;B;" becomes "A\nB\n": the last newline ends the line of B and starts no further one.
    std::replace(text.begin(), text.end(), ';', '\n');
    TStringList items;
    items.setText(text);
    return linesOf(items);
}

// Passes the row's check field and dictionary text on to SetItemsBySQL. oneRow is true for "枚举字典"
// and false for "字典".
QStringList dictionaryItems(const std::string& table, TDataSet& row, bool oneRow)
{
    TStringList items;
    TClientUtils::SetItemsBySQL(table, fieldText(row, "vCheckField"), fieldText(row, "vMatchDictionary"), items, oneRow);
    return linesOf(items);
}

// Walks the shared user dataset from its first row and leaves it at the end, so a caller must not
// rely on its position. Without a dataset the list is empty.
QStringList userNames()
{
    QStringList names;
    if (TClientDataSet* users = TGlobal::GetInstance()->GetUserDataset(false))
        for (users->first(); !users->eof(); users->next())
            names << QString::fromStdString(users->fieldByName("vUserName").asString());
    return names;
}

// The tree is cleared before anything can fail, so each early return leaves it empty rather than
// showing nodes of an earlier fill.
void fillTree(TTreeComboBox* tree, TDataSet& row, IConnection* connection)
{
    tree->Tree()->clear();
    // The control's own hint decides here, before the row's field type is looked at: a department
    // tree ignores vFieldType and vMatchDictionary.
    if (HintOf(tree) == "部门") {
        TEditorControls::LoadTree(tree, TGlobal::GetInstance()->GetDepartmentDataset(false));
        return;
    }
    const std::string type = fieldText(row, "vFieldType");
    const std::string source = fieldText(row, "vMatchDictionary");
    if (type == "字典") {
        if (source.empty() || !connection)
            return;
        // The unique_ptr frees the dataset on every way out, the return in the handler included.
        std::unique_ptr<TClientDataSet> rows(connection->NewClientDataSet(nullptr));
        try {
            connection->RefreshQuery(rows.get(), source);
        } catch (const std::exception&) {
            return; // a dictionary that does not open leaves the tree empty
        }
        TEditorControls::LoadTree(tree, rows.get());
    } else if (type == "XML字典") {
        TClientDataSet rows;
        try {
            // Both steps can throw: finding the path and reading the file. PathError is caught
            // first, so that a name outside the folder gets its own message and not the general
            // read error.
            tarvix::dataset::loadAnyDataSetFile(rows, TEditorControls::XmlDictionaryFile(sParDir, source));
        } catch (const tarvix::text::PathError&) {
            ShowMessage("XML字典“" + source + "”不在REDav目录下，不能读取！");
            return;
        } catch (const std::exception& e) {
            ShowMessage("XML字典“" + source + "”读取错误：" + e.what());
            return;
        }
        TEditorControls::LoadTree(tree, &rows);
    }
}

} // namespace

// The first cast that succeeds decides, so a class derived from another one tested here has to
// stand before its base. A null Control fails every cast and gives Other.
TEditorControls::TKind TEditorControls::KindOf(const QWidget* Control)
{
    if (qobject_cast<const TKVBSuperEdit*>(Control))
        return TKind::LookupEdit;
    if (qobject_cast<const TFieldEdit*>(Control))
        return TKind::Edit;
    if (qobject_cast<const TFieldComboBox*>(Control))
        return TKind::ComboBox;
    if (qobject_cast<const TDateTextEdit*>(Control))
        return TKind::DateEdit;
    if (qobject_cast<const TFieldMemo*>(Control))
        return TKind::Memo;
    if (qobject_cast<const TTreeComboBox*>(Control))
        return TKind::TreeComboBox;
    if (qobject_cast<const TCheckListBox*>(Control))
        return TKind::CheckList;
    if (qobject_cast<const TMultiColumnComboBox*>(Control))
        return TKind::MultiColumn;
    return TKind::Other;
}

TEditorControls::TCheckRowTexts TEditorControls::CheckRowTexts(const QWidget* Control)
{
    switch (KindOf(Control)) {
    case TKind::Edit:
    case TKind::ComboBox:
    case TKind::DateEdit:
    case TKind::LookupEdit:
        return {TextHintOf(Control), HintOf(Control)};
    case TKind::Memo:
    case TKind::TreeComboBox:
    case TKind::CheckList:
        return {HintOf(Control), HintOf(Control)};
    default:
        return {};
    }
}

bool TEditorControls::TakesCheckRow(const QWidget* Control)
{
    // isVisible() would not do here: Qt reports it false for a control whose parent is hidden,
    // such as one on a tab page that is not selected.
    return !HiddenByCode(Control) && Control->focusPolicy() != Qt::NoFocus;
}

// Reads Row where it stands and does not move it. The static_casts below rely on KindOf, which has
// already established the class with qobject_cast.
void TEditorControls::FillFromCheckRow(
    QWidget* Control, TDataSet& Row, const std::string& TableName, IConnection* Connection)
{
    const std::string type = fieldText(Row, "vFieldType");
    switch (KindOf(Control)) {
    case TKind::ComboBox: {
        auto* combo = static_cast<TFieldComboBox*>(Control);
        // Clearing happens inside each branch, so a combo box with a different field type keeps
        // the items it was designed with.
        if (type == "字典" || type == "枚举字典") {
            combo->clear();
            combo->addItems(dictionaryItems(TableName, Row, type == "枚举字典"));
        } else if (type == "枚举") {
            combo->clear();
            combo->addItems(choicesOf(fieldText(Row, "vFieldChoices")));
        } else if (type == "用户") {
            combo->clear();
            combo->addItems(userNames());
        }
        combo->addItem(QString());
        // Qt selects the first item added to an empty combo box; -1 undoes that, so the control
        // starts with no choice made.
        combo->setCurrentIndex(-1);
        break;
    }
    case TKind::CheckList: {
        auto* list = static_cast<TCheckListBox*>(Control);
        // Other field types leave the check list as it is. Unlike a combo box it gets no empty
        // item, since unchecking every entry already means no choice.
        if (type == "枚举")
            list->SetItems(choicesOf(fieldText(Row, "vFieldChoices")));
        else if (type == "字典" || type == "枚举字典")
            list->SetItems(dictionaryItems(TableName, Row, type == "枚举字典"));
        break;
    }
    case TKind::MultiColumn: {
        if (type != "字典" || !Connection)
            break;
        auto* combo = static_cast<TMultiColumnComboBox*>(Control);
        // An exception from this query goes on to the caller, whereas fillTree catches one from
        // its own query and leaves the tree empty.
        std::unique_ptr<TClientDataSet> rows = Connection->OpenQuery(fieldText(Row, "vMatchDictionary"));
        for (rows->first(); !rows->eof(); rows->next()) {
            std::vector<std::string> columns;
            for (std::size_t c = 0; c < rows->fieldCount(); ++c)
                columns.push_back(rows->field(c).asString());
            combo->AddRow(columns);
        }
        break;
    }
    case TKind::LookupEdit:
        // Only the statement is stored; no query runs at this point.
        if (type == "字典")
            static_cast<TKVBSuperEdit*>(Control)->SQLs = fieldText(Row, "vMatchDictionary");
        break;
    case TKind::TreeComboBox:
        fillTree(static_cast<TTreeComboBox*>(Control), Row, Connection);
        break;
    default:
        break;
    }
}

// Resolves in two steps, so the name is held to REDav and not merely to the installation root:
// "../other.xml" would still lie below the root, but it leaves the folder and raises PathError.
std::filesystem::path TEditorControls::XmlDictionaryFile(const std::string& InstallRoot, const std::string& Name)
{
    const std::filesystem::path folder = tarvix::text::PathResolver(InstallRoot).resolve("REDav");
    // An empty name points to no file, and raising the same error type lets fillTree report it
    // like any other bad name.
    if (Name.empty())
        throw tarvix::text::PathError("没有文件名");
    return tarvix::text::PathResolver(folder).resolve(Name);
}

// Null or closed rows leave the tree untouched; emptying it beforehand is up to the caller.
void TEditorControls::LoadTree(TTreeComboBox* Tree, TDataSet* Rows)
{
    if (!Rows || !Rows->active())
        return;
    TClientUtils::LoadTreeView(nullptr, Tree->Tree(), Rows);
    // Has to follow the loading, because expandAll affects only nodes that already exist.
    Tree->Tree()->expandAll();
}
