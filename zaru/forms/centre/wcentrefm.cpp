#include "zaru/forms/centre/wcentrefm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/centre/centresettings.h"
#include "zaru/forms/centre/centresql.h"
#include "zaru/forms/centre/dockabledbgridframe.h"
#include "zaru/forms/centre/listconfig.h"
#include "zaru/forms/common/actionrights.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/functionmeta.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/list/listlinks.h"
#include "zaru/forms/list/listpage.h"
#include "zaru/forms/search/quicksearchbar.h"
#include "zaru/forms/search/searchframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Whether the running program is the desktop client, whose bookmark tree keeps recent searches.
bool RunningTheClient()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.endsWith(".exe", Qt::CaseInsensitive))
        name.chop(4);
    return name.compare("Moxbel", Qt::CaseInsensitive) == 0;
}

} // namespace

TWCentreFm::TWCentreFm(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName("Centre");
    setWindowTitle("中心");

    W7ToolBar1 = new QToolBar(this);
    W7ToolBar1->setObjectName("W7ToolBar1");
    W7ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnNew = TListPage::ToolAction(W7ToolBar1, "BtnNew", "新增", QStyle::SP_FileIcon, "Insert");
    BtnEdit = TListPage::ToolAction(W7ToolBar1, "BtnEdit", "修改", QStyle::SP_FileDialogDetailedView, "Edit");
    BtnDelete = TListPage::ToolAction(W7ToolBar1, "BtnDelete", "删除", QStyle::SP_TrashIcon, "Delete");
    BtnRefresh = TListPage::ToolAction(W7ToolBar1, "BtnRefresh", "刷新", QStyle::SP_BrowserReload);
    W7ToolBar1->addSeparator();

    PopupMenuRights = new QMenu(this);
    PopupMenuRights->setObjectName("PopupMenuRights");
    MITransTo = PopupMenuRights->addAction("转移");
    MITransTo->setObjectName("MITransTo");
    MIAssignTo = PopupMenuRights->addAction("授权");
    MIAssignTo->setObjectName("MIAssignTo");
    MIShareState = PopupMenuRights->addAction("共享");
    MIShareState->setObjectName("MIShareState");
    PopupMenuRights->addSeparator();
    NImport = PopupMenuRights->addAction("导入");
    NImport->setObjectName("NImport");
    NImport->setVisible(false);
    NExportList = PopupMenuRights->addAction("导出列表");
    NExportList->setObjectName("NExportList");
    NExportDetail = PopupMenuRights->addAction("导出明细");
    NExportDetail->setObjectName("NExportDetail");
    BtnRights = new QToolButton(W7ToolBar1);
    BtnRights->setObjectName("BtnRights");
    BtnRights->setText("权限");
    BtnRights->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    BtnRights->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnRights->setMenu(PopupMenuRights);
    BtnRights->setPopupMode(QToolButton::InstantPopup);
    BtnRightsAction = W7ToolBar1->addWidget(BtnRights);
    BtnRightsAction->setVisible(false);

    BtnSMS = TListPage::ToolAction(W7ToolBar1, "BtnSMS", "短信", QStyle::SP_MessageBoxInformation);
    BtnMail = TListPage::ToolAction(W7ToolBar1, "BtnMail", "邮件", QStyle::SP_DialogYesButton);
    BtnMail->setVisible(false);
    BtnInternet = TListPage::ToolAction(W7ToolBar1, "BtnInternet", "明细", QStyle::SP_DriveNetIcon);
    BtnSearch = TListPage::ToolAction(W7ToolBar1, "BtnSearch", "查询", QStyle::SP_FileDialogContentsView);
    W7ToolBar1->addSeparator();
    BtnExit = TListPage::ToolAction(W7ToolBar1, "BtnExit", "退出", QStyle::SP_DialogCloseButton);

    RzSizePanelLeft = new QSplitter(Qt::Horizontal, this);
    RzSizePanelLeft->setObjectName("RzSizePanelLeft");
    SearchFrame = new TSearchFrame(RzSizePanelLeft);
    auto* right = new QWidget(RzSizePanelLeft);
    Panel3 = new TQuickSearchBar(TQuickSearchVariant::Centre, right);
    Panel3->setObjectName("Panel3");
    PagingBar = new TPagingBar(Paging, {}, right);
    RzSizePanelBottom = new QSplitter(Qt::Vertical, right);
    RzSizePanelBottom->setObjectName("RzSizePanelBottom");
    KVBDBGridMain = new TKVBDBGrid(RzSizePanelBottom);
    KVBDBGridMain->setObjectName("KVBDBGridMain");
    KVBDBGridMain->SetCtl3D(false);
    KVBDBGridMain->SetReadOnly(true);
    KVBDBGridMain->SetBKColor(clWhite);
    KVBDBGridMain->SetDBOptions((KVBDBGridMain->DBOptions() & ~dgEditing) | dgMultiSelect);
    KVBDBGridMain->SetControlOptions(
        coTitleSort | coAutoFormat | coMenuFilter | coMenuSort | coMenuCopy | coMenuExportToExcel | coMenuSetup);
    KVBDBGridMain->SetDataSource(&DataSourceMain);
    PageControl = new QTabWidget(RzSizePanelBottom);
    PageControl->setObjectName("PageControl");
    PageControl->setUsesScrollButtons(false);
    RzSizePanelBottom->setStretchFactor(0, 1);
    RzSizePanelBottom->setCollapsible(0, false);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(Panel3);
    rightLayout->addWidget(PagingBar);
    rightLayout->addWidget(RzSizePanelBottom, 1);
    RzSizePanelLeft->addWidget(SearchFrame);
    RzSizePanelLeft->addWidget(right);
    RzSizePanelLeft->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(W7ToolBar1);
    layout->addWidget(RzSizePanelLeft, 1);

    connect(BtnNew, &QAction::triggered, this, [this] { BtnEditClick(BtnNew); });
    connect(BtnEdit, &QAction::triggered, this, [this] { BtnEditClick(BtnEdit); });
    connect(BtnDelete, &QAction::triggered, this, [this] { BtnEditClick(BtnDelete); });
    connect(BtnRefresh, &QAction::triggered, this, [this] { RefreshPage(); });
    connect(BtnSMS, &QAction::triggered, this, [this] { BtnSMSClick(); });
    connect(BtnMail, &QAction::triggered, this, [this] { BtnMailClick(); });
    connect(BtnInternet, &QAction::triggered, this, [this] { BtnInternetClick(); });
    connect(BtnSearch, &QAction::triggered, this, [this] { NAdvSearchClick(); });
    connect(BtnExit, &QAction::triggered, this, [this] { BtnExitClick(); });
    connect(MITransTo, &QAction::triggered, this, [this] { MITransToClick(); });
    connect(MIAssignTo, &QAction::triggered, this, [this] { MIAssignToClick(); });
    connect(MIShareState, &QAction::triggered, this, [this] { MIShareStateClick(); });
    connect(NExportList, &QAction::triggered, this, [this] { NExportListClick(); });
    connect(NExportDetail, &QAction::triggered, this, [this] { NExportDetailClick(); });
    connect(Panel3, &TQuickSearchBar::searchRequested, this, [this] { SpeedButtonSearchClick(); });
    connect(PagingBar, &TPagingBar::pageRequested, this, [this] { RefreshPage(); });
    connect(PagingBar, &TPagingBar::pageSizeChosen, this, [this] { RefreshData(); });
    connect(RzSizePanelLeft, &QSplitter::splitterMoved, this, [this] { FLeftWidth = RzSizePanelLeft->sizes()[0]; });
    connect(
        RzSizePanelBottom, &QSplitter::splitterMoved, this, [this] { FBottomHeight = RzSizePanelBottom->sizes()[1]; });
    KVBDBGridMain->OnDblClick = [this](QObject*) { KVBDBGridMainDblClick(); };
    SearchFrame->OnTreeDblClick = [this] { SearchFrameTreeViewSearchDblClick(); };
    SearchFrame->OnAdvSearch = [this] { NAdvSearchClick(); };
    KVBDBGridMain->formLoaded();
}

