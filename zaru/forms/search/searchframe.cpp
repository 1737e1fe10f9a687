/*
 * Shows the saved searches as a tree and keeps the SQL of the one last picked. InitUI has to run
 * before the bookmarks are loaded or changed, because it supplies the connection, the extension
 * and the user name those steps use. LoadFiltersToTreeView fills the dataset FBookmarks and builds
 * the tree from it; clicks, OpenFilter and the menu then look paths up in that dataset. The
 * handlers that create, edit, rename or delete write through the connection and then reload both.
 * The chosen SQL is only left in FLastSearchSQL for the owning window to fetch; it is not run
 * here.
 */
#include "zaru/forms/search/searchframe.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/streamstrings.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/common/pathtree.h"
#include "zaru/forms/search/bookmarkqueries.h"
#include "zaru/forms/search/searcheditor.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The dynamic property that holds an item's tag; PopupMenuViewsPopup reads it back to decide
// whether the item shows.
constexpr const char* kTag = "tag";

QAction* addItem(QMenu* menu, const char* name, const char* caption, int tag, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(name));
    action->setProperty(kTag, tag);
    action->setShortcut(shortcut);
    return action;
}

} // namespace

TSearchFrame::TSearchFrame(QWidget* Parent)
    : QWidget(Parent)
{
    setObjectName("SearchFrame");
    resize(192, 353);
    TreeViewSearch = new QTreeWidget(this);
    TreeViewSearch->setObjectName("TreeViewSearch");
    TreeViewSearch->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeViewSearch);

    PopupMenuViews = new QMenu(this);
    PopupMenuViews->setObjectName("PopupMenuViews");
    NAdvSearch = addItem(PopupMenuViews, "NAdvSearch", "高级查询(&F)", 7, QKeySequence("Ctrl+F"));
    // The separator needs a tag too: PopupMenuViewsPopup tests each action of the menu, and a
    // missing property would read as 0.
    PopupMenuViews->addSeparator()->setProperty(kTag, 7);
    NNew = addItem(PopupMenuViews, "NNew", "新建书签(&N)", 7, QKeySequence("Ctrl+N"));
    NChangeName = addItem(PopupMenuViews, "NChangeName", "修改书签名称(&R)", 1);
    NEdit = addItem(PopupMenuViews, "NEdit", "修改书签(&E)", 1);
    NDelete = addItem(PopupMenuViews, "NDelete", "删除书签(&D)", 1);

    connect(TreeViewSearch, &QTreeWidget::itemClicked, this, [this] { TreeViewSearchClick(); });
    // OnTreeDblClick is looked up at each double-click, so a window may set it after construction.
    // It runs instead of the frame's handler, not in addition to it.
    connect(TreeViewSearch, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OnTreeDblClick)
            OnTreeDblClick();
        else
            TreeViewSearchDblClick();
    });
    connect(PopupMenuViews, &QMenu::aboutToShow, this, &TSearchFrame::PopupMenuViewsPopup);
    // Qt emits this signal only under the CustomContextMenu policy, which InitUI sets for
    // administrators. The position is relative to the viewport, so the viewport has to map it.
    connect(TreeViewSearch, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenuViews->popup(TreeViewSearch->viewport()->mapToGlobal(at)); });
    connect(NAdvSearch, &QAction::triggered, this, [this] {
        if (OnAdvSearch)
            OnAdvSearch();
        else
            NAdvSearchClick();
    });
    connect(NNew, &QAction::triggered, this, &TSearchFrame::NNewClick);
    connect(NChangeName, &QAction::triggered, this, &TSearchFrame::NChangeNameClick);
    connect(NEdit, &QAction::triggered, this, &TSearchFrame::NEditClick);
    connect(NDelete, &QAction::triggered, this, &TSearchFrame::NDeleteClick);
}

