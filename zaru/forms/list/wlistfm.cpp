#include "zaru/forms/list/wlistfm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/pathresolver.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/functionmeta.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/common/standardicons.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/forms/list/listlinks.h"
#include "zaru/forms/list/listpage.h"
#include "zaru/forms/search/quicksearchbar.h"
#include "zaru/forms/search/searchframe.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

TKVBDBGrid* listGrid(QWidget* parent, const char* name)
{
    auto* grid = new TKVBDBGrid(parent);
    grid->setObjectName(QString::fromUtf8(name));
    grid->SetCtl3D(false);
    grid->SetReadOnly(true);
    grid->SetBKColor(clWhite);
    return grid;
}

} // namespace

TWListFm::TWListFm(QWidget* Parent)
    : QWidget(Parent)
{
    setWindowTitle("列表");

    W7ToolBar1 = new QToolBar(this);
    W7ToolBar1->setObjectName("W7ToolBar1");
    W7ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnNew = TListPage::ToolAction(W7ToolBar1, "BtnNew", "新增", QStyle::SP_FileIcon, "Insert");
    BtnEdit = TListPage::ToolAction(W7ToolBar1, "BtnEdit", "修改", QStyle::SP_FileDialogDetailedView, "Edit");
    BtnDelete = TListPage::ToolAction(W7ToolBar1, "BtnDelete", "删除", QStyle::SP_TrashIcon, "Delete");
    BtnDetail = TListPage::ToolAction(W7ToolBar1, "BtnDetail", "明细", QStyle::SP_FileDialogContentsView);
    W7ToolBar1->addSeparator();
    BtnRefresh = TListPage::ToolAction(W7ToolBar1, "BtnRefresh", "刷新", QStyle::SP_BrowserReload);
    BtnSearch = TListPage::ToolAction(W7ToolBar1, "BtnSearch", "查询", QStyle::SP_FileDialogContentsView);
    W7ToolBar1->addSeparator();
    BtnExit = TListPage::ToolAction(W7ToolBar1, "BtnExit", "退出", QStyle::SP_DialogCloseButton);

    Splitter = new QSplitter(Qt::Horizontal, this);
    SearchFrame = new TSearchFrame(Splitter);
    auto* right = new QWidget(Splitter);
    Panel2 = new TQuickSearchBar(TQuickSearchVariant::List, right);
    ImgSmart = Panel2->ImgSmart;
    Panel6 = new TPagingBar(Paging, {}, right);
    auto* grids = new QSplitter(Qt::Vertical, right);
    KVBDBGridList = listGrid(grids, "KVBDBGridList");
    KVBDBGridList->SetDBOptions((KVBDBGridList->DBOptions() & ~dgEditing) | dgMultiSelect);
    KVBDBGridList->SetControlOptions(
        coTitleSort | coAutoFormat | coMenuFilter | coMenuSort | coMenuCopy | coMenuExportToExcel | coMenuSetup);
    KVBDBGridList->SetDataSource(&DataSourceMain);
    PageControl1 = new QTabWidget(grids);
    PageControl1->setObjectName("PageControl1");
    TabSheetDetail = new QWidget(PageControl1);
    TabSheetDetail->setObjectName("TabSheetDetail");
    PageControl1->addTab(TabSheetDetail, "明细记录");
    KVBDBGridDetail = listGrid(TabSheetDetail, "KVBDBGridDetail");
    KVBDBGridDetail->SetDBOptions(KVBDBGridDetail->DBOptions() & ~dgEditing);
    KVBDBGridDetail->SetDataSource(&DataSourceDeltail);
    auto* detailLayout = new QVBoxLayout(TabSheetDetail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(KVBDBGridDetail);
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 1);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(Panel2);
    rightLayout->addWidget(Panel6);
    rightLayout->addWidget(grids, 1);
    Splitter->addWidget(SearchFrame);
    Splitter->addWidget(right);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({193, 800});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(W7ToolBar1);
    layout->addWidget(Splitter, 1);

    PopupMenuSearchType = new QMenu(this);
    NSearchNow = PopupMenuSearchType->addAction("按当前视图搜索");
    NSearchNow->setObjectName("NSearchNow");
    NSearchAllData = PopupMenuSearchType->addAction("按所有数据搜索");
    NSearchAllData->setObjectName("NSearchAllData");
    Panel2->SpeedButtonSearch->setMenu(PopupMenuSearchType);
    Panel2->SpeedButtonSearch->setPopupMode(QToolButton::MenuButtonPopup);

    connect(BtnNew, &QAction::triggered, this, [this] { BtnNewClick(); });
    connect(BtnEdit, &QAction::triggered, this, [this] { BtnEditClick(); });
    connect(BtnDelete, &QAction::triggered, this, [this] { BtnDeleteClick(); });
    connect(BtnDetail, &QAction::triggered, this, [this] { BtnDetailClick(); });
    connect(BtnRefresh, &QAction::triggered, this, [this] { BtnRefreshClick(); });
    connect(BtnSearch, &QAction::triggered, this, [this] { NAdvSearchClick(); });
    connect(BtnExit, &QAction::triggered, this, [this] { BtnExitClick(); });
    connect(NSearchNow, &QAction::triggered, this, [this] { NSearchNow_oldClick(); });
    connect(NSearchAllData, &QAction::triggered, this, [this] { NSearchAllData_oldClick(); });
    connect(Panel2, &TQuickSearchBar::searchRequested, this, [this] { SpeedButtonSearchClick(); });
    connect(Panel6, &TPagingBar::pageRequested, this, [this] { RefreshPage(); });
    connect(Panel6, &TPagingBar::pageSizeChosen, this, [this] { RefreshData(); });
    KVBDBGridList->OnDblClick = [this](QObject*) { KVBDBGridListDblClick(); };
    SearchFrame->OnTreeDblClick = [this] { SearchFrameTreeViewSearchDblClick(); };
    SearchFrame->OnAdvSearch = [this] { NAdvSearchClick(); };
    KVBDBGridList->formLoaded();
    KVBDBGridDetail->formLoaded();
}

