/*
 * Runs the report centre: a tree of the user's reports beside the base window that shows the
 * chosen one. RefreshTree fills the report rows, the tree nodes and the tree items together, and a
 * click turns an item back into a path in FCurrent, from which the menu actions work. A double
 * click or an application link loads that report's definition, and after success FOpened names
 * what is on show, which may differ from FCurrent. The detail list's hooks pass its rows on to the
 * host services as links and linked datasets. Pane sizes are read at construction and written back
 * on close.
 */
#include "plugins/report/sqlcubefm.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"
#include "platform/text/streamstrings.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "plugins/report/cube/reportrights.h"
#include "plugins/report/reportmanclient.h"
#include "plugins/report/sizepanel.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using tarvix::text::sameText;

namespace {

constexpr const char* kEditRight = "报表管理.报表编辑";
constexpr const char* kExportRight = "报表管理.*数据导出";

} // namespace

// FServices may be null. Both rights then count as refused: the "操作" button stays hidden, the tree
// gets no menu, and the grids get print preview instead of the export.
TSQLCubeFm::TSQLCubeFm(QWidget* Parent)
    : TSQLCube_BaseFm(Parent)
    , FServices(GetPlugInServices())
{
    setWindowTitle("报表中心");
    const bool editor = FServices && FServices->CheckFunctionName(kEditRight);
    const bool exporter = FServices && FServices->CheckFunctionName(kExportRight);

    // The report menu: on the "操作" button and on the tree.
    MenuReport = new QMenu(this);
    MenuReport->setObjectName("MenuReport");
    // Caption and action of each menu entry, in menu order. The loop below wraps every action in
    // Guarded, so an action may throw and the user sees the error as a message.
    const std::pair<const char*, void (TSQLCubeFm::*)()> items[] = {
        {"新增", &TSQLCubeFm::NewReport},
        {"修改", &TSQLCubeFm::EditReport},
        {"删除", &TSQLCubeFm::DeleteReport},
        {"改名", &TSQLCubeFm::RenameReport},
        {"共享", &TSQLCubeFm::ShareReport},
        {"分配", &TSQLCubeFm::AssignReport},
        {"转移", &TSQLCubeFm::TransferReport},
    };
    for (const auto& [caption, action] : items)
        connect(MenuReport->addAction(caption), &QAction::triggered, this,
            [this, action = action] { Guarded([this, action] { (this->*action)(); }); });

    BtnOperate = new QToolButton(ToolArea);
    BtnOperate->setObjectName("BtnOperate");
    BtnOperate->setText("操作");
    BtnOperate->setMenu(MenuReport);
    // With this mode the button has two parts: its face emits clicked, which starts a new report,
    // and its arrow opens the menu.
    BtnOperate->setPopupMode(QToolButton::MenuButtonPopup);
    // The button covers x from 4 to 68. ToolBarStart returns 74 while it is shown, which leaves a
    // gap of 6 before the next item, so change both together.
    BtnOperate->setGeometry(4, 7, 64, 30);
    BtnOperate->setVisible(editor);
    connect(BtnOperate, &QToolButton::clicked, this, [this] { Guarded([this] { NewReport(); }); });

    BitBtnRefresh = new QPushButton("刷新", ToolBar);
    BitBtnRefresh->setObjectName("BitBtnRefresh");
    BitBtnClose = new QPushButton("退出", ToolBar);
    BitBtnClose->setObjectName("BitBtnClose");
    ToolBar->layout()->addWidget(BitBtnRefresh);
    ToolBar->layout()->addWidget(BitBtnClose);
    connect(BitBtnRefresh, &QPushButton::clicked, this, [this] { Guarded([this] { RefreshSummary(); }); });
    connect(BitBtnClose, &QPushButton::clicked, this, [this] {
        if (FServices)
            FServices->CloseForm(this);
    });
    connect(btnRelation, &QPushButton::clicked, this, [this] { Guarded([this] { RelationClick(); }); });
    DBGridDetail->OnDblClick = [this](QObject*) { Guarded([this] { DetailDblClick(); }); };
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { ShowRelationButton(); });

    // Either the spreadsheet export or the print preview joins both grids' menus.
    const TDBGridControlOptions added = exporter ? coMenuExportToExcel : coMenuPrintPreview;
    DBGridMain->SetControlOptions(DBGridMain->ControlOptions() | added);
    DBGridDetail->SetControlOptions(DBGridDetail->ControlOptions() | added);

    RzSizePanelLeft = new TSizePanel(MainSplitter, 0);
    RzSizePanelLeft->setObjectName("RzSizePanelLeft");
    auto* left = new QVBoxLayout(RzSizePanelLeft->Body());
    left->setContentsMargins(0, 0, 0, 0);
    TreeViewReports = new QTreeWidget(RzSizePanelLeft->Body());
    TreeViewReports->setObjectName("TreeViewReports");
    TreeViewReports->setHeaderHidden(true);
    TreeViewReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree offers the report menu to those who see it on the "操作" button.
    TreeViewReports->setContextMenuPolicy(editor ? Qt::CustomContextMenu : Qt::PreventContextMenu);
    left->addWidget(TreeViewReports);
    // The signal gives the point in viewport coordinates, so it is the viewport and not the tree
    // that maps it to the screen.
    connect(TreeViewReports, &QTreeWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { MenuReport->popup(TreeViewReports->viewport()->mapToGlobal(at)); });
    connect(TreeViewReports, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // FItems and FNodes share their indexes: the item's place in FItems is the number of its
        // node. An item that is not found leaves FCurrent as it was.
        const auto it = std::find(FItems.begin(), FItems.end(), item);
        if (it != FItems.end())
            FCurrent = ReportTreeBuilder::PathOf(FNodes, static_cast<int>(it - FItems.begin()));
    });
    connect(TreeViewReports, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const auto it = std::find(FItems.begin(), FItems.end(), item);
        if (it == FItems.end())
            return;
        FCurrent = ReportTreeBuilder::PathOf(FNodes, static_cast<int>(it - FItems.begin()));
        Guarded([this] { OpenCurrentReport(); });
    });

    // Guarded here lets the window finish building when the list cannot be read, for instance
    // without a database connection; the tree is then empty.
    Guarded([this] { RefreshTree(); });

    tarvix::text::IniFile settings(SettingsFile());
    // A stored width below kCollapsed is raised to it. The left pane takes its width at once,
    // while the other two are given only the size to remember.
    RzSizePanelLeft->SetExtent(std::max(
        settings.readInteger("CONST", "REPORT_LEFT", kDefaultLeft), static_cast<std::int32_t>(TSizePanel::kCollapsed)));
    RzSizePanelGroup->SetRemembered(settings.readInteger("CONST", "REPORT_RIGHT", kDefaultRight));
    RzSizePanelFilter->SetRemembered(settings.readInteger("CONST", "REPORT_BOTTOM", kDefaultBottom));
    // Virtual calls made while the base constructor runs do not reach this class, so the toolbar
    // is arranged here, once the button exists and ToolBarStart can take account of it.
    ArrangeToolBar();
    // The centre starts on its tree. With no control to take the focus (the first in the chain
    // is the hidden relation button) the keys went to the main window, and Ctrl+Tab was lost.
    TreeViewReports->setFocus();
}