TWCentreFm::~TWCentreFm()
{
    UnregisterList();
    // The related tabs go before the page control that shows them.
    ListConfig.reset();
    if (ListDataset)
        ListDataset->afterScroll = nullptr;
    KVBDBGridMain->SetDataSource(nullptr);
}

HRESULT TWCentreFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

// ---- creation and metadata

void TWCentreFm::FormCreate()
{
    if (FCreated)
        return;
    FCreated = true;
    UserName = TGlobal::GetInstance()->UserName;
    InitData();
    bool anyRight = false;
    for (QAction* item : PopupMenuRights->actions())
        anyRight = anyRight || (item->isVisible() && !item->isSeparator());
    BtnRightsAction->setVisible(anyRight);
    InitActionRight();

    ListDataset = GetFormConnection()->NewClientDataSet(this);
    ListDataset->afterScroll = [this](TDataSet&) { RefreshDetail(); };
    DataSourceMain.setDataSet(ListDataset);

    const TCentreSettings settings = TCentreSettings::Read(TCentreSettings::File(), SettingsName, RelatedItemsIni);
    FLeftWidth = settings.Left;
    FBottomHeight = settings.Bottom;
    RzSizePanelLeft->setSizes({FLeftWidth, std::max(width() - FLeftWidth, 1)});
    RzSizePanelBottom->setSizes({std::max(height() - FBottomHeight, 1), FBottomHeight});
    PagingBar->SetPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices()));
    const int stored = PagingBar->ComboPageSize->findText(QString::number(settings.PageSize));
    PagingBar->ComboPageSize->setCurrentIndex(stored >= 0 ? stored : 0);
    Paging.SetPageSize(PagingBar->ComboPageSize->currentText().toInt());
    Paging.Restart();
    LastRelatedTab = settings.LastRelatedTab;
}