TWListFm::~TWListFm()
{
    UnregisterList();
    if (ListDataset)
        ListDataset->afterScroll = nullptr;
    KVBDBGridList->SetDataSource(nullptr);
    KVBDBGridDetail->SetDataSource(nullptr);
}

HRESULT TWListFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

// ---- creation and metadata

void TWListFm::FormCreate()
{
    if (FCreated)
        return;
    FCreated = true;
    InitData();
    InitActionRight();
    Panel6->SetPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices()));
    Paging.Restart();
    PageControl1->setVisible(!DetailTable.empty());
}

void TWListFm::InitData()
{
    if (!FunctionRow)
        FunctionRow = TFunctionMeta::LoadRow(FunctionName);
    const TFunctionMeta meta = TFunctionMeta::FromRow(FunctionName, FunctionRow);
    KeyField = meta.KeyField;
    TableName = meta.TableName;
    ReceiptLink = meta.ReceiptLink;
    OrderField = meta.OrderField;
    OrderType = meta.OrderType;
    UseActionRight = meta.ActionRight;
    if (!CheckInputRows)
        CheckInputRows = TFunctionMeta::LoadCheckRows(ReceiptType, TableName);
}

void TWListFm::InitActionRight()
{
    if (!UseActionRight)
        return;
    const TActionRights rights = TActionRights::Load(GetFormConnection(), FunctionName);
    UserActionWords = rights.Words();
    for (QAction* action : W7ToolBar1->actions())
        if (!rights.Allows(HintOf(action)))
            action->setVisible(false);
}

void TWListFm::FormActivate()
{
    if (ImgSmart->pixmap().isNull()) {
        try {
            const std::filesystem::path picture
                = tarvix::text::PathResolver(sParDir).resolve("images\\Smartsearch.png");
            std::error_code ec;
            if (std::filesystem::exists(picture, ec))
                ImgSmart->setPixmap(QPixmap(QString::fromStdString(picture.string())));
        } catch (const std::exception&) {
            // The picture is decoration only.
        }
    }
    Panel2->SetDatesToday();
    // The option may have changed in 系统选项 since the window was made.
    if (Panel6->FollowPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices())) && ListDataset
        && ListDataset->active())
        RefreshData();
}