HRESULT TSQLCubeFm::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<ICRMApplink>(this, iid, obj);
}

std::filesystem::path TSQLCubeFm::SettingsFile()
{
    return tarvix::text::PathResolver(sParDir).resolve("REDav/Setting.Ini");
}

// The connection is fetched on first use and kept in FConnection, so callers must not free the
// pointer. It never returns null: without a connection it throws, and a later call tries again.
IConnection* TSQLCubeFm::GetFormConnection()
{
    if (!FConnection)
        FConnection = PlugInClient<TReportManClient>().GetClientConnection();
    if (!FConnection)
        throw std::runtime_error("报表中心没有数据库连接");
    return FConnection.get();
}

// The remembered width, but at least 8: a remembered 0 gives 8, a remembered 200 stays 200.
int TSQLCubeFm::GetGroupPanelWidth()
{
    return std::max(RzSizePanelGroup->RememberedExtent(), 8);
}

int TSQLCubeFm::GetFilterPanelHeight()
{
    return std::max(RzSizePanelFilter->RememberedExtent(), 8);
}

int TSQLCubeFm::ToolBarStart() const
{
    // isHidden tells whether the button itself was hidden. isVisible would also be false as long
    // as the window is not yet on screen, and the items would then be placed over the button.
    return BtnOperate && !BtnOperate->isHidden() ? 74 : 4;
}

// ---- the report list and the tree