void TWCentreFm::InitData()
{
    if (!FunctionRow)
        FunctionRow = TFunctionMeta::LoadRow(FunctionName);
    const TFunctionMeta meta = TFunctionMeta::FromRow(FunctionName, FunctionRow);
    TableName = meta.TableName;
    KeyField = meta.KeyField;
    ValueField = meta.ValueField;
    Webpage = meta.Webpage;
    ReceiptLink = meta.ReceiptLink;
    OrderField = meta.OrderField;
    OrderType = meta.OrderType;
    UseActionRight = meta.ActionRight;
    Guide.clear();
    if (FunctionRow && FunctionRow->active() && !FunctionRow->isEmpty())
        if (const tarvix::dataset::Field* guide = FunctionRow->findField("vGuide"))
            Guide = guide->asString();
    BtnInternet->setVisible(!Webpage.empty());
    if (!ListConfig)
        ListConfig = std::make_unique<TListConfig>(GetFormConnection(), GetFormServices());
    ListConfig->SetMainTableName(TableName);
    ListConfig->SetMainIniName(SettingsName);
    if (!CheckInputRows)
        CheckInputRows = TFunctionMeta::LoadCheckRows(ReceiptType, TableName);
}

void TWCentreFm::InitActionRight()
{
    if (!UseActionRight)
        return;
    const TActionRights rights = TActionRights::Load(GetFormConnection(), FunctionName);
    UserActionWords = rights.Words();
    for (QAction* action : W7ToolBar1->actions())
        if (!rights.Allows(HintOf(action)))
            action->setVisible(false);
}

void TWCentreFm::FormActivate()
{
    Panel3->SetDatesToday();
    PrepareList();
    // The option may have changed in 系统选项 since the window was made.
    if (PagingBar->FollowPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices())) && ListDataset->active())
        RefreshData();
}

void TWCentreFm::PrepareList()
{
    FormCreate();
    if (FListServices)
        return;
    FListServices = GetFormServices();
    bool registered = false;
    GuardedCheck(FListServices->RegisterDataset(ListDataset, ListDatasetName, registered));
    SearchFrame->InitUI(FListServices, TableName, ListDatasetName, "." + ReceiptLink + "Flt",
        [this](const std::string& SQL, const std::string& Caption) { SearchDataEvent(SQL, Caption); });
    SearchFrame->SetSupportRecent(RunningTheClient());
    SearchFrame->SetSupportRights(true);
    SearchFrame->LoadFiltersToTreeView();
}

void TWCentreFm::showEvent(QShowEvent* Event)
{
    FormCreate();
    FormActivate();
    QWidget::showEvent(Event);
}

bool TWCentreFm::event(QEvent* Event)
{
    if (Event->type() == QEvent::WindowActivate && FCreated)
        FormActivate();
    return QWidget::event(Event);
}

void TWCentreFm::closeEvent(QCloseEvent* Event)
{
    SaveSettings();
    UnregisterList();
    CheckInputRows = nullptr;
    Event->accept();
}

