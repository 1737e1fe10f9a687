/*
 * Builds a list window over the table that its function's metadata names, and turns toolbar clicks
 * into app links for the record editor. Control enters at ApplinkInit, which has the metadata read
 * and the link taken apart, then loads page 1 through a given search, a named filter or a plain
 * refresh. RefreshPage brings in the rows and then the parts that depend on them, the detail grid
 * and the search bar's fields. CurrentKey ties the parts together: loading and scrolling set it,
 * while the detail query and the record links read it. The list dataset is published on the first
 * load and withdrawn when the window closes or is destroyed.
 */
#include "zaru/forms/list/wlistfm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/pathresolver.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/functionmeta.h"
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

TWListFm::TWListFm(QWidget* Parent)
    : TPagedListFm(Parent)
{
    setWindowTitle("列表");

    // The lambdas call virtual handlers at click time, so a derived list's override is reached
    // although the wiring is done in this constructor.
    WireRecordButtons([this] { BtnNewClick(); }, [this] { BtnEditClick(); }, [this] { BtnDeleteClick(); });
    BtnDetail = AddTool("BtnDetail", "明细", QStyle::SP_FileDialogContentsView, [this] { BtnDetailClick(); });
    W7ToolBar1->addSeparator();
    BtnRefresh = AddTool("BtnRefresh", "刷新", QStyle::SP_BrowserReload, [this] { BtnRefreshClick(); });
    BtnSearch = AddTool("BtnSearch", "查询", QStyle::SP_FileDialogContentsView, [this] { NAdvSearchClick(); });
    AddExitButton();

    Splitter = new QSplitter(Qt::Horizontal, this);
    // One tree under two names: the inherited shared searches work on FSearchFrame, this class on
    // SearchFrame, so both must be set.
    FSearchFrame = SearchFrame = new TSearchFrame(Splitter);
    auto* right = new QWidget(Splitter);
    Panel2 = MakeSearchBar(TQuickSearchVariant::List, right);
    ImgSmart = Panel2->ImgSmart;
    Panel6 = MakePagingBar({}, right);
    FGrids = new QSplitter(Qt::Vertical, right);
    // The last argument allows several rows to be picked, which GetNoList relies on. The source
    // has no dataset until PrepareList gives it one.
    KVBDBGridList = MakeListGrid(FGrids, "KVBDBGridList", &DataSourceMain, true);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(Panel2);
    rightLayout->addWidget(Panel6);
    rightLayout->addWidget(FGrids, 1);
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
    // The arrow beside the button opens the menu; a click on the button itself still runs the
    // plain search.
    Panel2->SpeedButtonSearch->setPopupMode(QToolButton::MenuButtonPopup);

    connect(NSearchNow, &QAction::triggered, this, [this] { NSearchNow_oldClick(); });
    connect(NSearchAllData, &QAction::triggered, this, [this] { NSearchAllData_oldClick(); });
    KVBDBGridList->OnDblClick = [this](QObject*) { KVBDBGridListDblClick(); };
    SearchFrame->OnTreeDblClick = [this] { SearchFrameTreeViewSearchDblClick(); };
    SearchFrame->OnAdvSearch = [this] { NAdvSearchClick(); };
    KVBDBGridList->formLoaded();
}

TWListFm::~TWListFm()
{
    UnregisterList();
    // The callback captures this window, so it must go before the window's members do.
    if (ListDataset)
        ListDataset->afterScroll = nullptr;
    // The data sources are members and die before QWidget deletes the child grids, so the grids
    // have to let go of them here.
    KVBDBGridList->SetDataSource(nullptr);
    if (KVBDBGridDetail)
        KVBDBGridDetail->SetDataSource(nullptr);
}

// ---- creation and metadata

void TWListFm::CreateOnce()
{
    // InitData comes first: it takes the rights settings InitActionRight works from, and a derived
    // list names its DetailTable there, which decides on the pane below.
    InitData();
    InitActionRight();
    InitPageSizes();
    if (!DetailTable.empty())
        MakeDetailPane();
}

