#include "zaru/forms/listedit/wlisteditfm.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/actionrights.h"
#include "zaru/forms/common/functionmeta.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/editor/editorrules.h"
#include "zaru/forms/list/listlinks.h"
#include "zaru/forms/list/listpage.h"
#include "zaru/forms/search/quicksearchbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Resets a flag when the scope ends, however it ends.
class FlagScope {
public:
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
    : QWidget(Parent)
{
    setWindowTitle("列表编辑");
    W7ToolBar1 = new QToolBar(this);
    W7ToolBar1->setObjectName("W7ToolBar1");
    W7ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnNew = TListPage::ToolAction(W7ToolBar1, "BtnNew", "新增", QStyle::SP_FileIcon, "Insert");
    BtnEdit = TListPage::ToolAction(W7ToolBar1, "BtnEdit", "修改", QStyle::SP_FileDialogDetailedView, "Edit");
    BtnDelete = TListPage::ToolAction(W7ToolBar1, "BtnDelete", "删除", QStyle::SP_TrashIcon, "Delete");
    BtnSave = TListPage::ToolAction(W7ToolBar1, "BtnSave", "保存", QStyle::SP_DialogSaveButton);
    BtnCopy = TListPage::ToolAction(W7ToolBar1, "BtnCopy", "复制", QStyle::SP_FileLinkIcon, "Font");
    BtnCancel = TListPage::ToolAction(W7ToolBar1, "BtnCancel", "取消", QStyle::SP_DialogCancelButton);
    W7ToolBar1->addSeparator();
    BtnExit = TListPage::ToolAction(W7ToolBar1, "BtnExit", "退出", QStyle::SP_DialogCloseButton);

    Panel2 = new TQuickSearchBar(TQuickSearchVariant::ListEdit, this);
    Panel6 = new TPagingBar(Paging, {true, false}, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    Panel1 = new QWidget(split);
    Panel1->setObjectName("Panel1");
    PageControlMaster = new QTabWidget(Panel1);
    PageControlMaster->setObjectName("PageControlMaster");
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(PageControlMaster);
    TabSheetBase = AddSheet("基本信息", "TabSheetBase");
    KVBDBGrid = new TKVBDBGrid(split);
    KVBDBGrid->setObjectName("KVBDBGrid");
    KVBDBGrid->SetCtl3D(false);
    KVBDBGrid->SetReadOnly(true);
    KVBDBGrid->SetBKColor(clWhite);
    KVBDBGrid->SetDBOptions(KVBDBGrid->DBOptions() & ~dgEditing);
    KVBDBGrid->SetControlOptions(
        coTitleSort | coAutoFormat | coMenuFilter | coMenuSort | coMenuCopy | coMenuExportToExcel | coMenuSetup);
    KVBDBGrid->SetDataSource(&DataSourceMain);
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

    connect(BtnNew, &QAction::triggered, this, [this] { BtnNewClick(); });
    connect(BtnEdit, &QAction::triggered, this, [this] { BtnEditClick(); });
    connect(BtnDelete, &QAction::triggered, this, [this] { BtnDeleteClick(); });
    connect(BtnSave, &QAction::triggered, this, [this] { BtnSaveClick(); });
    connect(BtnCopy, &QAction::triggered, this, [this] { BtnCopyClick(); });
    connect(BtnCancel, &QAction::triggered, this, [this] { BtnCancelClick(); });
    connect(BtnExit, &QAction::triggered, this, [this] { BtnExitClick(); });
    connect(Panel2, &TQuickSearchBar::searchRequested, this, [this] { SpeedButtonSearchClick(); });
    connect(Panel6, &TPagingBar::pageRequested, this, [this] { RefreshPage(); });
    connect(Panel6, &TPagingBar::pageSizeChosen, this, [this] { RefreshData(); });
    KVBDBGrid->OnCellClick = [this](TColumn*) { RowSelected(); };
    KVBDBGrid->formLoaded();
}

TWListEditFm::~TWListEditFm()
{
    if (ListDataset)
        ListDataset->afterScroll = nullptr;
    KVBDBGrid->SetDataSource(nullptr);
}

HRESULT TWListEditFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

QWidget* TWListEditFm::AddSheet(const QString& Caption, const QString& Name)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(Name);
    PageControlMaster->addTab(sheet, Caption);
    return sheet;
}

// ---- creation and metadata

void TWListEditFm::FormCreate()
{
    if (FCreated)
        return;
    FCreated = true;
    UserName = TGlobal::GetInstance()->UserName;
    Panel6->SetPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices()));
    Paging.Restart();
    InitTBField();
    InitActionRight();
    InitPageData();
}