void TWCentreFm::SaveSettings()
{
    if (FSettingsSaved || !FCreated || RelatedItemsIni.empty())
        return;
    FSettingsSaved = true;
    TCentreSettings settings;
    if (PageControl->currentIndex() >= 0)
        settings.LastRelatedTab = PageControl->tabText(PageControl->currentIndex()).toStdString();
    settings.Left = FLeftWidth;
    settings.Bottom = FBottomHeight;
    settings.PageSize = Paging.PageSize();
    TContactItems& items = ListConfig->ContactItems();
    for (int i = 0; i < items.Count(); ++i) {
        TContactItem* item = items.GetItems(i);
        if (item->Active() && item->GetFrame() && !item->GetFrame()->GridDetail->isHidden())
            settings.DetailWidths[item->ContactName()] = item->GetFrame()->GridDetail->width();
    }
    settings.Write(TCentreSettings::File(), SettingsName, RelatedItemsIni);
}

void TWCentreFm::UnregisterList()
{
    if (ListDatasetName.isEmpty() || !FListServices)
        return;
    bool done = false;
    FListServices->UnRegisterDataset(ListDatasetName, done);
    ListDatasetName.clear();
}

// ---- loading

void TWCentreFm::BuildSearchSQL()
{
    WhereCondition = TCentreSQL::Where(SearchWhere, ParamField, ParamValue);
    const TGlobal* global = TGlobal::GetInstance();
    RightsMacro = TCentreSQL::RightsMacro(
        FunctionName, TableName, {UserName, global->Group, global->DepartCode, global->ControlDepart});
}

void TWCentreFm::RefreshData()
{
    PrepareList();
    BuildSearchSQL();
    ListDataset->close();
    Paging.Restart();
    RefreshPage();
    if (Panel3->Prepared())
        return;
    TQuickSearchModel& model = Panel3->Model();
    model.SetTable(TableName, KeyField);
    model.SetValueField(ValueField);
    model.SetCheckRows(CheckInputRows);
    Panel3->PrepareFields(ListDataset, nullptr, "");
    if (!RelatedItemsIni.empty())
        ListConfig->InitRalatedItems(RelatedItemsIni);
    ShowRelatedTabs();
    if (PageControl->count() == 0) {
        PageControl->hide();
        return;
    }
    // The tab to come back to is chosen before the items get the current record, so only that
    // one queries.
    int tab = -1;
    for (int i = 0; i < PageControl->count() && tab < 0; ++i)
        if (PageControl->isTabVisible(i)
            && (LastRelatedTab.empty() || PageControl->tabText(i).toStdString() == LastRelatedTab))
            tab = i;
    if (tab < 0)
        for (int i = 0; i < PageControl->count() && tab < 0; ++i)
            if (PageControl->isTabVisible(i))
                tab = i;
    if (tab >= 0)
        PageControl->setCurrentIndex(tab);
    connect(PageControl, &QTabWidget::currentChanged, this, &TWCentreFm::PageControlChange, Qt::UniqueConnection);
    RefreshDetail();
}

void TWCentreFm::RefreshPage()
{
    if (!ListDataset)
        return;
    const std::optional<std::int32_t> key = TListPage::Fetch(GetFormConnection(), ListDataset, KVBDBGridMain, Paging,
        PagingBar, FunctionName, TableName, KeyField, OrderField, OrderType, WhereCondition);
    KVBDBGridMain->SelectedRows().Clear();
    if (!ListHasRecords())
        RefreshDetail();
    if (key)
        CurrentKey = *key;
}

void TWCentreFm::RefreshDetail()
{
    const tarvix::dataset::Field* key = ListHasRecords() ? ListDataset->findField(KeyField) : nullptr;
    CurrentKey = key ? key->asInteger() : 0;
    if (!ListConfig)
        return;
    const std::string params
        = "MainDataset=" + ListDatasetName.toStdString() + ";" + KeyField + "=" + std::to_string(CurrentKey);
    ShowRelatedTabs();
    TContactItems& items = ListConfig->ContactItems();
    for (int i = 0; i < items.Count(); ++i) {
        TContactItem* item = items.GetItems(i);
        if (!item->Active())
            continue;
        if (item->TabShown())
            item->RefreshData(params);
        else
            item->UpdateParam(params);
    }
}

void TWCentreFm::ShowRelatedTabs()
{
    TContactItems& items = ListConfig->ContactItems();
    for (int i = 0; i < items.Count(); ++i) {
        TContactItem* item = items.GetItems(i);
        item->SetActive(TContactItem::KindsAllow(item->Kinds, ReceiptType));
        item->Execute(PageControl);
    }
}

void TWCentreFm::PageControlChange(int Index)
{
    if (Index < 0 || !ListConfig)
        return;
    if (TContactItem* item = ListConfig->ContactItems().GetItem(PageControl->tabText(Index).toStdString()))
        item->UpdateViews();
}