void TSQLCubeFm::RefreshTree()
{
    // Replacing FReports invalidates any row pointer that CurrentRow gave out earlier, so a caller
    // that needs the name after a refresh must copy it first.
    FReports = ReportStore(GetFormConnection()).List(TGlobal::GetInstance()->UserName);
    std::vector<std::string> names;
    for (const TReportRow& row : FReports)
        names.push_back(row.FileName);
    FNodes = ReportTreeBuilder::Build(names);
    // Clearing the tree deletes its items, so the pointers in FItems are dropped right after,
    // before anything can look them up.
    TreeViewReports->clear();
    FItems.clear();
    for (const TReportTreeNode& node : FNodes) {
        const QStringList text {QString::fromStdString(node.Text)};
        // A negative Parent makes a top-level item. Otherwise the parent's item is taken from
        // FItems by index, which needs every parent to stand before its children in FNodes: node 2
        // with Parent 0 hangs under FItems[0].
        FItems.push_back(node.Parent < 0 ? new QTreeWidgetItem(TreeViewReports, text)
                                         : new QTreeWidgetItem(FItems[static_cast<std::size_t>(node.Parent)], text));
    }
    TreeViewReports->expandAll();
    // The menu acts on the selected node: after a refill the current report's node again, or
    // none once the report is gone, so no "修改" reaches for a deleted one.
    if (!FCurrent.empty() && !SelectReport(FCurrent))
        FCurrent.clear();
}

bool TSQLCubeFm::SelectReport(const std::string& Path)
{
    // The comparison is sameText's, and FCurrent then takes the tree's own spelling of the path.
    // When no node matches, FCurrent and the tree's selection stay untouched and the caller
    // decides.
    for (std::size_t i = 0; i < FNodes.size(); ++i)
        if (sameText(ReportTreeBuilder::PathOf(FNodes, static_cast<int>(i)), Path)) {
            TreeViewReports->setCurrentItem(FItems[i]);
            FCurrent = ReportTreeBuilder::PathOf(FNodes, static_cast<int>(i));
            return true;
        }
    return false;
}

// Gives null when nothing is selected or when the selected path is not the name of a listed
// report, as for a node that only groups others. The pointer leads into FReports and lasts until
// the next RefreshTree.
const TReportRow* TSQLCubeFm::CurrentRow() const
{
    if (FCurrent.empty())
        return nullptr;
    const auto it = std::find_if(
        FReports.begin(), FReports.end(), [this](const TReportRow& row) { return sameText(row.FileName, FCurrent); });
    return it == FReports.end() ? nullptr : &*it;
}

void TSQLCubeFm::OpenCurrentReport()
{
    const TReportRow* row = CurrentRow();
    if (!row)
        return;
    const std::string name = row->FileName;
    // The report's description holds its relation; an empty one means that there is none, and the
    // relation button stays hidden.
    FHasRelation = !row->Description.empty();
    FRelation = TReportRelation::Parse(row->Description);
    Panel1->hide();
    RelationLeft = 74;
    TreeViewReports->setEnabled(false);
    // The tree is disabled during loading so that no second report can be opened from it
    // meanwhile. The destructor enables it on every way out, also when loading throws, and returns
    // the focus that disabling took away.
    struct Enable {
        QTreeWidget* Tree;
        ~Enable()
        {
            Tree->setEnabled(true);
            Tree->setFocus();
        }
    } enable {TreeViewReports};
    std::string owner;
    TStream stream;
    GetFormConnection()->LoadFromFileBase(owner, name + ReportStore::kExt, stream);
    // The stream was just filled, so it is set back to its start for LoadDefinition to read from
    // there.
    stream.seek(0);
    LoadDefinition(&stream);
    // Reached only when loading did not throw. After a failure FOpened and the heading still name
    // the report opened before.
    FOpened = name;
    PageControl->setCurrentWidget(TabSheet1);
    LblNodename->setText(QString::fromStdString(name));
    LblNodename->show();
    ShowRelationButton();
}

void TSQLCubeFm::ApplinkInit(TObject*, const char* Params, bool&)
{
    const auto lines = TClientUtils::GetAppLinkListValue(Params ? Params : "");
    std::string name;
    // The loop does not stop at a match, so the last "ReportName" entry wins. Its value is
    // trimmed: " 月报 " becomes "月报", and a blank one counts as no name.
    for (std::size_t i = 0; i < lines->count(); ++i)
        if (sameText(lines->nameAt(i), "ReportName"))
            name = std::string(tarvix::text::trimmed(lines->valueFromIndex(i)));
    if (name.empty())
        return;
    // CurrentRow searches by FCurrent, so the given name has to go there first. Once a row is
    // found, its stored spelling replaces what the link said.
    FCurrent = name;
    if (!CurrentRow())
        return;
    FCurrent = CurrentRow()->FileName;
    SelectReport(FCurrent);
    Guarded([this] { OpenCurrentReport(); });
}

