/*
 * Keeps one editor panel in step with the current row of a paged list. A scroll or a cell click
 * leads to RowSelected, which fills the tab sheets; a save posts the sheets' values back through
 * the same dataset, as a new record when CurrentKey is 0 and as a change otherwise. Unsaved input
 * is found by comparing the controls with the snapshot in FShownValues, and FShownRow tells which
 * row that snapshot stands for. Code that fills the panel therefore has to end in PanelShown.
 * FSaving and FMoving silence RowSelected while the window's own work moves the cursor.
 */
#include "zaru/forms/listedit/wlisteditfm.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/functionmeta.h"
#include "zaru/forms/editor/editorrules.h"
#include "zaru/forms/search/quicksearchbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Resets a flag when the scope ends, however it ends.
class FlagScope {
public:
    // The flag is cleared at the end, not put back to its earlier value, so two scopes on one flag
    // must not nest.
    explicit FlagScope(bool& Flag)
        : FFlag(Flag)
    {
        FFlag = true;
    }
    ~FlagScope() { FFlag = false; }

private:
    bool& FFlag;
};

} // namespace

TWListEditFm::TWListEditFm(QWidget* Parent)
    : TPagedListFm(Parent)
    , TRecordPanel(CurrentKey)
{
    setWindowTitle("列表编辑");
    WireRecordButtons(
        [this] {
            if (MayReplaceRows() && CheckCanAdd()) {
                // The key is dropped only after unsaved input is settled: storing that input still
                // needs the old key to tell a change from a new record.
                CurrentKey = 0;
                StartNewRow();
            }
        },
        [this] { BtnEditClick(); }, [this] { BtnDeleteClick(); });
    BtnSave = AddTool("BtnSave", "保存", QStyle::SP_DialogSaveButton, [this] { BtnSaveClick(); });
    BtnCopy = AddTool("BtnCopy", "复制", QStyle::SP_FileLinkIcon, [this] {
        // A copy counts only if the click turned a real key into 0. With key 7 before and 0 after,
        // FCopied is set; with 0 before, it stays as it was.
        const bool copying = CurrentKey != 0;
        BtnCopyClick();
        FCopied = FCopied || (copying && CurrentKey == 0);
    }, "Font");
    BtnCancel = AddTool("BtnCancel", "取消", QStyle::SP_DialogCancelButton, [this] { BtnCancelClick(); });
    AddExitButton();

    Panel2 = MakeSearchBar(TQuickSearchVariant::ListEdit, this);
    Panel6 = MakePagingBar({true, false}, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    Panel1 = new QWidget(split);
    Panel1->setObjectName("Panel1");
    PageControlMaster = new QTabWidget(Panel1);
    PageControlMaster->setObjectName("PageControlMaster");
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(PageControlMaster);
    TabSheetBase = AddSheet("基本信息", "TabSheetBase");
    KVBDBGrid = MakeListGrid(split, "KVBDBGrid", &DataSourceMain, false);
    // The panel keeps the height its sheets need; the grid takes the rest.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(W7ToolBar1);
    layout->addWidget(Panel2);
    layout->addWidget(Panel6);
    layout->addWidget(split, 1);

    // A click on the row that is already current causes no scroll, so afterScroll alone would not
    // bring that row back into the panel after a cancel or a save.
    KVBDBGrid->OnCellClick = [this](TColumn*) { RowSelected(); };
    KVBDBGrid->formLoaded();
}

TWListEditFm::~TWListEditFm()
{
    // The scroll handler captures this, and the grid uses DataSourceMain. Both ties are cut here
    // because the members are destroyed before the base widget deletes its children.
    if (ListDataset)
        ListDataset->afterScroll = nullptr;
    KVBDBGrid->SetDataSource(nullptr);
}

// The tab widget takes ownership of the sheet. Reading, saving, clearing and comparing all walk
// the tabs, so a sheet added here takes part in them without further wiring.
QWidget* TWListEditFm::AddSheet(const QString& Caption, const QString& Name)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(Name);
    PageControlMaster->addTab(sheet, Caption);
    return sheet;
}

// ---- creation and metadata

void TWListEditFm::CreateOnce()
{
    UserName = TGlobal::GetInstance()->UserName;
    InitPageSizes();
    InitTBField();
    InitActionRight();
    InitPageData();
}

