/*
 * Shows the rows of one table in a read-only grid and passes adding and editing to TFormDictInput,
 * which works on the same data set. ApplinkInit has to run first: it takes the table name from the
 * link, runs the query and finds the key column. RefreshData repeats that query after a dialog
 * closed with OK, after a delete and when the window is activated. UpdateButtons follows each load
 * and each move of the cursor.
 */
#include "plugins/dictionary/minieditorfm.h"

#include "plugins/dictionary/dictlinkparams.h"
#include "plugins/dictionary/dictmanclient.h"
#include "plugins/dictionary/fieldlayout.h"
#include "plugins/dictionary/formdictinput.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/remotewait.h"
#include "zaru/forms/list/listpage.h"

#include <QToolBar>
#include <QVBoxLayout>

TMiniEditorFm::TMiniEditorFm(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName("MiniEditorFm");
    setWindowTitle("字典维护");
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnNew = TListPage::ToolAction(ToolBar, "BtnNew", "新增", QStyle::SP_FileIcon);
    BtnEdit = TListPage::ToolAction(ToolBar, "BtnEdit", "修改", QStyle::SP_FileDialogDetailedView);
    BtnDelete = TListPage::ToolAction(ToolBar, "BtnDelete", "删除", QStyle::SP_TrashIcon);
    ToolBar->addSeparator();
    BtnExit = TListPage::ToolAction(ToolBar, "BtnExit", "退出", QStyle::SP_DialogCloseButton);

    DBGrid = new TKVBDBGrid(this);
    DBGrid->setObjectName("DBGrid");
    DBGrid->SetCtl3D(false);
    DBGrid->SetDBOptions(DBGrid->DBOptions() & ~dgEditing);
    DBGrid->SetReadOnly(true);
    DBGrid->SetBKColor(clWhite);
    DBGrid->SetControlOptions(
        coTitleSort | coAutoFormat | coMenuFilter | coMenuSort | coMenuExportToExcel | coMenuCopy);
    DBGrid->SetDataSource(&FSource);
    DBGrid->formLoaded();
    // The double click bypasses the enabled state of BtnEdit, which is why BtnEditClick tests for
    // an open data set with rows itself.
    DBGrid->OnDblClick = [this](QObject*) { BtnEditClick(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(DBGrid, 1);

    connect(BtnNew, &QAction::triggered, this, [this] { BtnNewClick(); });
    connect(BtnEdit, &QAction::triggered, this, [this] { BtnEditClick(); });
    connect(BtnDelete, &QAction::triggered, this, [this] { BtnDeleteClick(); });
    connect(BtnExit, &QAction::triggered, this, [this] { CloseFormWindow(this); });
    // No data set exists yet, so this disables new, edit and delete until a link has opened a
    // table.
    UpdateButtons();
}

TMiniEditorFm::~TMiniEditorFm()
{
    // The grid is a child widget, deleted by the QWidget destructor after FSource and FData are
    // gone. Detaching it here keeps it from reaching a destroyed data source.
    DBGrid->SetDataSource(nullptr);
    FSource.setDataSet(nullptr);
}

HRESULT TMiniEditorFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IWGCFormInterface, IPagedForm>(this, iid, obj);
}

void TMiniEditorFm::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    const TMiniEditorParams params = ReadMiniEditorParams(Params ? Params : "");
    if (params.DictName.empty()) {
        Handled = false;
        return;
    }
    // CheckTableName returns the reason for a refusal, or an empty string when it accepts the
    // name. It must run before FTableName is set, since that name is joined into the SQL text as
    // it stands.
    if (const std::string refused = CheckTableName(params.DictName); !refused.empty()) {
        MessageBoxDlg(refused, "错误提示", TMsgDlgType::mtError, mbOK);
        Handled = false;
        return;
    }
    // The same window can receive a second link; the old table is closed and its columns dropped
    // before the new query runs.
    if (FData) {
        FData->close();
        // Cleared, the columns are the default ones again, which the grid makes for the next table.
        DBGrid->Columns().RestoreDefaults();
    }
    FTableName = params.DictName;
    setWindowTitle(QString::fromStdString(params.Caption));
    // A missing size keeps the current one: Width 800 without Height resizes to 800 by the present
    // height.
    if (params.Width || params.Height)
        resize(params.Width.value_or(width()), params.Height.value_or(height()));
    TInputDrop::ProcessPendingEvents();
    DBGrid->SetFormatFileName(QString::fromStdString(FTableName));
    // Created once and reused by later links, so the source and the scroll handler are connected a
    // single time.
    if (!FData) {
        FData.reset(DictConnection()->NewClientDataSet(nullptr));
        FSource.setDataSet(FData.get());
        FData->afterScroll = [this](TClientDataSet&) { UpdateButtons(); };
    }
    DictConnection()->RefreshQuery(FData.get(), "select * from " + FTableName);
    const std::vector<TColumnInfo> columns = ColumnsOf(*FData);
    const int key = KeyColumnIndex(columns);
    // A table without a key column leaves FKeyField empty. Delete then stays disabled, and a
    // refresh does not look for the former row.
    FKeyField = key < 0 ? std::string() : columns[static_cast<std::size_t>(key)].Name;
    UpdateButtons();
}

