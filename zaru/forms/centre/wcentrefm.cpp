/*
 * Drives a paged master list with a search tree on the left, a quick search bar above and tabs of
 * related records below. A search turns into a WHERE condition and a rights condition, which are
 * stored so that exports and bulk actions work on the same records as the list. Moving the list
 * cursor updates CurrentKey, and that key is passed on to the related tabs. The list dataset, the
 * settings and the related tabs are set up after construction, so entry points such as activation
 * and app links call FormCreate before using them. Sizes, page size and last tab are read during
 * set-up and written on close.
 */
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
    // The suffix is cut off so that one name comparison serves platforms with and without it:
    // "MOXBEL.EXE" becomes "MOXBEL", which matches because case is ignored.
    if (name.endsWith(".exe", Qt::CaseInsensitive))
        name.chop(4);
    return name.compare("Moxbel", Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds the widgets and connects their handlers without loading data. The grid is bound to
// DataSourceMain here, but that source gets its dataset in CreateOnce, so handlers that can run
// earlier have to cope with a null ListDataset.
TWCentreFm::TWCentreFm(QWidget* Parent)
    : TPagedListFm(Parent)
{
    setObjectName("Centre");
    setWindowTitle("中心");

    // The lambdas read the action members at click time. BtnEditClick compares the pointer it gets
    // with BtnNew and BtnDelete to tell the three commands apart.
    WireRecordButtons(
        [this] { BtnEditClick(BtnNew); }, [this] { BtnEditClick(BtnEdit); }, [this] { BtnEditClick(BtnDelete); });
    BtnRefresh = AddTool("BtnRefresh", "刷新", QStyle::SP_BrowserReload, [this] { RecountPage(); });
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
    // A hidden entry does not count when CreateOnce decides whether the rights button has anything
    // to offer.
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
    // In a QToolBar, an added widget is shown or hidden through the action that addWidget returns,
    // not through the widget itself, so that action is kept for CreateOnce.
    BtnRightsAction = W7ToolBar1->addWidget(BtnRights);
    BtnRightsAction->setVisible(false);

    BtnSMS = AddTool("BtnSMS", "短信", QStyle::SP_MessageBoxInformation, [this] { BtnSMSClick(); });
    BtnMail = AddTool("BtnMail", "邮件", QStyle::SP_DialogYesButton, [this] { BtnMailClick(); });
    BtnMail->setVisible(false);
    BtnInternet = AddTool("BtnInternet", "明细", QStyle::SP_DriveNetIcon, [this] { BtnInternetClick(); });
    BtnSearch = AddTool("BtnSearch", "查询", QStyle::SP_FileDialogContentsView, [this] { NAdvSearchClick(); });
    AddExitButton();

    RzSizePanelLeft = new QSplitter(Qt::Horizontal, this);
    RzSizePanelLeft->setObjectName("RzSizePanelLeft");
    FSearchFrame = SearchFrame = new TSearchFrame(RzSizePanelLeft);
    auto* right = new QWidget(RzSizePanelLeft);
    Panel3 = MakeSearchBar(TQuickSearchVariant::Centre, right);
    Panel3->setObjectName("Panel3");
    PagingBar = MakePagingBar({}, right);
    RzSizePanelBottom = new QSplitter(Qt::Vertical, right);
    RzSizePanelBottom->setObjectName("RzSizePanelBottom");
    KVBDBGridMain = MakeListGrid(RzSizePanelBottom, "KVBDBGridMain", &DataSourceMain, true);
    PageControl = new QTabWidget(RzSizePanelBottom);
    PageControl->setObjectName("PageControl");
    PageControl->setUsesScrollButtons(false);
    RzSizePanelBottom->setStretchFactor(0, 1);
    // The list pane cannot be dragged down to nothing; the pane with the related tabs may be
    // collapsed.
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

    connect(MITransTo, &QAction::triggered, this, [this] { MITransToClick(); });
    connect(MIAssignTo, &QAction::triggered, this, [this] { MIAssignToClick(); });
    connect(MIShareState, &QAction::triggered, this, [this] { MIShareStateClick(); });
    connect(NExportList, &QAction::triggered, this, [this] { NExportListClick(); });
    connect(NExportDetail, &QAction::triggered, this, [this] { NExportDetailClick(); });
    // Dragging a splitter updates the remembered size at once, and SaveSettings writes the
    // remembered value instead of asking the splitter. Index 0 is the search tree, the first
    // widget added.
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
    // closeEvent also withdraws the list, but a form can be destroyed without having been closed,
    // so it is repeated here.
    UnregisterList();
    // The related tabs go before the page control that shows them.
    ListConfig.reset();
    // The callback captures this form. Left in place, a later cursor move would call RefreshDetail
    // on an object that is being torn down.
    if (ListDataset)
        ListDataset->afterScroll = nullptr;
    // The grid is a child widget and is deleted by the QWidget base destructor, after the members
    // are gone. It must let go of DataSourceMain before that.
    KVBDBGridMain->SetDataSource(nullptr);
}

// ---- creation and metadata

void TWCentreFm::CreateOnce()
{
    UserName = TGlobal::GetInstance()->UserName;
    InitData();
    bool anyRight = false;
    // The button appears when at least one entry besides separators is visible, so the user does
    // not open an empty menu.
    for (QAction* item : PopupMenuRights->actions())
        anyRight = anyRight || (item->isVisible() && !item->isSeparator());
    BtnRightsAction->setVisible(anyRight);
    InitActionRight();

    ListDataset = GetFormConnection()->NewClientDataSet(this);
    // Each cursor move goes through RefreshDetail, which keeps CurrentKey and the related tabs in
    // step with the current record.
    ListDataset->afterScroll = [this](TDataSet&) { RefreshDetail(); };
    DataSourceMain.setDataSet(ListDataset);

    const TCentreSettings settings = TCentreSettings::Read(TCentreSettings::File(), SettingsName, RelatedItemsIni);
    FLeftWidth = settings.Left;
    FBottomHeight = settings.Bottom;
    // The right side gets what the search tree leaves, but at least 1: a width of 1000 with 200
    // stored gives 800, while a width of 150 would give -50 and is raised to 1. The vertical split
    // below works the same way.
    RzSizePanelLeft->setSizes({FLeftWidth, std::max(width() - FLeftWidth, 1)});
    RzSizePanelBottom->setSizes({std::max(height() - FBottomHeight, 1), FBottomHeight});
    PagingBar->SetPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices()));
    const int stored = PagingBar->ComboPageSize->findText(QString::number(settings.PageSize));
    // findText gives -1 when the stored size is no longer offered, and the first entry is taken.
    // With 50 stored and the choices 20 and 100, the combo shows 20.
    PagingBar->ComboPageSize->setCurrentIndex(stored >= 0 ? stored : 0);
    // The size is read back from the combo, not from the settings, so paging and display agree
    // even after the fallback above.
    Paging.SetPageSize(PagingBar->ComboPageSize->currentText().toInt());
    Paging.Restart();
    LastRelatedTab = settings.LastRelatedTab;
}