// Check rows already set by this point are kept; the lookup by TableName is only the fallback.
void TWListEditFm::InitTBField()
{
    FunctionRow = TFunctionMeta::LoadRow(FunctionName);
    TakeFunctionMeta();
    if (!CheckInputRows)
        CheckInputRows = TFunctionMeta::LoadTableCheckRows(TableName);
}

void TWListEditFm::InitPageData()
{
    PageControlMaster->setCurrentIndex(0);
}

void TWListEditFm::FormActivate()
{
    Panel2->SetDatesToday();
    FollowPageSizeOption();
}

void TWListEditFm::closeEvent(QCloseEvent* Event)
{
    // Asked while the dataset still exists, since a Yes saves through it.
    if (!MayReplaceRows()) {
        Event->ignore();
        return;
    }
    CheckInputRows = nullptr;
    // Everything that refers to the dataset lets go before FList frees it. With ListDataset null,
    // a later PrepareList builds a new one.
    if (ListDataset)
        ListDataset->afterScroll = nullptr;
    DataSourceMain.setDataSet(nullptr);
    ListDataset = nullptr;
    FList.reset();
    Event->accept();
}

// ---- loading

void TWListEditFm::PrepareList()
{
    FormCreate();
    if (ListDataset)
        return;
    FList.reset(GetFormConnection()->NewClientDataSet(nullptr));
    ListDataset = FList.get();
    ListDataset->afterScroll = [this](TDataSet&) { RowSelected(); };
    DataSourceMain.setDataSet(ListDataset);
}

void TWListEditFm::RefreshData()
{
    // This must precede the fetch: a Yes posts to the row the panel stands on, and the fetch
    // replaces the rows.
    if (!MayReplaceRows())
        return;
    TPagedListFm::RefreshData();
    if (!ListHasRecords())
        StartNewRow();
}

void TWListEditFm::RefreshPage()
{
    if (!ListDataset)
        return;
    // Without a key from the fetch, CurrentKey keeps its value.
    if (const std::optional<std::int32_t> key = FetchPage())
        CurrentKey = *key;
    if (!Panel2->isHidden() && !Panel2->Prepared())
        PrepareSearchFields(nullptr, SearchKind);
}

void TWListEditFm::RowSelected()
{
    if (FSaving || FMoving || !ListDataset || !ListDataset->active())
        return;
    // The cursor has already moved by now, so the row the input belongs to is known only from
    // FShownRow.
    const tarvix::dataset::Bookmark here = ListDataset->bookmark();
    if (PanelChanged()) {
        // A click on the row the panel stands on (or a sort) leaves the input where it is.
        if (here == FShownRow)
            return;
        const int answer = AskToStore();
        if (answer != mrYes && answer != mrNo) {
            MoveCursor(FShownRow);
            return;
        }
        if (answer == mrYes) {
            // The changes belong to the row they were typed on; a new row is appended wherever.
            if (EditState == esEdit)
                MoveCursor(FShownRow);
            // Example: input typed on row 3, click on row 5, answer Yes. The cursor returns to 3,
            // the panel is stored there, then the cursor goes on to 5 and that row is read below.
            // If the store fails, the cursor stays on 3 with the input intact.
            const bool stored = StorePanel();
            MoveCursor(stored ? here : FShownRow);
            if (!stored)
                return;
        }
    }
    // A missing key column counts as key 0, and then the panel is left as it is.
    const tarvix::dataset::Field* key = ListDataset->findField(KeyField);
    CurrentKey = key ? key->asInteger() : 0;
    if (CurrentKey == 0)
        return;
    if (ListHasRecords())
        ReadMasterData();
    // Set before ControlEditState, which opens the sheets according to EditState.
    EditState = esEdit;
    ControlEditState(false);
    FShownRow = ListDataset->bookmark();
    PanelShown();
}

bool TWListEditFm::MoveCursor(const tarvix::dataset::Bookmark& Row)
{
    if (!ListDataset || !ListDataset->bookmarkValid(Row))
        return false;
    // Without the flag, the scroll caused here would run RowSelected again from inside
    // RowSelected.
    const FlagScope moving(FMoving);
    if (ListDataset->bookmark() != Row)
        ListDataset->gotoBookmark(Row);
    return true;
}

// ---- unsaved input