void TMiniEditorFm::UpdateButtons()
{
    const bool rows = FData && FData->active() && !FData->isEmpty();
    BtnNew->setEnabled(FData && FData->active());
    BtnEdit->setEnabled(rows);
    BtnDelete->setEnabled(rows && !FKeyField.empty());
}

void TMiniEditorFm::RefreshData()
{
    if (!FData)
        return;
    // The key has to be read before the query replaces the rows. With the cursor on key 17, the
    // list is read anew and then placed on 17 again.
    const std::string key
        = FKeyField.empty() || FData->isEmpty() ? std::string() : FData->fieldByName(FKeyField).asString();
    DictConnection()->RefreshQuery(FData.get(), "select * from " + FTableName);
    if (!key.empty())
        FData->locate(FKeyField, key);
    UpdateButtons();
}

bool TMiniEditorFm::event(QEvent* Event)
{
    // Taken up again, the list reads its table anew: not inside a call that waits, once it is over.
    if (Event->type() == QEvent::WindowActivate)
        TRemoteWait::AfterWait(this, [this] { RefreshData(); });
    return QWidget::event(Event);
}

// Each call makes a fresh dialog that lives until the call returns. Widths are put back whether or
// not the user saved, and before the caller refreshes the list.
template <class Run> bool TMiniEditorFm::RunDialog(Run Dialog)
{
    // The dialog titles the grid's columns from the field dictionary and gives the key column no
    // width; the list goes on showing its columns as the user has them, the key ("编号") too.
    std::vector<int> widths;
    for (int i = 0; i < DBGrid->Columns().Count(); ++i)
        widths.push_back(DBGrid->Columns().Items(i)->Width());
    TFormDictInput dialog(this);
    const bool saved = Dialog(dialog);
    // Both counts limit the loop, so a column count that changed during the dialog cannot lead
    // past either list.
    for (int i = 0; i < DBGrid->Columns().Count() && i < static_cast<int>(widths.size()); ++i)
        DBGrid->Columns().Items(i)->SetWidth(widths[static_cast<std::size_t>(i)]);
    return saved;
}

void TMiniEditorFm::BtnNewClick()
{
    if (!FData || !FData->active())
        return;
    if (RunDialog([&](TFormDictInput& dialog) { return dialog.AddRecord(FTableName, FKeyField, DBGrid, FData.get()); }))
        RefreshData();
}

void TMiniEditorFm::BtnEditClick()
{
    if (!FData || !FData->active() || FData->isEmpty())
        return;
    if (RunDialog([&](TFormDictInput& dialog) { return dialog.EditRecord(FTableName, FKeyField, DBGrid, FData.get()); }))
        RefreshData();
}

void TMiniEditorFm::BtnDeleteClick()
{
    if (FKeyField.empty() || !FData || FData->isEmpty())
        return;
    // The key is copied before the question appears. The list may be reloaded while the message
    // box runs or closes, and the row deleted must still be the one the user was asked about.
    const std::string key = FData->fieldByName(FKeyField).asString();
    // Without a key value the condition would have nothing to compare with, so no statement is
    // sent.
    if (key.empty())
        return;
    if (MessageBoxDlg("确定要删除本记录吗？", "提示", TMsgDlgType::mtInformation, mbOK | mbCancel) != mrOk)
        return;
    try {
        DictConnection()->ExecSQL("delete from " + FTableName + " where " + FKeyField + "=" + key);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
    // Reached after a failed delete too, so the grid shows what the table really holds in either
    // case.
    RefreshData();
}
