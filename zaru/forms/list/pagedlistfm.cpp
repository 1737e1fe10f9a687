/*
 * Carries the common run of a paged list window: its toolbar, search bar, paging bar and grid, and
 * the way from a search to the rows. Each search first sets SearchWhere, then RefreshData joins it
 * with the link's fixed condition into WhereCondition and starts again at the first page. Moving
 * between pages goes straight to RefreshPage and keeps that condition. Creation runs once, at the
 * first show at the latest, and the parts have to be made before the methods that use them.
 */
#include "zaru/forms/list/pagedlistfm.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/remotewait.h"
#include "zaru/forms/common/actionrights.h"
#include "zaru/forms/common/applinkparams.h"
#include "zaru/forms/common/functionmeta.h"
#include "zaru/forms/list/listlinks.h"
#include "zaru/forms/list/listpage.h"
#include "zaru/forms/search/quicksearchbar.h"
#include "zaru/forms/search/searchframe.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>

TPagedListFm::TPagedListFm(QWidget* Parent)
    : QWidget(Parent)
{
    // The record buttons exist from construction but do nothing until WireRecordButtons connects
    // them.
    W7ToolBar1 = new QToolBar(this);
    W7ToolBar1->setObjectName("W7ToolBar1");
    W7ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BtnNew = TListPage::ToolAction(W7ToolBar1, "BtnNew", "新增", QStyle::SP_FileIcon, "Insert");
    BtnEdit = TListPage::ToolAction(W7ToolBar1, "BtnEdit", "修改", QStyle::SP_FileDialogDetailedView, "Edit");
    BtnDelete = TListPage::ToolAction(W7ToolBar1, "BtnDelete", "删除", QStyle::SP_TrashIcon, "Delete");
}

HRESULT TPagedListFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

// ---- making the parts

void TPagedListFm::WireRecordButtons(
    const std::function<void()>& New, const std::function<void()>& Edit, const std::function<void()>& Delete)
{
    // Call this once for a window: a second call would add connections, and one click would then
    // run both handlers. With this as context, Qt drops them when the window goes.
    connect(BtnNew, &QAction::triggered, this, New);
    connect(BtnEdit, &QAction::triggered, this, Edit);
    connect(BtnDelete, &QAction::triggered, this, Delete);
}

QAction* TPagedListFm::AddTool(const char* Name, const char* Caption, QStyle::StandardPixmap Icon,
    const std::function<void()>& Click, const char* Hint)
{
    QAction* action = TListPage::ToolAction(W7ToolBar1, Name, Caption, Icon, Hint);
    connect(action, &QAction::triggered, this, Click);
    return action;
}

void TPagedListFm::AddExitButton()
{
    W7ToolBar1->addSeparator();
    BtnExit = AddTool("BtnExit", "退出", QStyle::SP_DialogCloseButton, [this] { BtnExitClick(); });
}

TQuickSearchBar* TPagedListFm::MakeSearchBar(TQuickSearchVariant Variant, QWidget* Parent)
{
    // Parent owns the bar as a Qt child and the window only keeps the pointer; link searches and
    // PrepareSearchFields use it, so it has to be made before them.
    FSearchBar = new TQuickSearchBar(Variant, Parent);
    connect(FSearchBar, &TQuickSearchBar::searchRequested, this, [this] { SpeedButtonSearchClick(); });
    return FSearchBar;
}

TPagingBar* TPagedListFm::MakePagingBar(TPagingBar::TOptions Options, QWidget* Parent)
{
    FPagingBar = new TPagingBar(Paging, Options, Parent);
    // Gives the window a say before the bar leaves the page, with the same question the searches
    // ask before they replace rows.
    FPagingBar->MayMove = [this] { return MayReplaceRows(); };
    connect(FPagingBar, &TPagingBar::pageRequested, this, [this] { RefreshPage(); });
    // A new size shifts the page borders, so this starts over and does not reload the current
    // page: record 41 is on page 3 at 20 rows a page, but on page 1 at 50.
    connect(FPagingBar, &TPagingBar::pageSizeChosen, this, [this] { RefreshData(); });
    return FPagingBar;
}

TKVBDBGrid* TPagedListFm::ReadOnlyGrid(QWidget* Parent, const char* Name)
{
    auto* grid = new TKVBDBGrid(Parent);
    grid->setObjectName(QString::fromUtf8(Name));
    grid->SetCtl3D(false);
    grid->SetReadOnly(true);
    grid->SetBKColor(clWhite);
    return grid;
}