// Below the list, for a function with a detail table only: a tab sheet and a grid cost a window
// about half a millisecond to make.
void TWListFm::MakeDetailPane()
{
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    TabSheetDetail = new QWidget(PageControl1);
    TabSheetDetail->setObjectName("TabSheetDetail");
    PageControl1->addTab(TabSheetDetail, "明细记录");
    KVBDBGridDetail = ReadOnlyGrid(TabSheetDetail, "KVBDBGridDetail");
    KVBDBGridDetail->SetDBOptions(KVBDBGridDetail->DBOptions() & ~dgEditing);
    KVBDBGridDetail->SetDataSource(&DataSourceDeltail);
    auto* detailLayout = new QVBoxLayout(TabSheetDetail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(KVBDBGridDetail);
    FGrids->addWidget(PageControl1); // shown, the window may be on screen already
    FGrids->setStretchFactor(0, 3);
    FGrids->setStretchFactor(1, 1);
    KVBDBGridDetail->formLoaded();
}

void TWListFm::InitData()
{
    if (!FunctionRow)
        FunctionRow = TFunctionMeta::LoadRow(FunctionName);
    // Must precede the check rows: TableName, used to load them, is filled from the function's row
    // here.
    ReceiptLink = TakeFunctionMeta().ReceiptLink;
    if (!CheckInputRows)
        CheckInputRows = TFunctionMeta::LoadCheckRows(ReceiptType, TableName);
}

void TWListFm::FormActivate()
{
    // Tried again on each activation until a picture is there. The error_code form of exists()
    // answers false on a file system error instead of throwing.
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
    FollowPageSizeOption();
}

// The list is withdrawn now, not left to the destructor, because closing a Qt widget only hides it
// unless it is set to be deleted on close.
void TWListFm::closeEvent(QCloseEvent* Event)
{
    UnregisterList();
    CheckInputRows = nullptr;
    Event->accept();
}

// Uses the services kept by PrepareList. Asking GetFormServices() again would fail in the
// destructor, where the derived window's override no longer exists.
void TWListFm::UnregisterList()
{
    TListPage::Withdraw(FListServices, ListDatasetName);
}

// ---- loading

void TWListFm::PrepareList()
{
    // The table name and receipt link used below come from the metadata, so it has to be read
    // before the dataset is made.
    FormCreate();
    if (ListDataset)
        return;
    ListDataset = GetFormConnection()->NewClientDataSet(this);
    FListServices = GetFormServices();
    // Publishing comes before the tree is set up, since the tree and the record links refer to the
    // list by ListDatasetName.
    TListPage::Publish(FListServices, ListDataset, ListDatasetName);
    ListDataset->afterScroll = [this](TDataSet&) { ListAfterScroll(); };
    DataSourceMain.setDataSet(ListDataset);
    SearchFrame->InitUI(FListServices, TableName, ListDatasetName, ".st_" + ReceiptLink,
        [this](const std::string& SQL, const std::string& Caption) { SearchDataEvent(SQL, Caption); });
    SearchFrame->LoadFiltersToTreeView();
}

void TWListFm::RefreshPage()
{
    if (!ListDataset)
        return;
    const std::optional<std::int32_t> key = FetchPage();
    // The selection belongs to the rows just replaced; kept, it would let GetNoList work from rows
    // of another page.
    KVBDBGridList->SelectedRows().Clear();
    if (key)
        CurrentKey = *key;
    if (!DetailTable.empty())
        RefreshDetail();
    // The fields are prepared once, and only after a page has been fetched. A hidden bar is passed
    // over and gets its turn at a later load.
    if (!Panel2->isHidden() && !Panel2->Prepared()) {
        Panel2->Model().SetDetail(DetailTable, DetailLinkField);
        PrepareSearchFields(DetailDataset, SearchKind);
    }
}

void TWListFm::RefreshDetail()
{
    // Made at the first need and reused afterwards; each call only runs the query again for the
    // CurrentKey of the moment.
    if (!DetailDataset) {
        DetailDataset = GetFormConnection()->NewClientDataSet(this);
        DataSourceDeltail.setDataSet(DetailDataset);
    }
    GetFormConnection()->RefreshQuery(DetailDataset, TListLinks::DetailSQL(DetailTable, DetailLinkField, CurrentKey));
}

void TWListFm::ListAfterScroll()
{
    // Without a KeyField column the key becomes 0, and the detail query then asks for 0.
    const tarvix::dataset::Field* key = ListDataset->findField(KeyField);
    CurrentKey = key ? key->asInteger() : 0;
    if (!DetailTable.empty())
        RefreshDetail();
    // The derived list's hook runs last, so it finds CurrentKey and the detail rows already those
    // of the new record.
    DataSetListAfterScroll(ListDataset);
}

// ---- app links

void TWListFm::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    Handled = true;
    FormCreate();
    // Fills ParamText and ParamValue too, so the title comes after it: receipt type "Order" with
    // value "7" gives "Order_7".
    const TAppLinkParams params = ReadLinkParams(Params, ParamText);
    if (!ParamValue.empty())
        setWindowTitle(QString::fromStdString(ReceiptType + "_" + ParamValue));
    if (params.Has("SearchKind"))
        SearchKind = params.Value("SearchKind");
    // SearchSQL wins over FilterName, and FilterName over KeyField. When it is present, page 1 has
    // already been read and the rest of the link is ignored.
    if (!SearchByLink(params).empty())
        return;
    const std::string filterName = params.Value("FilterName");
    const std::string key = params.Value("KeyField");
    if (!filterName.empty()) {
        SearchByFilter(filterName);
    } else {
        RefreshData();
        // Looks only among the rows RefreshData brought, which are page 1: with 20 rows a page,
        // the 25th record is not found.
        if (!key.empty())
            ListDataset->locate(KeyField, tarvix::dataset::Variant(key));
    }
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
            // RefreshPage counts only when the total is 0, hence the restart before it. With this
            // window as context, Qt drops the queued call if the window is destroyed first.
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
    // Goes through the virtual BtnDetailClick, so a list that replaces the detail action changes
    // the double click with it.
    if (ListHasRecords())
        BtnDetailClick();
}

// ---- searches

void TWListFm::NAdvSearchClick()
{
    SearchByFrame(&TSearchFrame::NAdvSearchClick);
}

void TWListFm::SearchFrameTreeViewSearchDblClick()
{
    SearchByFrame(&TSearchFrame::TreeViewSearchDblClick);
}

void TWListFm::NSearchNow_oldClick()
{
    // After a search from the tree, page 1 is read again and the quick-search condition does not
    // replace the search condition; without one, this equals searching all data.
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
    // Covers the page on show only, because RefreshPage clears the selection at each load.
    return TListPage::SelectedKeys(ListDataset, KVBDBGridList, KeyField);
}