bool TWCentreFm::ListHasRecords() const
{
    return ListDataset && ListDataset->active() && !ListDataset->isEmpty();
}

// ---- app links

void TWCentreFm::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    Handled = true;
    FormCreate();
    ParamText = TClientUtils::UpdateUserProperties(Params ? Params : "");
    const TAppLinkParams params(ParamText);
    ParamField = params.Value("ParamField");
    ParamValue = params.Value("Param");
    const std::string searchSQL = TListWhere::LinkSearchSQL(params.Value("SearchSQL"));
    const std::string searchField = params.Value("SearchField");
    const std::string filterName = params.Value("FilterName");
    SearchWhere.clear();

    if (!searchSQL.empty()) {
        Panel3->ClearValues();
        SearchWhere = searchSQL;
        RefreshData();
        if (!ListHasRecords() && ListDataset->findField("vOwner"))
            ShowHiddenOwner(searchSQL);
        return;
    }
    if (!searchField.empty()) {
        // A fresh window has neither fields nor value controls until its first load.
        if (!Panel3->Prepared())
            RefreshData();
        Panel3->SelectField(searchField);
        Panel3->ComboBoxSearchFieldChange();
        if (params.Has("KeyWord")) {
            ApplyKeyword(params.Value("KeyWord"));
            return;
        }
    }
    if (!filterName.empty()) {
        PrepareList();
        SearchFrame->OpenFilter(filterName);
        SearchWhere = SearchFrame->GetLastSearchSQL();
        RefreshData();
    } else {
        QuickSearchFromALLData();
    }
}

void TWCentreFm::ApplyKeyword(const std::string& KeyWord)
{
    const QString word = QString::fromStdString(KeyWord);
    if (Panel3->EditValueString->isVisibleTo(Panel3))
        Panel3->EditValueString->setText(word);
    else if (Panel3->EditValueNumber->isVisibleTo(Panel3))
        Panel3->EditValueNumber->setText(word);
    else if (Panel3->DatePickerStart->isVisibleTo(Panel3)) {
        const tarvix::text::DateTimeParts parts = tarvix::text::decodeDateTime(tarvix::text::parseDateTime(KeyWord));
        Panel3->DatePickerStart->setDate(QDate(parts.year, parts.month, parts.day));
    }
    SpeedButtonSearchClick();
}

void TWCentreFm::ShowHiddenOwner(const std::string& SearchSQL)
{
    const auto rows = GetFormConnection()->OpenQuery(" Select top 1 vOwner FROM " + TableName + " Where " + SearchSQL);
    if (rows && rows->active() && rows->recordCount() == 1)
        ShowMessage("拥有者：" + rows->fieldByName("vOwner").asString());
}

void TWCentreFm::Navigate(const std::string& Link)
{
    if (!Link.empty())
        GetFormServices()->WGC_Navigate(nullptr, Link);
}

void TWCentreFm::BtnEditClick(QAction* Sender)
{
    if (ReceiptLink.empty())
        return;
    const bool adding = Sender == BtnNew;
    const bool deleting = Sender == BtnDelete;
    if (!adding && !ListHasRecords())
        return;
    const std::int32_t remembered = CurrentKey;
    Navigate(TCentreSQL::RecordLink(
        ReceiptLink, Sender ? HintOf(Sender) : std::string(), adding ? 0 : CurrentKey, ListDatasetName.toStdString()));
    // A record added or deleted changes the total, which only a first page counts.
    if (adding || deleting)
        Paging.Restart();
    RefreshPage();
    if (!deleting && ListHasRecords())
        ListDataset->locate(KeyField, tarvix::dataset::Variant(remembered));
}

void TWCentreFm::KVBDBGridMainDblClick()
{
    if (ListHasRecords())
        BtnEditClick(nullptr);
}

void TWCentreFm::BtnExitClick()
{
    GetFormServices()->CloseForm(this);
}

// ---- searches

void TWCentreFm::SearchDataEvent(const std::string& SQL, const std::string&)
{
    KVBDBGridMain->ClearAllFilters();
    SearchWhere = SQL;
    RefreshData();
}

void TWCentreFm::NAdvSearchClick()
{
    Panel3->ClearValues();
    SearchFrame->NAdvSearchClick();
    SearchWhere = SearchFrame->GetLastSearchSQL();
    RefreshData();
}

void TWCentreFm::SearchFrameTreeViewSearchDblClick()
{
    Panel3->ClearValues();
    SearchFrame->TreeViewSearchDblClick();
    SearchWhere = SearchFrame->GetLastSearchSQL();
    RefreshData();
}