QStringList TWListEditFm::PanelValues() const
{
    // Values are listed by tab and then in child order, so two snapshots compare position by
    // position. The search is recursive: spin boxes and date edits have no branch of their own but
    // are caught through their inner line edit. A combo box gives index and text, because either
    // can change alone.
    QStringList values;
    for (int i = 0; i < PageControlMaster->count(); ++i)
        for (const QWidget* control : PageControlMaster->widget(i)->findChildren<QWidget*>()) {
            if (const auto* edit = qobject_cast<const QLineEdit*>(control))
                values << edit->text();
            else if (const auto* combo = qobject_cast<const QComboBox*>(control))
                values << QString::number(combo->currentIndex()) + ":" + combo->currentText();
            else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
                values << (button->isCheckable() && button->isChecked() ? "1" : "0");
            else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
                values << memo->toPlainText();
            else if (const auto* rich = qobject_cast<const QTextEdit*>(control))
                values << rich->toPlainText();
            else if (const auto* list = qobject_cast<const QListWidget*>(control)) {
                // One digit per item, 0 unchecked, 1 partial, 2 checked: three items with the
                // outer two checked give "202". Moving the selection alone is no change.
                QString checks;
                for (int row = 0; row < list->count(); ++row)
                    checks += QString::number(list->item(row)->checkState());
                values << checks;
            } else if (const auto* tree = qobject_cast<const QTreeWidget*>(control)) {
                QString checks;
                // The iterator accepts no const tree; nothing is altered through it.
                for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
                    checks += QString::number((*it)->checkState(0));
                values << checks;
            }
        }
    return values;
}

void TWListEditFm::PanelShown()
{
    // Call this after the last write to the controls, or a value set later would count as typed.
    FShownValues = PanelValues();
    FCopied = false;
}

bool TWListEditFm::PanelChanged() const
{
    // A copy leaves the controls equal to the snapshot, so only FCopied shows that there is
    // something to save.
    return EditState != esBrowse && (FCopied || PanelValues() != FShownValues);
}

int TWListEditFm::AskToStore() const
{
    return MessageBoxDlg(
        "数据尚未保存，是否保存？", "Tarvix提示", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel);
}

bool TWListEditFm::StorePanel()
{
    if (!CheckInputData())
        return false;
    DoSave();
    // DoSave returns nothing, so success is read from the state, which it sets to esBrowse only
    // after the post went through. This relies on entering in another state, which PanelChanged
    // ensures for the callers.
    return EditState == esBrowse;
}

void TWListEditFm::RevertPanel()
{
    if (EditState == esInsert) {
        StartNewRow();
        return;
    }
    // The cursor goes back first because ReadMasterData reads the current row. If that row is
    // gone, the controls keep their values, which then count as unchanged.
    if (ListHasRecords() && MoveCursor(FShownRow))
        ReadMasterData();
    PanelShown();
}

bool TWListEditFm::MayReplaceRows()
{
    if (!PanelChanged())
        return true;
    switch (AskToStore()) {
    case mrYes:
        // A failed check or save answers false, so the caller leaves the rows alone.
        return StorePanel();
    case mrNo:
        RevertPanel();
        return true;
    default:
        return false;
    }
}

void TWListEditFm::StartNewRow()
{
    // Taken before DoAdd, so that staying on the new row can put the cursor back where it was
    // begun.
    FShownRow = ListHasRecords() ? ListDataset->bookmark() : tarvix::dataset::Bookmark();
    DoAdd();
    PanelShown();
}

void TWListEditFm::ApplinkInit(TObject*, const char*, bool& Handled)
{
    Handled = true;
    FormCreate();
    RefreshData();
}

// ---- states

void TWListEditFm::ControlEditState(bool Browse)
{
    const TEditorRules::TListEditButtons buttons
        = TEditorRules::ListEditEnablement(Browse, CurrentKey, CheckCanEdit(), CheckCanDelete());
    BtnEdit->setEnabled(buttons.Edit);
    BtnDelete->setEnabled(buttons.Delete);
    BtnSave->setEnabled(buttons.Save);
    BtnCancel->setEnabled(buttons.Cancel);
    BtnCopy->setEnabled(buttons.Copy);
    // The sheets follow EditState, not the Browse argument, which only feeds the button rules.
    for (int i = 0; i < PageControlMaster->count(); ++i)
        PageControlMaster->widget(i)->setEnabled(EditState != esBrowse);
}