void TWListFm::showEvent(QShowEvent* Event)
{
    FormCreate();
    FormActivate();
    QWidget::showEvent(Event);
}

bool TWListFm::event(QEvent* Event)
{
    if (Event->type() == QEvent::WindowActivate && FCreated)
        FormActivate();
    return QWidget::event(Event);
}

void TWListFm::closeEvent(QCloseEvent* Event)
{
    UnregisterList();
    CheckInputRows = nullptr;
    Event->accept();
}

void TWListFm::UnregisterList()
{
    if (ListDatasetName.isEmpty() || !FListServices)
        return;
    bool done = false;
    FListServices->UnRegisterDataset(ListDatasetName, done);
    ListDatasetName.clear();
}

// ---- loading

void TWListFm::BuildSearchSQL()
{
    WhereCondition = TListWhere::Build(SearchWhere, ParamField, ParamValue);
}

void TWListFm::PrepareList()
{
    FormCreate();
    if (ListDataset)
        return;
    ListDataset = GetFormConnection()->NewClientDataSet(this);
    FListServices = GetFormServices();
    bool registered = false;
    GuardedCheck(FListServices->RegisterDataset(ListDataset, ListDatasetName, registered));
    ListDataset->afterScroll = [this](TDataSet&) { ListAfterScroll(); };
    DataSourceMain.setDataSet(ListDataset);
    SearchFrame->InitUI(FListServices, TableName, ListDatasetName, ".st_" + ReceiptLink,
        [this](const std::string& SQL, const std::string& Caption) { SearchDataEvent(SQL, Caption); });
    SearchFrame->LoadFiltersToTreeView();
}

void TWListFm::RefreshData()
{
    PrepareList();
    BuildSearchSQL();
    ListDataset->close();
    Paging.Restart();
    RefreshPage();
}

void TWListFm::RefreshPage()
{
    if (!ListDataset)
        return;
    const std::optional<std::int32_t> key = TListPage::Fetch(GetFormConnection(), ListDataset, KVBDBGridList, Paging,
        Panel6, FunctionName, TableName, KeyField, OrderField, OrderType, WhereCondition);
    KVBDBGridList->SelectedRows().Clear();
    if (key)
        CurrentKey = *key;
    if (!DetailTable.empty())
        RefreshDetail();
    if (!Panel2->isHidden() && !Panel2->Prepared()) {
        TQuickSearchModel& model = Panel2->Model();
        model.SetTable(TableName, KeyField);
        model.SetDetail(DetailTable, DetailLinkField);
        model.SetCheckRows(CheckInputRows);
        Panel2->PrepareFields(ListDataset, DetailDataset, SearchKind);
    }
}

void TWListFm::RefreshDetail()
{
    if (!DetailDataset) {
        DetailDataset = GetFormConnection()->NewClientDataSet(this);
        DataSourceDeltail.setDataSet(DetailDataset);
    }
    GetFormConnection()->RefreshQuery(DetailDataset, TListLinks::DetailSQL(DetailTable, DetailLinkField, CurrentKey));
}

void TWListFm::ListAfterScroll()
{
    const tarvix::dataset::Field* key = ListDataset->findField(KeyField);
    CurrentKey = key ? key->asInteger() : 0;
    if (!DetailTable.empty())
        RefreshDetail();
    DataSetListAfterScroll(ListDataset);
}

bool TWListFm::ListHasRecords() const
{
    return ListDataset && ListDataset->active() && !ListDataset->isEmpty();
}

// ---- app links