void TWListEditFm::InitTBField()
{
    FunctionRow = TFunctionMeta::LoadRow(FunctionName);
    const TFunctionMeta meta = TFunctionMeta::FromRow(FunctionName, FunctionRow);
    TableName = meta.TableName;
    KeyField = meta.KeyField;
    UseActionRight = meta.ActionRight;
    OrderField = meta.OrderField;
    OrderType = meta.OrderType;
    if (!CheckInputRows)
        CheckInputRows = TFunctionMeta::LoadTableCheckRows(TableName);
}

void TWListEditFm::InitActionRight()
{
    if (!UseActionRight)
        return;
    const TActionRights rights = TActionRights::Load(GetFormConnection(), FunctionName);
    UserActionWords = rights.Words();
    for (QAction* action : W7ToolBar1->actions())
        if (!rights.Allows(HintOf(action)))
            action->setVisible(false);
}

void TWListEditFm::InitPageData()
{
    PageControlMaster->setCurrentIndex(0);
}

void TWListEditFm::FormActivate()
{
    Panel2->SetDatesToday();
    // The option may have changed in 系统选项 since the window was made.
    if (Panel6->FollowPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices())) && ListDataset
        && ListDataset->active())
        RefreshData();
}

void TWListEditFm::showEvent(QShowEvent* Event)
{
    FormCreate();
    FormActivate();
    QWidget::showEvent(Event);
}

bool TWListEditFm::event(QEvent* Event)
{
    if (Event->type() == QEvent::WindowActivate && FCreated)
        FormActivate();
    return QWidget::event(Event);
}