TKVBDBGrid* TPagedListFm::MakeListGrid(
    QWidget* Parent, const char* Name, tarvix::dataset::DataSource* Source, bool MultiSelect)
{
    FListGrid = ReadOnlyGrid(Parent, Name);
    // Only the editing option is taken out of the grid's defaults, and the others stay. Multiple
    // selection is what gives TListPage::ForEachSelected more than one row to walk.
    TKVBDBGridOptions options = FListGrid->DBOptions() & ~dgEditing;
    if (MultiSelect)
        options |= dgMultiSelect;
    FListGrid->SetDBOptions(options);
    FListGrid->SetControlOptions(
        coTitleSort | coAutoFormat | coMenuFilter | coMenuSort | coMenuCopy | coMenuExportToExcel | coMenuSetup);
    FListGrid->SetDataSource(Source);
    return FListGrid;
}

// ---- creation and metadata

void TPagedListFm::FormCreate()
{
    if (FCreated)
        return;
    // Set before CreateOnce runs, so that a show event raised during creation cannot start it a
    // second time.
    FCreated = true;
    CreateOnce();
}

TFunctionMeta TPagedListFm::TakeFunctionMeta()
{
    // FunctionName and FunctionRow have to be filled by now. The values copied here steer every
    // later fetch; an order left empty gets its default at the first one.
    const TFunctionMeta meta = TFunctionMeta::FromRow(FunctionName, FunctionRow);
    TableName = meta.TableName;
    KeyField = meta.KeyField;
    OrderField = meta.OrderField;
    OrderType = meta.OrderType;
    UseActionRight = meta.ActionRight;
    return meta;
}

void TPagedListFm::InitActionRight()
{
    if (!UseActionRight)
        return;
    const TActionRights rights = TActionRights::Load(GetFormConnection(), FunctionName);
    UserActionWords = rights.Words();
    // Buttons are only hidden here, none is shown again, and only those already on the toolbar are
    // tested. So this has to run after the last tool has been added.
    for (QAction* action : W7ToolBar1->actions())
        if (!rights.Allows(HintOf(action)))
            action->setVisible(false);
}

void TPagedListFm::InitPageSizes()
{
    FPagingBar->SetPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices()));
    // The sizes offered may have changed the page size, so paging starts over before anything is
    // loaded.
    Paging.Restart();
}

// The bar takes over the new sizes even when no list is open, because that call stands first in
// the condition; the rows are read again only for an open list.
void TPagedListFm::FollowPageSizeOption()
{
    // The option may have changed in 系统选项 since the window was made.
    if (FPagingBar->FollowPageSizeItems(TPagingBar::OptionPageSizes(GetFormServices())) && ListDataset
        && ListDataset->active())
        RefreshData();
}

void TPagedListFm::showEvent(QShowEvent* Event)
{
    // Comes before the activation and the base class, so the parts exist when the window appears.
    // It runs at each show, and FormCreate lets only the first one through.
    FormCreate();
    FormActivate();
    QWidget::showEvent(Event);
}

// An activation before creation is ignored, as there are no parts yet to refresh. The event still
// goes on to QWidget in every case.
bool TPagedListFm::event(QEvent* Event)
{
    // What taking the window up again reads (a changed option) is read once a call that waits is over.
    if (Event->type() == QEvent::WindowActivate && FCreated)
        TRemoteWait::AfterWait(this, [this] { FormActivate(); });
    return QWidget::event(Event);
}

// ---- loading

void TPagedListFm::BuildSearchSQL()
{
    // The result is kept in a field, so page moves and counts go on with the condition of the last
    // refresh even if SearchWhere has changed since.
    WhereCondition = TListWhere::Build(SearchWhere, ParamField, ParamValue);
}

void TPagedListFm::RefreshData()
{
    // Has to come first and leave ListDataset set, because the pointer is used below without a
    // test.
    PrepareList();
    BuildSearchSQL();
    ListDataset->close();
    Paging.Restart();
    RefreshPage();
}

void TPagedListFm::RecountPage()
{
    // Drops the total but not the condition, so the next fetch counts again under the same search.
    Paging.Recount();
    RefreshPage();
}

void TPagedListFm::Recount()
{
    // Unlike RecountPage this asks for the number alone: the rows and the current record stay, and
    // a list that is not open is left out.
    if (ListDataset && ListDataset->active())
        TListPage::Count(GetFormConnection(), Paging, FPagingBar, FunctionName, TableName, OrderField, OrderType,
            WhereCondition);
}