void TWCentreFm::InitData()
{
    // A row that is already set is kept, and CheckInputRows below is treated alike, so calling
    // this again does not repeat those loads.
    if (!FunctionRow)
        FunctionRow = TFunctionMeta::LoadRow(FunctionName);
    const TFunctionMeta meta = TakeFunctionMeta();
    ValueField = meta.ValueField;
    Webpage = meta.Webpage;
    ReceiptLink = meta.ReceiptLink;
    // Cleared first, so a missing row or a missing vGuide column leaves an empty guide and not the
    // one from an earlier call.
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

void TWCentreFm::FormActivate()
{
    Panel3->SetDatesToday();
    PrepareList();
    FollowPageSizeOption();
}

void TWCentreFm::PrepareList()
{
    FormCreate();
    // FListServices doubles as the mark that the list is published and the search frame
    // initialised. Both FormCreate and this check run on every activation, the rest just while the
    // pointer is null.
    if (FListServices)
        return;
    FListServices = GetFormServices();
    TListPage::Publish(FListServices, ListDataset, ListDatasetName);
    // The search frame reports a search back through this callback, with the SQL condition and its
    // caption, and SearchDataEvent takes it from there.
    SearchFrame->InitUI(FListServices, TableName, ListDatasetName, "." + ReceiptLink + "Flt",
        [this](const std::string& SQL, const std::string& Caption) { SearchDataEvent(SQL, Caption); });
    SearchFrame->SetSupportRecent(RunningTheClient());
    SearchFrame->SetSupportRights(true);
    SearchFrame->LoadFiltersToTreeView();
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
    // Skips a second save, a form that was not set up and therefore has no sizes worth storing,
    // and a form without a related-items file.
    if (FSettingsSaved || !FCreated || RelatedItemsIni.empty())
        return;
    FSettingsSaved = true;
    TCentreSettings settings;
    // The tab is stored by caption, not by index, because hidden or reordered tabs would make an
    // index point elsewhere. RefreshData looks it up by the same text.
    if (PageControl->currentIndex() >= 0)
        settings.LastRelatedTab = PageControl->tabText(PageControl->currentIndex()).toStdString();
    settings.Left = FLeftWidth;
    settings.Bottom = FBottomHeight;
    settings.PageSize = Paging.PageSize();
    TContactItems& items = ListConfig->ContactItems();
    for (int i = 0; i < items.Count(); ++i) {
        TContactItem* item = items.GetItems(i);
        // isHidden does not become true merely because a grid's tab is behind another one, as
        // !isVisible would, so widths on background tabs are kept too.
        if (item->Active() && item->GetFrame() && !item->GetFrame()->GridDetail->isHidden())
            settings.DetailWidths[item->ContactName()] = item->GetFrame()->GridDetail->width();
    }
    settings.Write(TCentreSettings::File(), SettingsName, RelatedItemsIni);
}

void TWCentreFm::UnregisterList()
{
    // Runs from closeEvent and again from the destructor, so Withdraw has to accept being called
    // twice for the same name.
    TListPage::Withdraw(FListServices, ListDatasetName);
}

// ---- loading

void TWCentreFm::BuildSearchSQL()
{
    // Both results are kept in members: the list export and BulkContext reuse them later, which
    // ties those actions to the last search built here.
    WhereCondition = TCentreSQL::Where(SearchWhere, ParamField, ParamValue);
    const TGlobal* global = TGlobal::GetInstance();
    RightsMacro = TCentreSQL::RightsMacro(
        FunctionName, TableName, {UserName, global->Group, global->DepartCode, global->ControlDepart});
}

void TWCentreFm::RefreshData()
{
    TPagedListFm::RefreshData();
    // The base class loads the list on every call. The remaining steps set up search fields and
    // related tabs and are skipped once the search bar is prepared.
    if (Panel3->Prepared())
        return;
    Panel3->Model().SetValueField(ValueField);
    PrepareSearchFields(nullptr, "");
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
    // Without a remembered caption the first visible tab wins; otherwise the caption must match a
    // visible tab. Given a hidden A and visible B and C, remembering "C" selects C, while
    // remembering "A" finds nothing and leaves the choice to the loop below, which takes B.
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
    // Connected after the tab is chosen, so that choice does not trigger PageControlChange.
    // Qt::UniqueConnection prevents a duplicate connection if this point is reached again.
    connect(PageControl, &QTabWidget::currentChanged, this, &TWCentreFm::PageControlChange, Qt::UniqueConnection);
    RefreshDetail();
}

void TWCentreFm::RefreshPage()
{
    if (!ListDataset)
        return;
    const std::optional<std::int32_t> key = FetchPage();
    // The marked rows belong to the page that was just replaced, so the selection starts empty.
    KVBDBGridMain->SelectedRows().Clear();
    // An empty page has no record to move to, so the detail is refreshed by hand: CurrentKey
    // becomes 0 and the tabs stop following the previous record.
    if (!ListHasRecords())
        RefreshDetail();
    // Set last because RefreshDetail writes CurrentKey as well; a key returned by FetchPage takes
    // precedence.
    if (key)
        CurrentKey = *key;
}

void TWCentreFm::RefreshDetail()
{
    const tarvix::dataset::Field* key = ListHasRecords() ? ListDataset->findField(KeyField) : nullptr;
    // 0 stands for "no record"; BtnInternetClick and NExportDetailClick test for it.
    CurrentKey = key ? key->asInteger() : 0;
    if (!ListConfig)
        return;
    // For a key of 42 this gives "MainDataset=", the list's dataset name, ";", the key field name
    // and "=42".
    const std::string params
        = "MainDataset=" + ListDatasetName.toStdString() + ";" + KeyField + "=" + std::to_string(CurrentKey);
    ShowRelatedTabs();
    TContactItems& items = ListConfig->ContactItems();
    for (int i = 0; i < items.Count(); ++i) {
        TContactItem* item = items.GetItems(i);
        if (!item->Active())
            continue;
        // The tab in front loads its records now. The others just receive the new parameters, and
        // PageControlChange updates their views when the user switches to them, which saves
        // queries while scrolling.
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
        // Whether an item applies depends on its Kinds and this form's ReceiptType. The flag is
        // set before Execute, which is given the page control to work on.
        item->SetActive(TContactItem::KindsAllow(item->Kinds, ReceiptType));
        item->Execute(PageControl);
    }
}

void TWCentreFm::PageControlChange(int Index)
{
    // QTabWidget reports -1 when no tab is current. Items are found by the tab's caption, so
    // caption and item name have to stay the same.
    if (Index < 0 || !ListConfig)
        return;
    if (TContactItem* item = ListConfig->ContactItems().GetItem(PageControl->tabText(Index).toStdString()))
        item->UpdateViews();
}

// ---- app links

void TWCentreFm::ApplinkInit(TObject*, const char* Params, bool& Handled)
{
    Handled = true;
    FormCreate();
    const TAppLinkParams params = ReadLinkParams(Params, ParamText);
    // Link parameters are tried in order: a complete search condition, then a search field with a
    // keyword, then a named filter, and finally a search over all data. A search field without a
    // keyword is selected but still falls through to the last two.
    if (const std::string searchSQL = SearchByLink(params); !searchSQL.empty()) {
        if (!ListHasRecords() && ListDataset->findField("vOwner"))
            ShowHiddenOwner(searchSQL);
        return;
    }
    const std::string searchField = params.Value("SearchField");
    const std::string filterName = params.Value("FilterName");
    if (!searchField.empty()) {
        // A fresh window has neither fields nor value controls until its first load.
        if (!Panel3->Prepared())
            RefreshData();
        Panel3->SelectField(searchField);
        // The change handler is called explicitly after selecting the field, before ApplyKeyword
        // asks for the value control that is shown.
        Panel3->ComboBoxSearchFieldChange();
        if (params.Has("KeyWord")) {
            ApplyKeyword(params.Value("KeyWord"));
            return;
        }
    }
    if (!filterName.empty()) {
        SearchByFilter(filterName);
    } else {
        QuickSearchFromALLData();
    }
}

void TWCentreFm::ApplyKeyword(const std::string& KeyWord)
{
    // The keyword goes into whichever control is shown: text is set as it is, a date is parsed and
    // reduced to year, month and day. With another kind of control the value stays as it was, but
    // the search still runs.
    QWidget* shown = Panel3->ShownValueControl();
    if (auto* edit = qobject_cast<QLineEdit*>(shown))
        edit->setText(QString::fromStdString(KeyWord));
    else if (auto* date = qobject_cast<QDateEdit*>(shown)) {
        const tarvix::text::DateTimeParts parts = tarvix::text::decodeDateTime(tarvix::text::parseDateTime(KeyWord));
        date->setDate(QDate(parts.year, parts.month, parts.day));
    }
    SpeedButtonSearchClick();
}

void TWCentreFm::ShowHiddenOwner(const std::string& SearchSQL)
{
    // The query uses the link's condition without RightsMacro, so it can find a record that the
    // list itself did not show. "top 1" limits the answer to one owner.
    const auto rows = GetFormConnection()->OpenQuery(" Select top 1 vOwner FROM " + TableName + " Where " + SearchSQL);
    if (rows && rows->active() && rows->recordCount() == 1)
        ShowMessage("拥有者：" + rows->fieldByName("vOwner").asString());
}

void TWCentreFm::BtnEditClick(QAction* Sender)
{
    if (ReceiptLink.empty())
        return;
    // A null Sender comes from a double click in the grid; it counts as neither adding nor
    // deleting and sends an empty hint.
    const bool adding = Sender == BtnNew;
    const bool deleting = Sender == BtnDelete;
    if (!adding && !ListHasRecords())
        return;
    // Copied before the card opens because RecountPage can change CurrentKey. With record 42
    // current, adding sends key 0, and afterwards the cursor is put back on 42. After a delete no
    // lookup is made.
    const std::int32_t remembered = CurrentKey;
    Navigate(TCentreSQL::RecordLink(
        ReceiptLink, Sender ? HintOf(Sender) : std::string(), adding ? 0 : CurrentKey, ListDatasetName.toStdString()));
    // The card may have added or deleted records, whatever it was opened for.
    RecountPage();
    if (!deleting && ListHasRecords())
        ListDataset->locate(KeyField, tarvix::dataset::Variant(remembered));
}

void TWCentreFm::KVBDBGridMainDblClick()
{
    if (ListHasRecords())
        BtnEditClick(nullptr);
}

// ---- searches

void TWCentreFm::NAdvSearchClick()
{
    SearchByFrame(&TSearchFrame::NAdvSearchClick);
}

void TWCentreFm::SearchFrameTreeViewSearchDblClick()
{
    SearchByFrame(&TSearchFrame::TreeViewSearchDblClick);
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
    // Qt lets only checkable actions be checked, so this has to precede setChecked.
    Item->setCheckable(true);
    Item->setChecked(true);
    if (auto* menu = qobject_cast<QMenu*>(Item->parent()))
        menu->setDefaultAction(Item);
}

// ---- bulk actions and links

bool TWCentreFm::CheckCanTrans(const std::string&, const std::string&)
{
    // Sets no limit on transfers: the answer is yes for every new owner and key list. BulkContext
    // passes it on as a callback.
    return true;
}

void TWCentreFm::KeepLayoutAs(const QString& FormName)
{
    // Builds the layout name from program file, form and grid, so each combination has its own.
    // "Moxbel.exe" with the form name "Orders" gives "Moxbel.exe.Orders." followed by the grid's
    // object name.
    KVBDBGridMain->SetFormatFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + "." + FormName
        + "." + KVBDBGridMain->objectName());
}