void TWListEditFm::closeEvent(QCloseEvent* Event)
{
    CheckInputRows = nullptr;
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

void TWListEditFm::BuildSearchSQL()
{
    WhereCondition = TListWhere::Build(SearchWhere, ParamField, ParamValue);
}

void TWListEditFm::RefreshData()
{
    PrepareList();
    BuildSearchSQL();
    ListDataset->close();
    Paging.Restart();
    RefreshPage();
    if (!ListHasRecords())
        DoAdd();
}

void TWListEditFm::RefreshPage()
{
    if (!ListDataset)
        return;
    if (const std::optional<std::int32_t> key = TListPage::Fetch(GetFormConnection(), ListDataset, KVBDBGrid, Paging,
            Panel6, FunctionName, TableName, KeyField, OrderField, OrderType, WhereCondition))
        CurrentKey = *key;
    if (!Panel2->isHidden() && !Panel2->Prepared()) {
        TQuickSearchModel& model = Panel2->Model();
        model.SetTable(TableName, KeyField);
        model.SetCheckRows(CheckInputRows);
        Panel2->PrepareFields(ListDataset, nullptr, SearchKind);
    }
}

bool TWListEditFm::ListHasRecords() const
{
    return ListDataset && ListDataset->active() && !ListDataset->isEmpty();
}

void TWListEditFm::RowSelected()
{
    if (FSaving || !ListDataset || !ListDataset->active())
        return;
    const tarvix::dataset::Field* key = ListDataset->findField(KeyField);
    CurrentKey = key ? key->asInteger() : 0;
    if (CurrentKey == 0)
        return;
    if (ListHasRecords())
        ReadMasterData();
    EditState = esEdit;
    ControlEditState(false);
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
}

bool TWListEditFm::CheckCanAdd()
{
    return true;
}

bool TWListEditFm::CheckCanEdit()
{
    return true;
}

bool TWListEditFm::CheckCanDelete()
{
    return true;
}

bool TWListEditFm::CheckInputData()
{
    return true;
}

void TWListEditFm::DoAdd()
{
    EditState = esInsert;
    ControlEditState(false);
    ClearData();
}

void TWListEditFm::DoEdit()
{
    if (!ListHasRecords())
        return;
    EditState = esEdit;
    ControlEditState(false);
}

void TWListEditFm::DoCancel()
{
    DropPendingRow();
    EditState = esBrowse;
    ControlEditState(true);
    ClearData();
}

void TWListEditFm::ClearData()
{
    for (int i = 0; i < PageControlMaster->count(); ++i)
        TClientUtils::ClearControl(PageControlMaster->widget(i));
}

bool TWListEditFm::ReadMasterData()
{
    for (int i = 0; i < PageControlMaster->count(); ++i)
        if (PageControlMaster->isTabVisible(i)
            && !TClientUtils::ReadPanelData(PageControlMaster->widget(i), ListDataset, KeyField))
            return false;
    return true;
}

bool TWListEditFm::SaveMasterData()
{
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
    IConnection* connection = GetFormConnection();
    try {
        if (EditState == esInsert)
            ListDataset->append();
        else
            ListDataset->edit();
        if (!SaveMasterData()) {
            DropPendingRow();
            return;
        }
        bool stored = false;
        if (CurrentKey != 0) {
            stored = connection->DoPost(ListDataset, TableName.c_str(), KeyField.c_str(), false);
        } else {
            std::int32_t key = 0;
            stored = connection->DoPostWithIdentity(ListDataset, TableName.c_str(), KeyField.c_str(), key);
            if (stored) {
                CurrentKey = key;
                ListDataset->fieldByName(KeyField).setAsInteger(key);
            }
        }
        if (!stored) {
            DropPendingRow();
            return;
        }
        ListDataset->post();
    } catch (const std::exception&) {
        DropPendingRow();
        ShowMessage("保存时出现异常！");
        return;
    }
    EditState = esBrowse;
    ControlEditState(true);
}

void TWListEditFm::DoDeleteData()
{
    if (GetFormConnection()->DoDeleteEx(TableName.c_str(), "", KeyField.c_str(), "", CurrentKey) == 0)
        throw std::runtime_error("删除时出现异常！");
}

// ---- the toolbar

void TWListEditFm::BtnNewClick()
{
    if (!CheckCanAdd())
        return;
    CurrentKey = 0;
    DoAdd();
}

void TWListEditFm::BtnEditClick()
{
    if (CheckCanEdit())
        DoEdit();
}

void TWListEditFm::BtnCopyClick()
{
    if (!CheckCanAdd())
        return;
    EditState = esInsert;
    CurrentKey = 0;
    ControlEditState(false);
}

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
        EditState = esBrowse;
        ControlEditState(false);
        RefreshData();
    } catch (const std::exception&) {
        ShowMessage("删除时出现异常！");
    }
}

void TWListEditFm::BtnExitClick()
{
    GetFormServices()->CloseForm(this);
}

// ---- searching

void TWListEditFm::SpeedButtonSearchClick()
{
    KVBDBGrid->ClearAllFilters();
    SearchWhere.clear();
    QuickSearchFromALLData();
}

void TWListEditFm::QuickSearchFromALLData()
{
    const std::optional<std::string> condition = Panel2->ItemSQLOrWarn();
    if (!condition)
        return;
    SearchWhere = *condition;
    RefreshData();
}