void TWCentreFm::SpeedButtonSearchClick()
{
    KVBDBGridMain->ClearAllFilters();
    SearchWhere.clear();
    QuickSearchFromALLData();
}

void TWCentreFm::QuickSearchFromALLData()
{
    const std::optional<std::string> condition = Panel3->ItemSQLOrWarn();
    if (!condition)
        return;
    SearchWhere = *condition;
    RefreshData();
}

std::string TWCentreFm::GetNoList()
{
    return TListPage::SelectedKeys(ListDataset, KVBDBGridMain, KeyField);
}

std::string TWCentreFm::GetCurrrentGroups()
{
    return TClientUtils::GetCurrrentGroups(GetFormConnection());
}

void TWCentreFm::MenuItemOnClick(QAction* Item)
{
    Item->setCheckable(true);
    Item->setChecked(true);
    if (auto* menu = qobject_cast<QMenu*>(Item->parent()))
        menu->setDefaultAction(Item);
}

// ---- bulk actions and links

bool TWCentreFm::CheckCanTrans(const std::string&, const std::string&)
{
    return true;
}

TCentreBulkActions::TContext TWCentreFm::BulkContext()
{
    TCentreBulkActions::TContext context;
    context.Connection = GetFormConnection();
    context.Services = GetFormServices();
    context.ReceiptType = ReceiptType;
    context.TableName = TableName;
    context.KeyField = KeyField;
    context.UserName = UserName;
    // The roles of the login: the connection keeps roles only once a data-right filter was
    // built, and without them administrators could move none but their own records.
    context.Groups = TGlobal::GetInstance()->Group;
    context.RightsMacro = RightsMacro;
    context.Where = WhereCondition;
    context.Guide = Guide;
    std::vector<std::string> keys;
    context.SelectedCount = TListPage::ForEachChosen(ListDataset, KVBDBGridMain, [&] {
        if (const tarvix::dataset::Field* key = ListDataset->findField(KeyField))
            keys.push_back(key->asString());
    });
    context.SelectedKeys = TListLinks::JoinKeys(keys);
    context.RecordTotal = Paging.RecordTotal();
    context.CheckCanTrans
        = [this](const std::string& NewOwner, const std::string& Keys) { return CheckCanTrans(NewOwner, Keys); };
    context.RefreshPage = [this] { RefreshPage(); };
    return context;
}

void TWCentreFm::MITransToClick()
{
    TCentreBulkActions(BulkContext(), *Dialogs).TransOwner();
}

void TWCentreFm::MIAssignToClick()
{
    TCentreBulkActions(BulkContext(), *Dialogs).AssignTo();
}

void TWCentreFm::MIShareStateClick()
{
    TCentreBulkActions(BulkContext(), *Dialogs).ShareState();
}

void TWCentreFm::BtnSMSClick()
{
    std::string greeting;
    const int chosen = TListPage::ForEachChosen(ListDataset, KVBDBGridMain, [&] {
        const tarvix::dataset::Field* name = ListDataset->findField("vCustomerName");
        const tarvix::dataset::Field* sex = ListDataset->findField("vSex");
        greeting = TCentreSQL::SMSGreeting(name ? name->asString() : "", sex ? sex->asString() : "");
    });
    if (chosen != 1)
        greeting.clear();
    const bool hasMobile = ListDataset && ListDataset->findField("vMobile");
    TCentreBulkActions(BulkContext(), *Dialogs).SendSMS(greeting, hasMobile);
}

void TWCentreFm::BtnMailClick()
{
    if (!ListHasRecords())
        return;
    if (const tarvix::dataset::Field* mail = ListDataset->findField("vMail"))
        ControlOpenAddress(QString::fromStdString("mailto:" + mail->asString()));
}

void TWCentreFm::BtnInternetClick()
{
    if (CurrentKey == 0)
        return;
    Navigate(TCentreSQL::WebDetailLink(ReceiptType, TClientUtils::GetOptionValue(GetFormServices(), "WebSite", ""),
        Webpage, KeyField, CurrentKey, UserName));
}

void TWCentreFm::NExportListClick()
{
    Navigate(TCentreSQL::ExportListLink(RightsMacro, WhereCondition));
}

void TWCentreFm::NExportDetailClick()
{
    if (CurrentKey != 0)
        Navigate(TCentreSQL::ExportDetailLink(ReceiptType, CurrentKey));
}