// ---- the relation and the detail rows

void TSQLCubeFm::ShowRelationButton()
{
    // FOpened is empty until a first report has loaded, so the button cannot show before that.
    btnRelation->setVisible(!FOpened.empty() && FHasRelation);
    if (FHasRelation)
        btnRelation->setText(QString::fromStdString(FRelation.ButtonCaption()));
    // Comes last, because the button's visibility and caption have just changed and the items are
    // placed by position.
    ArrangeToolBar();
}

void TSQLCubeFm::Navigate(const std::string& Link)
{
    // Without services or with an empty link nothing happens, so callers need not test for either.
    if (FServices && !Link.empty())
        FServices->WGC_Navigate(this, Link);
}

// Collects the key column of all detail rows and navigates to the link that the relation builds
// from them. It does nothing if the detail list lacks the key column.
void TSQLCubeFm::RelationClick()
{
    // Before any detail was opened there are no rows to relate.
    if (!FHasRelation || !FDetail || !FDetail->active())
        return;
    tarvix::dataset::Field* key = FDetail->findField(FRelation.DetailKey);
    if (!key)
        return;
    std::vector<std::string> keys;
    // The walk moves the dataset's cursor, so the user's row is marked first, and the controls are
    // switched off to keep the grid from following every step.
    const tarvix::dataset::Bookmark at = FDetail->bookmark();
    FDetail->disableControls();
    // Null keys are left out and repeated ones are kept: rows with 3, null, 3 give the list 3, 3.
    for (FDetail->first(); !FDetail->eof(); FDetail->next())
        if (!key->isNull())
            keys.push_back(key->asString());
    // The row is restored before the controls are switched on again, so the grid sees just the
    // final position. The bookmark is tested first, since there may be no row to return to.
    if (FDetail->bookmarkValid(at))
        FDetail->gotoBookmark(at);
    FDetail->enableControls();
    // The second argument tells the relation whether the key column holds text.
    Navigate(FRelation.Link(keys, key->valueClass() == tarvix::ValueClass::Text));
}

void TSQLCubeFm::DetailDblClick()
{
    if (!FDetail || !FDetail->active() || FDetail->fieldCount() == 0 || FDetail->isEmpty())
        return;
    // The first column counts as a link only under the name "查看"; a double click in any other
    // detail list does nothing.
    if (FDetail->field(0).fieldName() != "查看")
        return;
    Navigate(FDetail->field(0).asString());
}

void TSQLCubeFm::DetailScrolled()
{
    if (!FServices || !FDetail || !FDetail->active() || FDetail->isEmpty())
        return;
    // Moves the global dataset of each link field to the value in the current detail row. Link
    // fields that have no column in the detail list are skipped.
    for (const std::string& link : Cube().LinkFields)
        if (tarvix::dataset::Field* field = FDetail->findField(CubeViewModel::LinkDetailField(link)))
            FServices->LocateGlobalDataset(link.c_str(), field->asString().c_str());
}

void TSQLCubeFm::DetailOpened(const std::string& Condition)
{
    if (!FServices)
        return;
    // Each link field's global dataset gets a query built from the same condition that chose the
    // detail rows, so both cover the same selection.
    for (const std::string& link : Cube().LinkFields)
        FServices->UpdateGlobalDatasetByFilter(link.c_str(), "来自报表", Model().LinkFieldSQL(link, Condition).c_str());
}

// ---- the "操作" menu

void TSQLCubeFm::NewReport()
{
    // The tree is read again after the call, so that a report added there can appear.
    Navigate("app://EditCube?Action=Create");
    RefreshTree();
}

void TSQLCubeFm::EditReport()
{
    if (FCurrent.empty())
        return;
    Navigate("app://EditCube?Action=Edit&CubeName=" + FCurrent + ReportStore::kExt);
    RefreshTree();
}

// Needs a current row, which it uses without a test; callers check CurrentRow first and rely on ||
// to stop there. Share selects the rule for sharing, otherwise the one for deleting applies, which
// renaming uses too. The owner is asked from the store on each call, and a refusal is shown here,
// so callers just return.
bool TSQLCubeFm::MayChange(bool Share, const char* Refusal)
{
    const std::string owner = ReportStore(GetFormConnection()).Owner(CurrentRow()->FileName);
    const std::string& user = TGlobal::GetInstance()->UserName;
    if (Share ? ReportRights::CanShare(owner, user) : ReportRights::CanDelete(owner, user))
        return true;
    ShowMessage(Refusal);
    return false;
}