bool TWListEditFm::CheckCanDelete()
{
    // A derived false both disables the button and stops BtnDeleteClick.
    return true;
}

bool TWListEditFm::CheckInputData()
{
    // DoSave does not call this check itself; BtnSaveClick and StorePanel do so before it.
    return true;
}

void TWListEditFm::DoEdit()
{
    if (!ListHasRecords())
        return;
    // The change starts from the row as stored, never from what is left in the panel.
    ReadMasterData();
    TRecordPanel::DoEdit();
    FShownRow = ListDataset->bookmark();
    PanelShown();
}

void TWListEditFm::DoCancel()
{
    // Dropped first, so the key and values read below come from the row that remains.
    DropPendingRow();
    EditState = esBrowse;
    // The row the grid shows selected comes back into the panel; a new row begun on it goes.
    const tarvix::dataset::Field* key = ListHasRecords() ? ListDataset->findField(KeyField) : nullptr;
    // The button rules in ControlEditState read CurrentKey, so it is settled before that call.
    CurrentKey = key ? key->asInteger() : 0;
    ControlEditState(true);
    if (CurrentKey != 0 && ReadMasterData())
        FShownRow = ListDataset->bookmark();
    else {
        ClearData();
        FShownRow = {};
    }
    PanelShown();
}

void TWListEditFm::ClearData()
{
    // Hidden sheets are cleared too, although reading and saving skip them.
    for (int i = 0; i < PageControlMaster->count(); ++i)
        TClientUtils::ClearControl(PageControlMaster->widget(i));
}

bool TWListEditFm::ReadMasterData()
{
    // Stops at the first sheet that fails; the sheets before it are already filled.
    for (int i = 0; i < PageControlMaster->count(); ++i)
        if (PageControlMaster->isTabVisible(i)
            && !TClientUtils::ReadPanelData(PageControlMaster->widget(i), ListDataset, KeyField))
            return false;
    return true;
}

bool TWListEditFm::SaveMasterData()
{
    // A false answer reaches PostRecord through the callback in DoSave. Controls on hidden sheets
    // are not written.
    for (int i = 0; i < PageControlMaster->count(); ++i)
        if (PageControlMaster->isTabVisible(i)
            && !TClientUtils::SavePanelData(PageControlMaster->widget(i), ListDataset, KeyField))
            return false;
    return true;
}

// ---- saving and deleting

void TWListEditFm::DropPendingRow()
{
    // Cancelling in browse state does nothing.
    if (ListDataset)
        ListDataset->cancel();
}

void TWListEditFm::DoSave()
{
    PrepareList();
    const FlagScope saving(FSaving);
    // A row saved once has its key: saving it again changes that record.
    const bool adding = CurrentKey == 0;
    // On failure EditState is left alone, so the input stays open and StorePanel can tell. The
    // adding flag was taken before the post because a new row has its key afterwards, and the
    // recount still depends on it.
    if (!PostRecord(GetFormConnection(), ListDataset, TableName, KeyField, adding, nullptr,
            [this] { return SaveMasterData(); }))
        return;
    EditState = esBrowse;
    ControlEditState(true);
    // Taken after the post, so a new row's own place replaces that of the row it was begun on.
    FShownRow = ListDataset->bookmark();
    PanelShown();
    // The new row stays in the list as typed; the count takes it in.
    if (adding)
        Recount();
}

void TWListEditFm::DoDeleteData()
{
    // A result of 0 becomes an exception, which makes BtnDeleteClick skip the reload and show its
    // message.
    if (GetFormConnection()->DoDeleteEx(TableName.c_str(), "", KeyField.c_str(), "", CurrentKey) == 0)
        throw std::runtime_error("删除时出现异常！");
}

// ---- the toolbar

void TWListEditFm::BtnSaveClick()
{
    if (EditState != esBrowse && CheckInputData())
        DoSave();
}

void TWListEditFm::BtnCancelClick()
{
    DoCancel();
}

void TWListEditFm::BtnDeleteClick()
{
    if (!CheckCanDelete())
        return;
    if (MessageBoxDlg("确定删除?", "Tarvix提示", TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    try {
        DoDeleteData();
        // In browse state PanelChanged is false, so RefreshData does not ask about input typed on
        // the deleted row.
        EditState = esBrowse;
        ControlEditState(false);
        RefreshData();
    } catch (const std::exception&) {
        ShowMessage("删除时出现异常！");
    }
}