void TWListFm::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    Handled = true;
    FormCreate();
    ParamText = TClientUtils::UpdateUserProperties(Params ? Params : "");
    const TAppLinkParams params(ParamText);
    ParamField = params.Value("ParamField");
    ParamValue = params.Value("Param");
    if (!ParamValue.empty())
        setWindowTitle(QString::fromStdString(ReceiptType + "_" + ParamValue));
    if (params.Has("SearchKind"))
        SearchKind = params.Value("SearchKind");
    const std::string searchSQL = TListWhere::LinkSearchSQL(params.Value("SearchSQL"));
    const std::string filterName = params.Value("FilterName");
    const std::string key = params.Value("KeyField");
    SearchWhere.clear();
    if (!searchSQL.empty()) {
        Panel2->ClearValues();
        SearchWhere = searchSQL;
        RefreshData();
    } else if (!filterName.empty()) {
        PrepareList();
        SearchFrame->OpenFilter(filterName);
        SearchWhere = SearchFrame->GetLastSearchSQL();
        RefreshData();
    } else {
        RefreshData();
        if (!key.empty())
            ListDataset->locate(KeyField, tarvix::dataset::Variant(key));
    }
}

void TWListFm::Navigate(const std::string& Link)
{
    if (!Link.empty())
        GetFormServices()->WGC_Navigate(nullptr, Link);
}

void TWListFm::BtnNewClick()
{
    const std::string link = TListLinks::NewLink(ReceiptLink, ParamText, ListDatasetName.toStdString());
    if (link.empty())
        return;
    Navigate(link);
    RefreshData();
}

void TWListFm::BtnEditClick()
{
    if (ReceiptLink.empty() || !ListHasRecords())
        return;
    Navigate(TListLinks::EditLink(ReceiptLink, CurrentKey, ParamText, ListDatasetName.toStdString()));
    RefreshData();
}

void TWListFm::BtnDeleteClick()
{
    if (ReceiptLink.empty() || !ListHasRecords())
        return;
    Navigate(TListLinks::DeleteLink(ReceiptLink, CurrentKey));
    // The editor deletes after the link returns; the page is fetched, and counted again, once it
    // is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Paging.Restart();
            RefreshPage();
        },
        Qt::QueuedConnection);
}

void TWListFm::BtnDetailClick()
{
    if (ReceiptLink.empty() || !ListHasRecords())
        return;
    Navigate(TListLinks::DetailLink(ReceiptLink, CurrentKey, ParamText, ListDatasetName.toStdString()));
}

void TWListFm::KVBDBGridListDblClick()
{
    if (ListHasRecords())
        BtnDetailClick();
}

void TWListFm::BtnExitClick()
{
    GetFormServices()->CloseForm(this);
}

// ---- searches

void TWListFm::ClearGridFilters()
{
    KVBDBGridList->ClearAllFilters();
}

void TWListFm::SearchDataEvent(const std::string& SQL, const std::string&)
{
    ClearGridFilters();
    SearchWhere = SQL;
    if (ListDataset)
        ListDataset->close();
    RefreshData();
}

void TWListFm::NAdvSearchClick()
{
    Panel2->ClearValues();
    SearchFrame->NAdvSearchClick();
    SearchWhere = SearchFrame->GetLastSearchSQL();
    RefreshData();
}

void TWListFm::SearchFrameTreeViewSearchDblClick()
{
    Panel2->ClearValues();
    SearchFrame->TreeViewSearchDblClick();
    SearchWhere = SearchFrame->GetLastSearchSQL();
    RefreshData();
}

void TWListFm::SpeedButtonSearchClick()
{
    ClearGridFilters();
    SearchWhere.clear();
    QuickSearchFromALLData();
}

void TWListFm::QuickSearchFromALLData()
{
    const std::optional<std::string> condition = Panel2->ItemSQLOrWarn();
    if (!condition)
        return;
    SearchWhere = *condition;
    BuildSearchSQL();
    if (ListDataset)
        ListDataset->close();
    RefreshData();
}

void TWListFm::NSearchNow_oldClick()
{
    if (!SearchFrame->GetLastSearchSQL().empty())
        RefreshData();
    else
        QuickSearchFromALLData();
}

void TWListFm::NSearchAllData_oldClick()
{
    QuickSearchFromALLData();
}

std::string TWListFm::GetNoList()
{
    return TListPage::SelectedKeys(ListDataset, KVBDBGridList, KeyField);
}