void TSQLCubeFm::DeleteReport()
{
    const TReportRow* row = CurrentRow();
    if (!row || !MayChange(false, "你不具有该报表的删除权限!"))
        return;
    if (MessageDlg("您确认要删除该报表吗？", TMsgDlgType::mtInformation, mbOK | mbCancel) != mrOk)
        return;
    ReportStore(GetFormConnection()).Delete(row->FileName);
    // The refill also clears FCurrent when the deleted report's node is no longer found.
    RefreshTree();
}

void TSQLCubeFm::RenameReport()
{
    const TReportRow* row = CurrentRow();
    if (!row || !MayChange(false, "你不具有该报表的修改权限!"))
        return;
    // A copy, because the old name is still needed after the dialogs and the store call, when the
    // row may no longer be used.
    const std::string old = row->FileName;
    // A name the store refuses is asked for again with what was typed, until it is taken or
    // the box is cancelled.
    std::string typed = old;
    std::string name;
    while (true) {
        // The box edits typed, while the trimmed text goes into name, so a second round shows
        // exactly what the user entered. A cancelled box or a blank name ends the rename without a
        // change.
        if (!InputQuery("修改报表名称", "报表名称", typed))
            return;
        name = tarvix::text::trimmed(typed);
        if (name.empty())
            return;
        try {
            // Only a refused name leads to another round. Any other exception leaves the loop and
            // reaches Guarded.
            ReportStore(GetFormConnection()).Rename(old, name);
            break;
        } catch (const EReportNameError& e) {
            MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
        }
    }
    // The heading names the open report by its new name.
    if (sameText(FOpened, old)) {
        FOpened = name;
        LblNodename->setText(QString::fromStdString(name));
    }
    RefreshTree();
    // RefreshTree looked for the old name and dropped the selection when it was gone, so the new
    // name is selected explicitly.
    SelectReport(name);
}

void TSQLCubeFm::ShareReport()
{
    const TReportRow* row = CurrentRow();
    if (!row || !MayChange(true, "你不具有该报表的修改权限!"))
        return;
    // The key must equal the expression "vFileName+vExt" passed below, so the extension is joined
    // to the name with nothing between them.
    const std::string key = row->FileName + ReportStore::kExt;
    GetFormConnection()->ShowChangeShareState("Sys_Filebase", "vFileName+vExt", key.c_str());
    RefreshTree();
}

void TSQLCubeFm::AssignReport()
{
    const TReportRow* row = CurrentRow();
    if (!row || !MayChange(true, "你不具有该报表的修改权限!"))
        return;
    const std::string key = row->FileName + ReportStore::kExt;
    GetFormConnection()->ShowAssignDataTo("Sys_Filebase", "vFileName+vExt", key.c_str());
    RefreshTree();
}

// Transfer asks for the sharing right, as assigning does, and not for the deleting right.
void TSQLCubeFm::TransferReport()
{
    const TReportRow* row = CurrentRow();
    if (!row || !MayChange(true, "你不具有该报表的修改权限!"))
        return;
    const std::string key = row->FileName + ReportStore::kExt;
    GetFormConnection()->ShowTransDataTo("Sys_Filebase", "vFileName+vExt", key.c_str());
    RefreshTree();
}

// ---- closing

void TSQLCubeFm::SaveSettings()
{
    if (FSettingsSaved)
        return;
    // Set before the attempt, so a failed write is reported once and not tried again on a further
    // close event.
    FSettingsSaved = true;
    // Errors end here as a message, because this runs inside closeEvent and Qt does not support
    // exceptions that leave an event handler.
    try {
        const std::filesystem::path file = SettingsFile();
        // Creates the missing folders on the first save; folders that already exist are no error.
        std::filesystem::create_directories(file.parent_path());
        tarvix::text::IniFile settings(file);
        settings.writeInteger("CONST", "REPORT_RIGHT", RzSizePanelGroup->RememberedExtent());
        settings.writeInteger("CONST", "REPORT_BOTTOM", RzSizePanelFilter->RememberedExtent());
        // The left pane stores its present width, so a collapsed tree comes back collapsed. The
        // other two store the remembered size, which matches how the constructor restores them.
        settings.writeInteger("CONST", "REPORT_LEFT", RzSizePanelLeft->Extent());
        settings.saveToFile(file);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
    }
}

void TSQLCubeFm::closeEvent(QCloseEvent* Event)
{
    // Saved before the base class handles the event, while the panes still have their sizes.
    SaveSettings();
    TSQLCube_BaseFm::closeEvent(Event);
}