void TSearchFrame::InitUI(IServicesInterface* Services, const std::string& TableName, const QString& DatasetName,
    const std::string& Ext, TSearchEvent SearchEvent)
{
    TGlobal* global = TGlobal::GetInstance();
    FServices = Services;
    FTableName = TableName;
    FDatasetName = DatasetName;
    FExt = Ext;
    FSearchEvent = std::move(SearchEvent);
    FConnection = global->GetConnection();
    FUserName = global->UserName;
    const bool administrator = global->Group.find("A0") != std::string::npos;
    TreeViewSearch->setContextMenuPolicy(administrator ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // Without the menu its shortcuts go too.
    for (QAction* action : PopupMenuViews->actions()) {
        // A shortcut works through the widgets its action was added to, so the tree must own the
        // actions for Ctrl+F and Ctrl+N to work with the menu closed. Adding an action twice
        // leaves one entry, so InitUI can be repeated.
        if (administrator)
            TreeViewSearch->addAction(action);
        else
            TreeViewSearch->removeAction(action);
    }
}

void TSearchFrame::LoadFiltersToTreeView()
{
    // The dataset is made once and only refreshed on later loads, so it stays null until the first
    // load; FindBookmark checks for that.
    if (!FBookmarks)
        FBookmarks = FConnection->NewClientDataSet(this);
    FConnection->RefreshQuery(FBookmarks, TBookmarkQueries::VisibilitySQL(FExt, FUserName));
    // After a reload nothing is selected, so the edit, rename and delete handlers do nothing until
    // a node is picked again. FCurrentPath and FLastSearchSQL keep their values.
    TreeViewSearch->setCurrentItem(nullptr);
    TreeViewSearch->clear();
    std::vector<std::string> names;
    for (FBookmarks->first(); !FBookmarks->eof(); FBookmarks->next())
        names.push_back(FBookmarks->fieldByName("vFileName").asString());
    // Runs parallel to the built nodes, so a node's Parent is also an index in here. Nodes must
    // therefore arrive with parents before children: for "A" (Parent -1) followed by "B" (Parent
    // 0), B is created under items[0].
    std::vector<QTreeWidgetItem*> items;
    for (const TPathTree::Node& node : TPathTree::Build(names)) {
        const QStringList text {QString::fromStdString(node.Text)};
        items.push_back(node.Parent < 0 ? new QTreeWidgetItem(TreeViewSearch, text)
                                        : new QTreeWidgetItem(items[static_cast<std::size_t>(node.Parent)], text));
    }
    TreeViewSearch->expandAll();
}

// Scans the loaded rows from the first, which moves the cursor of FBookmarks. SQL may be null when
// only existence matters, and it is left untouched when nothing matches; callers rely on that to
// keep the earlier search.
bool TSearchFrame::FindBookmark(const std::string& Path, std::string* SQL) const
{
    if (!FBookmarks)
        return false;
    for (FBookmarks->first(); !FBookmarks->eof(); FBookmarks->next()) {
        if (!tarvix::text::sameText(FBookmarks->fieldByName("vFileName").asString(), Path))
            continue;
        if (SQL)
            *SQL = FBookmarks->fieldByName("vDescription").asString();
        return true;
    }
    return false;
}

std::string TSearchFrame::PathOf(const QTreeWidgetItem* Item)
{
    std::string path;
    // Climbs from the node to the root and puts each ancestor in front: "B" under "A" gives "B",
    // then "A\B". A null item gives an empty path.
    for (const QTreeWidgetItem* node = Item; node; node = node->parent())
        path = path.empty() ? node->text(0).toStdString() : node->text(0).toStdString() + "\\" + path;
    return path;
}

// Rewrites FLastSearchSQL in place. A double-click and OpenFilter come through here, while a
// single click leaves the stored text with its placeholders.
void TSearchFrame::ReplacePlaceholders()
{
    FLastSearchSQL = TBookmarkQueries::ReplaceUserPlaceholders(
        FLastSearchSQL, TGlobal::GetInstance()->UserName, TClientUtils::GetCurrentUserName(FConnection));
}

void TSearchFrame::TreeViewSearchClick()
{
    const QTreeWidgetItem* item = TreeViewSearch->currentItem();
    if (!item)
        return;
    // A folder also becomes the current path, but it has no row, so the last search stays that of
    // the bookmark picked before.
    FCurrentPath = PathOf(item);
    FindBookmark(FCurrentPath, &FLastSearchSQL);
}

void TSearchFrame::TreeViewSearchDblClick()
{
    if (!TreeViewSearch->currentItem())
        return;
    // Brings FCurrentPath up to date first, since the lookup and the message below use it.
    TreeViewSearchClick();
    if (!FindBookmark(FCurrentPath, nullptr))
        ShowMessage("未创建名称为“" + FCurrentPath + "”的书签");
    ReplacePlaceholders();
}

// Leaves FCurrentPath and the tree's selection alone; an unknown name keeps the earlier SQL.
void TSearchFrame::OpenFilter(const std::string& Name)
{
    FindBookmark(Name, &FLastSearchSQL);
    ReplacePlaceholders();
}

void TSearchFrame::NAdvSearchClick()
{
    // The dialog writes to a local, so a cancelled dialog cannot disturb the last search.
    std::string sql;
    if (TSearchEditorFM::ShowSearchDialog(FConnection, FTableName, FDatasetName, sql))
        FLastSearchSQL = sql;
}

void TSearchFrame::NNewClick()
{
    TStream stream;
    std::string name, users, sql;
    bool share = true;
    if (!TSearchEditorFM::ShowNewViewDialog(
            FConnection, FTableName, FDatasetName, FExt, stream, name, share, users, sql))
        return;
    // The file base would split a name holding "." at its first point: the row is made here with
    // name and extension as they are, and the file base then only stores the bytes.
    if (!FConnection->FileBaseExists(name + FExt))
        FConnection->ExecSQL(TBookmarkQueries::InsertSQL(name, FExt, FUserName));
    FConnection->SaveToFileBase(FUserName, name + FExt, stream);
    // The rights are addressed by name and extension joined, the same text the calls above use.
    // The SQL goes in as the last argument, the place SelectedBookmark reads back as Description.
    FConnection->SetDataRight("Sys_FileBase", "vFileName+vExt", name + FExt, share, users, sql);
    // Lookups read the loaded rows, so the new bookmark can be found only after this reload.
    LoadFiltersToTreeView();
}

bool TSearchFrame::SelectedBookmark(const char* Refusal, TStoredRights& Rights)
{
    if (!TreeViewSearch->currentItem() || !FindBookmark(FCurrentPath, nullptr))
        return false;
    Rights.Path = FCurrentPath;
    // Owner and rights are asked from the connection here, not taken from the loaded rows, so the
    // check below works on what is stored now. Rights is filled even when the answer is a refusal.
    FConnection->GetDataRight("Sys_FileBase", "vFileName+vExt", Rights.Path + FExt, Rights.Owner, Rights.Share,
        Rights.AllowedUsers, Rights.Description);
    if (TBookmarkQueries::MayChange(Rights.Owner, FUserName, TGlobal::GetInstance()->Group))
        return true;
    ShowMessage(Refusal);
    return false;
}

void TSearchFrame::NEditClick()
{
    TStoredRights rights;
    if (!SelectedBookmark("您没有该书签的修改权限!", rights))
        return;
    TStream stream;
    // The dialog gets a copy of the name. Everything below is stored under rights.Path, so an edit
    // never renames; that is left to NChangeNameClick.
    std::string name = rights.Path;
    bool written = true;
    if (!TSearchEditorFM::ShowEditViewDialog(FConnection, FTableName, FDatasetName, FExt, stream, name, rights.Share,
            rights.AllowedUsers, rights.Description, written))
        return;
    // The dialog can clear this flag; the stored bytes then stay as they are and only the rights
    // and the SQL are updated.
    if (written)
        FConnection->SaveToFileBase(FUserName, rights.Path + FExt, stream);
    FConnection->SetDataRight(
        "Sys_FileBase", "vFileName+vExt", rights.Path + FExt, rights.Share, rights.AllowedUsers, rights.Description);
    LoadFiltersToTreeView();
}

void TSearchFrame::NChangeNameClick()
{
    TStoredRights rights;
    if (!SelectedBookmark("您没有该书签的修改权限!", rights))
        return;
    const std::string& path = rights.Path;
    std::string name = path;
    // Cancelling or leaving the name as it was ends quietly, without a query.
    if (!InputQuery("修改书签名称", "书签名称：", name) || name == path)
        return;
    if (tarvix::text::trimmed(name).empty()) {
        MessageBoxDlg("书签名称不能为空！", "错误提示", TMsgDlgType::mtError, mbOK);
        return;
    }
    auto count = FConnection->OpenQuery(TBookmarkQueries::RenameCountSQL(name, path, FExt));
    count->first();
    // The first field of the first row is the number of clashes: 0 or an empty result lets the
    // rename go on, 1 or more refuses it.
    if (!count->isEmpty() && count->field(0).asInteger() != 0) {
        MessageBoxDlg("不能修改, 重复的书签名称！", "错误提示", TMsgDlgType::mtError, mbOK);
        return;
    }
    FConnection->ExecSQL(TBookmarkQueries::RenameSQL(name, path, FExt));
    LoadFiltersToTreeView();
}

void TSearchFrame::NDeleteClick()
{
    TStoredRights rights;
    // The rights are checked before the question, so a user who may not delete the bookmark is not
    // asked to confirm.
    if (!SelectedBookmark("您没有该书签的删除权限!", rights))
        return;
    if (MessageBoxDlg("确定要删除该书签？", "Tarvix提示", TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrCancel)
        return;
    FConnection->ExecSQL(TBookmarkQueries::DeleteSQL(rights.Path, FExt));
    LoadFiltersToTreeView();
}

// Works the items out anew at each opening, because the selection or the loaded bookmarks may have
// changed. A folder and an empty selection both count as not being on a bookmark.
void TSearchFrame::PopupMenuViewsPopup()
{
    const QTreeWidgetItem* item = TreeViewSearch->currentItem();
    const bool onBookmark = item && FindBookmark(PathOf(item), nullptr);
    const int mask = TBookmarkQueries::PopupMask(onBookmark);
    for (QAction* action : PopupMenuViews->actions())
        action->setVisible(TBookmarkQueries::ItemShown(action->property(kTag).toInt(), mask));
}

void TSearchFrame::OpenVisitedHistory()
{
    const QTreeWidgetItem* item = TreeViewSearch->currentItem();
    // Needs a selected node and the services given to InitUI; without either it does nothing.
    if (!item || !FServices)
        return;
    const QModelIndex index = TreeViewSearch->indexFromItem(item);
    FServices->OpenVisitedHistory("客户", index.row());
}