// Gathers what a bulk action needs, anew for each click, so selection, conditions and total are
// current. The callbacks capture this form, so the context must not outlive it.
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
    // The callback runs for each chosen record and reads the key from the dataset's current row,
    // while the return value supplies the count. If KeyField is missing, the count stands but the
    // key list stays empty.
    context.SelectedCount = TListPage::ForEachChosen(ListDataset, KVBDBGridMain, [&] {
        if (const tarvix::dataset::Field* key = ListDataset->findField(KeyField))
            keys.push_back(key->asString());
    });
    context.SelectedKeys = TListLinks::JoinKeys(keys);
    context.RecordTotal = Paging.RecordTotal();
    context.CheckCanTrans
        = [this](const std::string& NewOwner, const std::string& Keys) { return CheckCanTrans(NewOwner, Keys); };
    // An action may take records out of what the user sees (a transfer, sharing switched off).
    context.RefreshPage = [this] { RecountPage(); };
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
    // The callback overwrites the greeting for each chosen record, so with three chosen it would
    // address just the last one. A personal greeting is therefore kept for exactly one recipient.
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
    // Exports by the conditions of the last search rather than by the rows marked in the grid.
    Navigate(TCentreSQL::ExportListLink(RightsMacro, WhereCondition));
}

void TWCentreFm::NExportDetailClick()
{
    if (CurrentKey != 0)
        Navigate(TCentreSQL::ExportDetailLink(ReceiptType, CurrentKey));
}