std::optional<std::int32_t> TPagedListFm::FetchPage()
{
    return TListPage::Fetch(GetFormConnection(), ListDataset, FListGrid, Paging, FPagingBar, FunctionName, TableName,
        KeyField, OrderField, OrderType, WhereCondition);
}

void TPagedListFm::PrepareSearchFields(TDataSet* Detail, const std::string& SearchKind)
{
    TQuickSearchModel& model = FSearchBar->Model();
    // Table, key and row check go into the model before PrepareFields, so the bar already has them
    // when it sets up its fields.
    model.SetTable(TableName, KeyField);
    model.SetCheckRows(CheckInputRows);
    FSearchBar->PrepareFields(ListDataset, Detail, SearchKind);
}

bool TPagedListFm::ListHasRecords() const
{
    return ListDataset && ListDataset->active() && !ListDataset->isEmpty();
}

// ---- links and buttons

TAppLinkParams TPagedListFm::ReadLinkParams(const char* Params, std::string& Text)
{
    // A null pointer counts as empty text. The link is parsed only after the user properties are
    // filled in, and the caller gets that same text back in Text.
    Text = TClientUtils::UpdateUserProperties(Params ? Params : "");
    TAppLinkParams params(Text);
    // These two become the fixed condition at the next refresh: a link that names iKind and 3
    // limits each later search to those rows too.
    ParamField = params.Value("ParamField");
    ParamValue = params.Value("Param");
    return params;
}

std::string TPagedListFm::SearchByLink(const TAppLinkParams& Params)
{
    const std::string searchSQL = TListWhere::LinkSearchSQL(Params.Value("SearchSQL"));
    // The old search goes even when the link brings none, but then nothing is loaded here; the
    // empty answer tells the caller so. Link parameters must be read before this, since the
    // refresh uses the fixed condition.
    SearchWhere.clear();
    if (!searchSQL.empty()) {
        // Empties the inputs, so that they do not show a search that is no longer in force.
        FSearchBar->ClearValues();
        SearchWhere = searchSQL;
        RefreshData();
    }
    return searchSQL;
}

void TPagedListFm::Navigate(const std::string& Link)
{
    // TListLinks answers an empty link when there is no receipt link, and the click then has no
    // effect.
    if (!Link.empty())
        GetFormServices()->WGC_Navigate(nullptr, Link);
}

void TPagedListFm::BtnExitClick()
{
    GetFormServices()->CloseForm(this);
}

// ---- searches

void TPagedListFm::SpeedButtonSearchClick()
{
    // Asked before anything is changed, so that a refusal leaves the filters, the condition and
    // the rows as they are.
    if (!MayReplaceRows())
        return;
    FListGrid->ClearAllFilters();
    SearchWhere.clear();
    QuickSearchFromALLData();
}

void TPagedListFm::QuickSearchFromALLData()
{
    // No answer and an empty one differ: without an answer the rows stay, while an empty condition
    // is a valid search that BuildSearchSQL turns into 1=1.
    const std::optional<std::string> condition = FSearchBar->ItemSQLOrWarn();
    if (!condition)
        return;
    SearchWhere = *condition;
    RefreshData();
}

void TPagedListFm::SearchDataEvent(const std::string& SQL, const std::string&)
{
    if (!MayReplaceRows())
        return;
    FListGrid->ClearAllFilters();
    // Replaces the earlier condition and does not narrow it; only the link's fixed condition is
    // added again by the refresh.
    SearchWhere = SQL;
    RefreshData();
}

void TPagedListFm::SearchByFrame(void (TSearchFrame::*Step)())
{
    if (!MayReplaceRows())
        return;
    // The frame's search takes the place of the quick search, so the bar's inputs are emptied
    // first. Step then runs the frame method the caller chose, and only after it does
    // GetLastSearchSQL hold the new condition.
    FSearchBar->ClearValues();
    (FSearchFrame->*Step)();
    SearchWhere = FSearchFrame->GetLastSearchSQL();
    RefreshData();
}

void TPagedListFm::SearchByFilter(const std::string& FilterName)
{
    if (!MayReplaceRows())
        return;
    // The list is prepared before the frame opens the filter. RefreshData prepares it again, so
    // PrepareList has to bear repeated calls.
    PrepareList();
    FSearchFrame->OpenFilter(FilterName);
    SearchWhere = FSearchFrame->GetLastSearchSQL();
    RefreshData();
}
