/*
 * Builds the console in which an administrator ticks which functions a role or a user may run, and
 * saves the ticks as SQL. The selected role or user and the selected function group decide what
 * ShowSelectedRights puts on the grid; clicks then change the grid alone until SaveMarks turns it
 * into one batch of statements. FShownMarks keeps the marks as last shown or saved, and
 * MayLeaveMarks compares the grid with it before a selection change, a tab change or a close.
 * FMode says whether marks belong to a role or a user and must match the visible tab. After
 * records are edited or deleted, the trees are refilled first and the grid is redrawn after them.
 */
#include "plugins/admin/usermanageform.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "plugins/admin/admintrees.h"
#include "plugins/admin/groupdialog.h"
#include "plugins/admin/logic/sysmainmenu.h"
#include "plugins/admin/systemmain.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"

#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Describes one grid column that exists whatever actions are configured. Name is the key by which
// cells are read and written, Caption is only what the header shows.
struct TGridColumn {
    const char* Name;
    const char* Caption;
    int Width;
    TAlignment Alignment;
};

// The position here is the column index in the grid, and the action columns follow after these
// six. Cells are addressed by name, so a renamed entry must be renamed wherever Cell or
// SetCellValS uses it.
const TGridColumn kFixedColumns[] = {
    {"A0", "", 12, TAlignment::taCenter},
    {"FunctionName", "FunctionName", 120, TAlignment::taLeftJustify},
    {"FuncShortName", "功能模块", 160, TAlignment::taLeftJustify},
    {"Selected", "Selected", 40, TAlignment::taCenter},
    {TRightsModel::CanRunColumn, "基本授权", 70, TAlignment::taCenter},
    {"TColor", "TColor", 60, TAlignment::taLeftJustify},
};

// The first record of a cached dataset whose column holds the number.
bool locateNumber(TClientDataSet* Data, const char* Column, int Number)
{
    // A negative number stands for a node without a record, so it is refused before the search. On
    // success the dataset stays on the found record, and callers read its fields straight away.
    return Number >= 0 && Data->locate(Column, Number);
}

} // namespace

// The order counts. The grid needs its columns before rights are shown, and FModules needs its
// entry before FillFunctionTree gives each module a node. The guards and the tab signal are
// connected last, so the first filling neither asks about unsaved marks nor redraws the grid
// repeatedly.
TFmSys_UserManage::TFmSys_UserManage(QWidget* Parent)
    : QWidget(Parent)
{
    BuildForm();
    AddActionColumns();
    FModules.push_back({TRightsModel::FunctionModule(), nullptr, {}});
    FMode = TRightsMode::Role;
    FillGroupTree();
    // FillGroupTree only restores an earlier selection, and at this point there is none, so the
    // first role is chosen by hand. Without it the console would open with nobody selected.
    if (TreeViewGroup->topLevelItemCount() > 0)
        TreeViewGroup->setCurrentItem(TreeViewGroup->topLevelItem(0));
    FillUserTree();
    FillFunctionTree();
    KVBStringGridFunc->HideEnglishCol();
    ShowSelectedRights();

    // Each tree gets the same pair: the first callback decides whether the current node may be
    // left, the second redraws the grid for the new one. The function tree is guarded too, because
    // another group replaces the rows that hold the marks.
    for (QTreeWidget* tree : {TreeViewGroup, TreeViewUser, TreeViewFunc})
        GuardCurrentNode(
            tree, [this] { return MayLeaveMarks(); }, [this] { ShowSelectedRights(); });
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { RzPageControl1PageChange(); });
}

TFmSys_UserManage::~TFmSys_UserManage() = default;

// Creates the widgets and wires them, but loads no data. The trees and the grid must exist before
// the constructor calls AddActionColumns and the Fill methods, which use them untested.
void TFmSys_UserManage::BuildForm()
{
    setObjectName("FmSys_UserManage");
    setWindowTitle("用户权限");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(990, 547);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TImageList* images = GetImages16();
    ActCreateGroup = ToolBar1->addAction(images->GetIcon(iiSystemUsers), "创建角色");
    ActCreateUser = ToolBar1->addAction(images->GetIcon(iiContactNew), "创建用户");
    ToolBar1->addSeparator();
    ActRefreshUser = ToolBar1->addAction(images->GetIcon(iiViewRefresh), "刷新");
    ActExit = ToolBar1->addAction(images->GetIcon(iiSystemLogOut), "退出");
    ActCreateGroup->setObjectName("ActCreateGroup");
    ActCreateUser->setObjectName("ActCreateUser");
    ActRefreshUser->setObjectName("ActRefreshUser");
    ActExit->setObjectName("ActExit");

    RzPageControl1 = new QTabWidget;
    RzPageControl1->setObjectName("RzPageControl1");
    TreeViewGroup = new QTreeWidget;
    TreeViewGroup->setObjectName("TreeViewGroup");
    TreeViewUser = new QTreeWidget;
    TreeViewUser->setObjectName("TreeViewUser");
    RzPageControl1->addTab(TreeViewGroup, "角色");
    RzPageControl1->addTab(TreeViewUser, "用户");
    TreeViewFunc = new QTreeWidget;
    TreeViewFunc->setObjectName("TreeViewFunc");
    for (QTreeWidget* tree : {TreeViewGroup, TreeViewUser, TreeViewFunc})
        SetUpAdminTree(tree);

    KVBStringGridFunc = new TKVBStringGrid;
    KVBStringGridFunc->setObjectName("KVBStringGridFunc");
    // Typing is barred, so marks change only through KVBStringGridFuncClick and SelectAll, which
    // apply the rules of TRightsModel.
    KVBStringGridFunc->SetReadOnly(true);
    KVBStringGridFunc->viewport()->setCursor(Qt::PointingHandCursor);
    const int fixedCount = static_cast<int>(std::size(kFixedColumns));
    // Tops up whatever number of columns the grid starts with, so that the loop below can index
    // all the fixed ones.
    while (KVBStringGridFunc->GridCols().Count() < fixedCount)
        KVBStringGridFunc->GridCols().Add();
    for (int i = 0; i < fixedCount; ++i) {
        TGridCol* column = KVBStringGridFunc->GridCols()[i];
        column->SetColName(kFixedColumns[i].Name);
        column->SetCaption(kFixedColumns[i].Caption);
        column->SetAlignment(kFixedColumns[i].Alignment);
        KVBStringGridFunc->SetColumnWidth(i, kFixedColumns[i].Width);
    }
    // Row 0 is the header, which is why the loops over functions start at 1. One blank row stays
    // below it even when there is nothing to list, and an empty FunctionName tells it from a real
    // one.
    KVBStringGridFunc->SetRowCount(2);
    KVBStringGridFunc->OnClick = [this](QObject*) { KVBStringGridFuncClick(); };

    BitBtnSelAll = new QPushButton("全选");
    BitBtnSelAll->setObjectName("BitBtnSelAll");
    BitBtnSelUn = new QPushButton("全清");
    BitBtnSelUn->setObjectName("BitBtnSelUn");
    SpeedButtonOK = new QPushButton("确定");
    SpeedButtonOK->setObjectName("SpeedButtonOK");
    SpeedButtonCancel = new QPushButton("取消");
    SpeedButtonCancel->setObjectName("SpeedButtonCancel");

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(KVBStringGridFunc, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnSelAll);
    buttons->addWidget(BitBtnSelUn);
    buttons->addStretch();
    buttons->addWidget(SpeedButtonOK);
    buttons->addWidget(SpeedButtonCancel);
    rightLayout->addLayout(buttons);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(RzPageControl1);
    splitter->addWidget(TreeViewFunc);
    splitter->addWidget(right);
    // Index 2 is the pane with the grid and its buttons: it takes the extra width when the window
    // grows.
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({225, 201, 564});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);

    PopupMenuGroupDetail = new QMenu(this);
    PopupMenuGroupDetail->setObjectName("PopupMenuGroupDetail");
    NDCreateGroup = PopupMenuGroupDetail->addAction("新建组");
    NDeleteGroup = PopupMenuGroupDetail->addAction("删除组");
    PopupMenuGroupDetail->addSeparator();
    NGroupProperty = PopupMenuGroupDetail->addAction("属性");
    PopupMenuUserDetail = new QMenu(this);
    PopupMenuUserDetail->setObjectName("PopupMenuUserDetail");
    NDeleteUser = PopupMenuUserDetail->addAction("删除用户");
    PopupMenuUserDetail->addSeparator();
    NUserProperty = PopupMenuUserDetail->addAction("属性");

    connect(ActCreateGroup, &QAction::triggered, this, &TFmSys_UserManage::CreateGroup);
    connect(NDCreateGroup, &QAction::triggered, this, &TFmSys_UserManage::CreateGroup);
    connect(NGroupProperty, &QAction::triggered, this, &TFmSys_UserManage::EditGroup);
    connect(NDeleteGroup, &QAction::triggered, this, &TFmSys_UserManage::DeleteGroup);
    connect(ActCreateUser, &QAction::triggered, this, &TFmSys_UserManage::CreateUser);
    connect(NUserProperty, &QAction::triggered, this, &TFmSys_UserManage::EditUser);
    connect(NDeleteUser, &QAction::triggered, this, &TFmSys_UserManage::DeleteUser);
    connect(ActRefreshUser, &QAction::triggered, this, &TFmSys_UserManage::RefreshUser);
    connect(ActExit, &QAction::triggered, this, &TFmSys_UserManage::CloseConsole);
    connect(SpeedButtonCancel, &QPushButton::clicked, this, [this] {
        // The flag holds only while the close runs and makes closeEvent skip the question about
        // unsaved marks. Leaving through ActExit does not set it, so that way still asks.
        const QScopedValueRollback discarding(FDiscarding, true);
        CloseConsole();
    });
    connect(SpeedButtonOK, &QPushButton::clicked, this, &TFmSys_UserManage::SpeedButtonOKClick);
    connect(BitBtnSelAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(BitBtnSelUn, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(TreeViewGroup, &QTreeWidget::itemDoubleClicked, this, [this] { EditGroup(); });
    // This tree also holds department nodes, which carry no user number, so a double click on one
    // opens no card.
    connect(TreeViewUser, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (NodeNumber(node) >= 0)
            EditUser();
    });
    connect(TreeViewGroup, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { ShowPopup(TreeViewGroup, PopupMenuGroupDetail, at); });
    connect(TreeViewUser, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { ShowPopup(TreeViewUser, PopupMenuUserDetail, at); });
}

// Reads the configured actions and appends one column for each behind the fixed ones. It must run
// once: a second call would append the same columns again.
void TFmSys_UserManage::AddActionColumns()
{
    FActionColumns
        = TRightsModel::ParseActionRights(TClientUtils::GetOptionValue(GetClientServices(), "ActionRights", ""));
    TGridCols& columns = KVBStringGridFunc->GridCols();
    for (const TActionColumn& action : FActionColumns) {
        TGridCol* column = columns.Add();
        // The action's own name becomes the column name, because IsMarkColumn and
        // ApplyActionRights recognise the column by it. The caption is for display and may differ.
        column->SetColName(q(action.Name));
        column->SetCaption(q(action.Caption));
        column->SetAlignment(TAlignment::taCenter);
        KVBStringGridFunc->SetColumnWidth(column->Index(), 60);
    }
}

// Rebuilds the role list and keeps the selection by number, since clear() destroys the nodes. If
// role 7 was current, the new node numbered 7 becomes current; if it has been deleted, no node is
// chosen here and the grid has nobody to show rights for.
void TFmSys_UserManage::FillGroupTree()
{
    const int current = NodeNumber(TreeViewGroup->currentItem());
    TClientDataSet* groups = TGlobal::GetInstance()->GetGroupDataset(true);
    // Keeps the tree from announcing the changes of current node made by clear() and
    // setCurrentItem(). Otherwise a mere refill could ask about unsaved marks or redraw the grid
    // and lose them.
    const QSignalBlocker blocker(TreeViewGroup);
    TreeViewGroup->clear();
    QTreeWidgetItem* keep = nullptr;
    for (groups->first(); !groups->eof(); groups->next()) {
        auto* node
            = new QTreeWidgetItem(TreeViewGroup, QStringList {q(groups->fieldByName("vGroupName").asString())});
        SetNodeNumber(node, groups->fieldByName("iNo").asInteger());
        SetNodeKind(node, TAdminNodeKind::Role);
        if (NodeNumber(node) == current)
            keep = node;
    }
    if (keep)
        TreeViewGroup->setCurrentItem(keep);
}

// Puts the users under their departments and restores the selected user by number. Like
// FillGroupTree it leaves the grid alone, so a caller that may have changed rights must call
// ShowSelectedRights afterwards.
void TFmSys_UserManage::FillUserTree()
{
    const int current = NodeNumber(TreeViewUser->currentItem());
    TGlobal& global = *TGlobal::GetInstance();
    const QSignalBlocker blocker(TreeViewUser);
    TreeViewUser->clear();
    std::vector<QTreeWidgetItem*> departments = AddDepartmentNodes(TreeViewUser, global.GetDepartmentDataset(false));
    // The node text comes as "code|name", and section from field 1 keeps what follows the first
    // bar: "0201|销售一部" becomes "销售一部". Long names are cut to 50 characters.
    for (QTreeWidgetItem* node : departments)
        node->setText(0, node->text(0).section('|', 1).left(50));
    AddUserNodes(
        departments, global.GetUserDataset(true),
        [](TClientDataSet* users) { return q(users->fieldByName("vName").asString()); },
        [](TClientDataSet* users) { return q(users->fieldByName("vDepartment").asString()); });
    TreeViewUser->expandAll();
    // The test for a negative number matters: with no user selected before, the comparison could
    // otherwise match a node without a number, such as a department.
    for (QTreeWidgetItemIterator it(TreeViewUser); *it; ++it)
        if (current >= 0 && NodeNumber(*it) == current)
            TreeViewUser->setCurrentItem(*it);
}

// Builds two levels, a node for each module and below it one for each of its function groups.
// clear() destroys the old nodes, so module.Node must be set anew in the same pass;
// SelectedGroupModule compares against that pointer.
void TFmSys_UserManage::FillFunctionTree()
{
    const QSignalBlocker blocker(TreeViewFunc);
    TreeViewFunc->clear();
    for (TModule& module : FModules) {
        LoadModuleData(module);
        module.Node = new QTreeWidgetItem(TreeViewFunc, QStringList {q(module.Attrib.Caption)});
        SetNodeKind(module.Node, TAdminNodeKind::Group);
        for (const std::string& group : TRightsModel::GetModuleGroups(module.Attrib, module.Rows))
            SetNodeKind(new QTreeWidgetItem(module.Node, QStringList {q(group)}), TAdminNodeKind::Group);
        module.Node->setExpanded(true);
    }
    // A module node is not a group, so the console opens with an empty grid until a group below it
    // is picked.
    if (!FModules.empty())
        TreeViewFunc->setCurrentItem(FModules.front().Node);
}

// Copies the visible functions of the module's table into Module.Rows, from which the tree and the
// grid are then filled without another query. The copy includes the lists of allowed roles and
// users, so it goes stale once rights are saved or a role or user is deleted.
void TFmSys_UserManage::LoadModuleData(TModule& Module)
{
    const auto rows = GetClientConnection()->OpenQuery("SELECT * FROM " + Module.Attrib.Table + " WHERE bVisible = 1 ");
    Module.Rows.clear();
    for (rows->first(); !rows->eof(); rows->next()) {
        // A module may name no column for an attribute, or one its table does not have. Both give
        // an empty string here, so fieldByName is never called for a missing column.
        auto value = [&](const std::string& column) {
            return column.empty() || !rows->findField(column) ? std::string() : rows->fieldByName(column).asString();
        };
        // The values are matched to the row's fields by position, so this order must follow the
        // order of the fields in the row type.
        Module.Rows.push_back(
            {value(Module.Attrib.NameField), value(Module.Attrib.CaptionField), value(Module.Attrib.OrderField),
                value(Module.Attrib.AllowedGroupsField), value(Module.Attrib.AllowedUsersField)});
    }
}

// Refreshes the rows but not the function tree, so the nodes and the selected group stay as they
// are. The grid shows the new rights only after ShowSelectedRights.
void TFmSys_UserManage::ReloadModules()
{
    for (TModule& module : FModules)
        LoadModuleData(module);
}

// Finds the module through the parent of the current node. Null means that no group is selected,
// either because there is no current node or because it is a module node. The pointer leads into
// FModules and must not be kept across a change of that vector.
const TFmSys_UserManage::TModule* TFmSys_UserManage::SelectedGroupModule() const
{
    const QTreeWidgetItem* node = TreeViewFunc->currentItem();
    if (!node || !node->parent())
        return nullptr;
    for (const TModule& module : FModules)
        if (module.Node == node->parent())
            return &module;
    return nullptr;
}

// For a module node this returns the module's caption, not a group, so callers that need a real
// group also check SelectedGroupModule.
std::string TFmSys_UserManage::SelectedGroupText() const
{
    const QTreeWidgetItem* node = TreeViewFunc->currentItem();
    return node ? node->text(0).toStdString() : std::string();
}

// The number comes from the tree that belongs to FMode, not from the one that has the focus. A
// negative result means that there is nobody to show or store rights for, for example when a
// department is selected.
int TFmSys_UserManage::SelectedNumber() const
{
    return NodeNumber(FMode == TRightsMode::Role ? TreeViewGroup->currentItem() : TreeViewUser->currentItem());
}

// The nodes hold record numbers, while rights are stored under the role's code or the user's login
// name. This looks the text up through the connection, and an empty result makes both statement
// builders return nothing.
std::string TFmSys_UserManage::SelectedWho() const
{
    const int number = SelectedNumber();
    if (number < 0)
        return {};
    return FMode == TRightsMode::Role ? TSys_MainMenu::GetGroupIDByNo(GetClientConnection(), number)
                                      : TSys_MainMenu::GetUserNameByNo(GetClientConnection(), number);
}

int TFmSys_UserManage::CanRunCol() const
{
    return KVBStringGridFunc->ColByName(TRightsModel::CanRunColumn);
}

// The basic right comes first, then the actions in their configured order. MarksOnGrid writes its
// lines in this order, so it must stay the same between two snapshots.
std::vector<std::string> TFmSys_UserManage::MarkColumns() const
{
    std::vector<std::string> columns {TRightsModel::CanRunColumn};
    for (const TActionColumn& action : FActionColumns)
        columns.push_back(action.Name);
    return columns;
}

// Goes by column name, so the helper columns such as FunctionName and TColor never take a mark. An
// index outside the grid is answered with false.
bool TFmSys_UserManage::IsMarkColumn(int Col) const
{
    if (Col < 0 || Col >= KVBStringGridFunc->GridCols().Count())
        return false;
    const std::string name = KVBStringGridFunc->GridCols()[Col]->ColName().toStdString();
    const std::vector<std::string> columns = MarkColumns();
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

QString TFmSys_UserManage::Cell(int Row, const QString& Column) const
{
    QString value;
    KVBStringGridFunc->GetCellValS(Row, Column, value);
    return value;
}

// Row 0 is skipped as the header. The result is -1 for a function that is not on the grid, which
// is normal when its group is not the one shown.
int TFmSys_UserManage::FunctionRow(const std::string& FunctionName) const
{
    for (int row = 1; row < KVBStringGridFunc->RowCount(); ++row)
        if (Cell(row, "FunctionName") == q(FunctionName))
            return row;
    return -1;
}

// Redraws the grid for the current selection and overwrites the marks on it, so unsaved ones must
// have been asked about before. The basic rights come from the rows in memory, the action rights
// from a query laid over them. With no group selected the grid is left with one blank row.
void TFmSys_UserManage::ShowSelectedRights()
{
    TKVBStringGrid& grid = *KVBStringGridFunc;
    const QSignalBlocker blocker(&grid);
    std::vector<TGroupFunction> functions;
    if (const TModule* module = SelectedGroupModule())
        functions = TRightsModel::GetGroupFunctions(module->Attrib, module->Rows, SelectedGroupText());
    grid.SetUpdateState(true);
    // Five functions give six rows, header included; none gives two, so the blank row remains.
    grid.SetRowCount(1 + std::max<int>(1, static_cast<int>(functions.size())));
    // Rows are reused from the group shown before, so old names and marks must go before the new
    // ones are written.
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.GridCols().Count(); ++col)
            grid.SetCells(col, row, QString());
    if (!functions.empty()) {
        const int number = SelectedNumber();
        const std::string who = SelectedWho();
        // A user can also hold a right through his roles, so in user mode these are handed to
        // GetRightMarks. For a role the list stays empty.
        std::vector<std::string> userGroups;
        if (FMode == TRightsMode::User && number >= 0)
            userGroups = TSys_MainMenu::GetUserGroups(GetClientConnection(), number);
        for (std::size_t i = 0; i < functions.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            const TRightMarks marks = TRightsModel::GetRightMarks(FMode, who, userGroups, functions[i].Func);
            grid.SetCellValS(row, "FunctionName", q(functions[i].Func.FunctionName));
            grid.SetCellValS(row, "FuncShortName", q(functions[i].ShortName));
            grid.SetCellValS(row, TRightsModel::CanRunColumn, q(marks.Mark));
            grid.SetCellValS(row, "TColor", marks.Grey ? q(TRightsModel::GreyColor()) : QString());
        }
    }
    grid.SetUpdateState(false);
    // The order is fixed: the action rights are read, then laid over the basic marks, and the
    // snapshot comes last. Taken earlier, it would lack the stored action rights, and the grid
    // would count as changed before anyone clicked.
    LoadActionRights();
    ApplyActionRights();
    FShownMarks = MarksOnGrid();
}

// Writes one line for each function, its name followed by the content of each mark column. With
// two actions, a function F marked M for the basic right and the second action gives "F|M||M"; the
// empty field keeps the columns apart. Blank rows are left out.
QStringList TFmSys_UserManage::MarksOnGrid() const
{
    QStringList marks;
    for (int row = 1; row < KVBStringGridFunc->RowCount(); ++row) {
        const QString name = Cell(row, "FunctionName");
        if (name.isEmpty())
            continue;
        QString line = name;
        for (const std::string& column : MarkColumns())
            line += "|" + Cell(row, q(column));
        marks << line;
    }
    return marks;
}

// Compares content rather than noting clicks, so a mark that is changed and then put back does not
// count.
bool TFmSys_UserManage::MarksChanged() const
{
    return MarksOnGrid() != FShownMarks;
}

// True tells the caller to go on. Yes depends on the save having worked, so a failed save keeps
// the user where he is. No leaves the discarded marks on the grid, so a caller that stays open
// must redraw it. Any other answer, such as Cancel, stays.
bool TFmSys_UserManage::MayLeaveMarks()
{
    if (!MarksChanged())
        return true;
    switch (MessageDlg("权限尚未保存，是否保存？", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel)) {
    case mrYes:
        return SaveMarks();
    case mrNo:
        return true;
    default:
        return false;
    }
}

// Reads the stored action rights into FActionData and notes in FActionWho and FActionGroup whom
// and which group they belong to. ActionRightsStatements later refuses to write if these no longer
// match the selection.
void TFmSys_UserManage::LoadActionRights()
{
    // Cleared before anything can return early, together with closing the dataset, so that nothing
    // of the previous selection is taken for the present one.
    FActionWho.clear();
    FActionGroup.clear();
    if (!FActionData)
        FActionData.reset(GetClientConnection()->NewClientDataSet(nullptr));
    FActionData->close();
    const int number = SelectedNumber();
    if (!TreeViewFunc->currentItem() || number < 0)
        return;
    TGlobal& global = *TGlobal::GetInstance();
    // The name comes from the cached dataset, found by the number in the tree. The two kinds of
    // record differ in their key and name columns, hence the repeated choice by FMode.
    TClientDataSet* cached = FMode == TRightsMode::Role ? global.GetGroupDataset(false) : global.GetUserDataset(false);
    if (!locateNumber(cached, FMode == TRightsMode::Role ? "iNo" : "iUserNo", number))
        return;
    const std::string who = cached->fieldByName(FMode == TRightsMode::Role ? "vGroupID" : "vUserName").asString();
    FActionWho = who;
    FActionGroup = SelectedGroupText();
    GetClientConnection()->RefreshQuery(FActionData.get(), TRightsModel::ActionRightsQuery(FMode, who, FActionGroup));
}

// Adds the stored action rights to the basic marks already on the grid; it sets marks and never
// removes one. LoadActionRights must have run first, because it creates FActionData, which is used
// here without a null test.
void TFmSys_UserManage::ApplyActionRights()
{
    if (!FActionData->active() || FActionData->isEmpty())
        return;
    TKVBStringGrid& grid = *KVBStringGridFunc;
    const QString mark = q(TRightsModel::Mark(FMode));
    for (FActionData->first(); !FActionData->eof(); FActionData->next()) {
        const int row = FunctionRow(FActionData->fieldByName("vFunctionName").asString());
        // The query may return a function that the grid does not show, and that one has no row to
        // mark.
        if (row < 0)
            continue;
        const std::string actions = FActionData->fieldByName("vActions").asString();
        // The basic right is a mark column too, so if its name is among the stored actions its
        // cell is marked here as well.
        for (int col = 0; col < grid.GridCols().Count(); ++col)
            if (IsMarkColumn(col) && TRightsModel::HasAction(actions, grid.GridCols()[col]->ColName().toStdString()))
                grid.SetCells(col, row, mark);
    }
}

// Changes the one cell clicked and stores nothing. Clicks on the header, on the blank row or with
// nobody selected are ignored, so no mark appears that could not be saved for someone.
void TFmSys_UserManage::KVBStringGridFuncClick()
{
    TKVBStringGrid& grid = *KVBStringGridFunc;
    const int row = grid.Row();
    const int col = grid.Col();
    if (row < 1 || Cell(row, "FunctionName").isEmpty() || SelectedNumber() < 0)
        return;
    if (!IsMarkColumn(col))
        return;
    grid.SetCells(col, row, q(TRightsModel::Toggled(FMode, grid.Cells(col, row).toStdString())));
}

// Applies the same limits as a single click to all the named rows. Like a click it changes the
// grid alone, and the marks still have to be saved.
void TFmSys_UserManage::SelectAll(bool Select)
{
    if (SelectedNumber() < 0)
        return;
    TKVBStringGrid& grid = *KVBStringGridFunc;
    const int canRun = CanRunCol();
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (Cell(row, "FunctionName").isEmpty())
            continue;
        for (int col = 0; col < grid.GridCols().Count(); ++col) {
            if (!IsMarkColumn(col))
                continue;
            // The new mark depends on the old one and on whether this is the basic right, so the
            // cell is passed through the model instead of simply being filled or cleared.
            grid.SetCells(col, row,
                q(TRightsModel::AfterSelectAll(FMode, grid.Cells(col, row).toStdString(), col == canRun, Select)));
        }
    }
}

// The result can be dropped: SaveMarks has already told the user how it went, and the console
// stays open either way.
void TFmSys_UserManage::SpeedButtonOKClick()
{
    SaveMarks();
}

// Returns whether the marks are stored, which MayLeaveMarks uses to let the user go on. After a
// failure the marks stay on the grid and FShownMarks is untouched, so they still count as unsaved
// and can be tried again.
bool TFmSys_UserManage::SaveMarks()
{
    // The basic and the action rights go in one batch, which the server runs all or nothing, and
    // only then does the console say they are saved.
    try {
        // The statements are built from the grid and the present selection, so neither may change
        // before this point. When the tab changes, RzPageControl1PageChange steps back to the old
        // tab for this reason.
        std::vector<std::string> statements = RightsStatements();
        for (std::string& statement : ActionRightsStatements())
            statements.push_back(std::move(statement));
        std::string batch;
        for (const std::string& statement : statements)
            batch += statement + "; ";
        if (!batch.empty() && !GetClientConnection()->ExecSQL(batch))
            throw std::runtime_error("权限保存失败");
    } catch (const std::exception& error) {
        ShowMessage(error.what());
        ReloadAfterSave();
        return false;
    }
    // From here on the marks on the grid are the saved ones, so leaving them no longer asks.
    FShownMarks = MarksOnGrid();
    ShowMessage("权限已经保存, 用户下次登录生效！");
    ReloadAfterSave();
    return true;
}

// Takes the role or user out of the lists of all the functions shown, then puts him back into
// those that are marked. A cleared mark thus needs no statement of its own. Without functions, a
// group or a name the result is empty.
std::vector<std::string> TFmSys_UserManage::RightsStatements()
{
    std::vector<TRightLine> lines;
    // Unmarked functions are collected too, because the removal must reach them; Granted later
    // tells them apart.
    for (int row = 1; row < KVBStringGridFunc->RowCount(); ++row) {
        const QString name = Cell(row, "FunctionName");
        if (!name.isEmpty())
            lines.push_back(TRightsModel::RightLine(
                FMode, name.toStdString(), Cell(row, TRightsModel::CanRunColumn).toStdString()));
    }
    const TModule* module = SelectedGroupModule();
    const std::string who = SelectedWho();
    if (lines.empty() || !module || who.empty())
        return {};
    const TModuleAttrib& attrib = module->Attrib;
    const bool role = FMode == TRightsMode::Role;
    // Role codes are joined without a separator, login names with a comma. The removal and the
    // grants get the same value, because both work on the same stored list.
    const std::string separator = role ? "" : ",";
    const std::string& column = role ? attrib.AllowedGroupsField : attrib.AllowedUsersField;

    std::vector<std::string> names;
    for (const TRightLine& line : lines)
        names.push_back(line.FunctionName);
    // The removal must come first: the batch runs in order, and behind the grants it would take
    // them away again. It names just the functions on the grid, so the rights in other groups
    // stay.
    std::vector<std::string> statements {TRightsModel::RemovalStatement(attrib, who, separator, column, names)};
    // Each granted function's list as it is stored now, the value merged in.
    const auto rows = GetClientConnection()->OpenQuery("SELECT * FROM " + attrib.Table);
    // A function that has meanwhile gone from the table is not found and gets no statement.
    for (const TRightLine& line : lines)
        if (line.Granted && rows->locate(attrib.NameField, line.FunctionName))
            statements.push_back(TRightsModel::GrantStatement(
                attrib, column, line.FunctionName, rows->fieldByName(column).asString(), who, separator));
    return statements;
}

// Builds the statements for the action rights by comparing each row of the grid with what
// LoadActionRights read.
std::vector<std::string> TFmSys_UserManage::ActionRightsStatements()
{
    // Only for the role or user and the group the rights were read for.
    if (!FActionData || !FActionData->active() || FActionWho.empty() || FActionGroup != SelectedGroupText()
        || FActionWho != SelectedWho())
        return {};
    const QString mark = q(TRightsModel::Mark(FMode));
    std::vector<std::string> statements;
    for (int row = 1; row < KVBStringGridFunc->RowCount(); ++row) {
        const std::string name = Cell(row, "FunctionName").toStdString();
        if (name.empty())
            continue;
        std::vector<std::string> marked;
        for (const std::string& column : MarkColumns())
            if (Cell(row, q(column)) == mark)
                marked.push_back(column);
        // locate moves FActionData to the function's record, so its number and old actions are
        // read at once. A function without a record passes both as empty strings, which tells the
        // model that there is none to edit.
        const bool stored = FActionData->locate("vFunctionName", name);
        std::string statement = TRightsModel::ActionRightStatement(FMode, FActionWho, name,
            TRightsModel::ActionText(marked), stored ? FActionData->fieldByName("iNo").asString() : std::string(),
            stored ? FActionData->fieldByName("vActions").asString() : std::string());
        // An empty statement means that there is nothing to write for this function.
        if (!statement.empty())
            statements.push_back(std::move(statement));
    }
    return statements;
}

// Runs after a failed save as well, so memory holds what the database has. It does not redraw the
// grid, so marks that could not be saved stay visible.
void TFmSys_UserManage::ReloadAfterSave()
{
    ReloadModules();
    // Read again, so a second save edits the rows the first appended.
    if (FActionData && FActionData->active() && !FActionWho.empty())
        GetClientConnection()->RefreshQuery(
            FActionData.get(), TRightsModel::ActionRightsQuery(FMode, FActionWho, FActionGroup));
}

// The signal comes when the tab has already changed, so the change is undone, asked about and then
// repeated. Going from tab 0 to 1, page is 1 and FPageIndex 0: the console returns to 0, where
// FMode still fits the marks, and moves to 1 only if they may be left.
void TFmSys_UserManage::RzPageControl1PageChange()
{
    const int page = RzPageControl1->currentIndex();
    // Signals are blocked because both calls to setCurrentIndex would otherwise enter this method
    // again.
    if (page != FPageIndex) {
        // The marks shown belong to the tab left: asked on it, stored for it.
        const QSignalBlocker blocker(RzPageControl1);
        RzPageControl1->setCurrentIndex(FPageIndex);
        if (!MayLeaveMarks())
            return;
        RzPageControl1->setCurrentIndex(page);
        FPageIndex = page;
    }
    // Set after the question, since SaveMarks uses FMode to decide whose rights it writes. It goes
    // by the widget, so it does not depend on the order of the tabs.
    FMode = RzPageControl1->currentWidget() == TreeViewUser ? TRightsMode::User : TRightsMode::Role;
    ShowSelectedRights();
}

// Opens the menu for the current node. A click on empty space hits no node, and the menu then
// applies to the one still selected.
void TFmSys_UserManage::ShowPopup(QTreeWidget* Tree, QMenu* Menu, const QPoint& At)
{
    // The right press made the node current, unless the unsaved marks kept the other one: then
    // no menu for a node that is not the selected one.
    if (QTreeWidgetItem* node = Tree->itemAt(At)) {
        if (node != Tree->currentItem())
            return;
    }
    const int number = NodeNumber(Tree->currentItem());
    TGlobal& global = *TGlobal::GetInstance();
    if (Tree == TreeViewGroup) {
        locateNumber(global.GetGroupDataset(false), "iNo", number);
        // Deleting and properties need a role with a number, while creating one stays possible
        // with nothing selected.
        NDeleteGroup->setEnabled(number >= 0);
        NGroupProperty->setEnabled(number >= 0);
    } else {
        locateNumber(global.GetUserDataset(false), "iUserNo", number);
        NDeleteUser->setEnabled(number >= 0);
        NUserProperty->setEnabled(number >= 0);
    }
    // At is relative to the viewport, not to the tree widget, so the viewport must do the
    // conversion to screen coordinates.
    Menu->popup(Tree->viewport()->mapToGlobal(At));
}

void TFmSys_UserManage::CreateGroup()
{
    TFmSys_Group dialog(this);
    ShowModal(&dialog);
    // The selection stays, and so do the marks shown for it.
    FillGroupTree();
}

// The grid is not redrawn, so unsaved marks survive and need no question first.
void TFmSys_UserManage::EditGroup()
{
    const int number = NodeNumber(TreeViewGroup->currentItem());
    if (number < 0)
        return;
    TFmSys_Group dialog(this);
    dialog.LoadGroup(number);
    ShowModal(&dialog);
    FillGroupTree();
}

// Removes a role together with its traces in the function lists and in its members' records. The
// checks and the question come before the first change, and the trees and the grid are read again
// even after a failure, so they show what is really stored.
void TFmSys_UserManage::DeleteGroup()
{
    const int number = NodeNumber(TreeViewGroup->currentItem());
    TClientDataSet* groups = TGlobal::GetInstance()->GetGroupDataset(false);
    if (!locateNumber(groups, "iNo", number))
        return;
    IConnection* connection = GetClientConnection();
    const std::string code = TSys_MainMenu::GetGroupIDByNo(connection, number);
    // The code A0 marks the administrators' role, which may not be deleted. The test uses the code
    // because the role's name is free text.
    if (code == "A0") {
        ShowMessage(" 不能删除管理员角色！ ");
        return;
    }
    if (MessageDlg("是否确定删除 " + groups->fieldByName("vGroupName").asString() + " ?", TMsgDlgType::mtInformation,
            mbYes | mbNo)
        == mrNo)
        return;
    try {
        // The code leaves every grant and every member in one batch before the row goes, so a
        // role made later with the freed code inherits nothing.
        std::string batch;
        if (!code.empty()) {
            for (const std::string& statement : TRightsModel::RoleRemovalStatements(code))
                batch += statement + "; ";
            // Each member keeps his other roles: one whose vGroup is "B0;B1" is left with B1 when
            // B0 is deleted. The list is rewritten for each user by number, since it differs from
            // one to the next.
            const auto members = connection->OpenQuery(TRightsModel::RoleMembersQuery(code));
            for (members->first(); !members->eof(); members->next())
                batch += "UPDATE Sys_SystemUser SET vGroup="
                    + tarvix::text::quoted(TRightsModel::RemoveRole(members->fieldByName("vGroup").asString(), code))
                    + " WHERE iUserNo=" + std::to_string(members->fieldByName("iUserNo").asInteger()) + "; ";
        }
        if (!batch.empty() && !connection->ExecSQL(batch))
            throw std::runtime_error("role grants");
        // No number is passed, so the record is the one on which groups was placed at the top.
        // Nothing in between may move or reload that dataset.
        if (!connection->DeleteWithLog(groups, "Sys_Group", "iNo"))
            throw std::runtime_error("role row");
    } catch (const std::exception&) {
        // The texts of the exceptions thrown above are not shown; they only bring control here.
        ShowMessage("出现异常, 删除失败");
    }
    ReloadModules();
    FillGroupTree();
    FillUserTree();
    ShowSelectedRights();
}

// The list is filled again whether or not the card was saved. The selected user stays selected, so
// the marks on the grid still belong to him.
void TFmSys_UserManage::CreateUser()
{
    GetClientServices()->WGC_Navigate(nullptr, "app://SystemUser?Action=INSERT");
    FillUserTree();
}

// Opens the user's card by his number. The tree is refilled before the grid is redrawn, because
// the redraw reads the selection from the tree.
void TFmSys_UserManage::EditUser()
{
    const int number = NodeNumber(TreeViewUser->currentItem());
    // The card may change the user's roles: the grid is read again afterwards.
    if (number < 0 || !MayLeaveMarks())
        return;
    GetClientServices()->WGC_Navigate(nullptr, "app://SystemUser?Action=Edit&KeyField=" + std::to_string(number));
    FillUserTree();
    ShowSelectedRights();
}

// Deletes the selected user after three hurdles: he must not be an administrator, CheckUserData
// must agree, and the question must be answered. The question comes last, so nobody confirms a
// deletion that is then refused.
void TFmSys_UserManage::DeleteUser()
{
    const int number = NodeNumber(TreeViewUser->currentItem());
    TClientDataSet* users = TGlobal::GetInstance()->GetUserDataset(false);
    if (!locateNumber(users, "iUserNo", number))
        return;
    // vGroup may list several roles, so the code is searched for within it: a user with "A0;B1" is
    // refused as well.
    if (users->fieldByName("vGroup").asString().find("A0") != std::string::npos) {
        ShowMessage("不允许删除管理员！");
        return;
    }
    const std::string name = users->fieldByName("vUserName").asString();
    if (!CheckUserData(name))
        return;
    if (MessageDlg(
            "是否确定删除 " + users->fieldByName("vName").asString() + " ?", TMsgDlgType::mtInformation, mbYes | mbNo)
        == mrNo)
        return;
    try {
        IConnection* connection = GetClientConnection();
        // The rights stored under the login name go first, and the record is deleted only if that
        // worked.
        if (!connection->ExecSQL(TRightsModel::UserRemovalStatement(name))
            || !connection->DeleteWithLog(users, "sys_SystemUser", "iUserNo"))
            throw std::runtime_error("user");
    } catch (const std::exception&) {
        ShowMessage("出现异常, 删除失败");
    }
    ReloadModules();
    FillUserTree();
    ShowSelectedRights();
}

// Unsaved marks are asked about first because the redraw at the end replaces them. The user tree
// and the functions' rows are read again; the role tree is left as it is.
void TFmSys_UserManage::RefreshUser()
{
    if (!MayLeaveMarks())
        return;
    FillUserTree();
    ReloadModules();
    ShowSelectedRights();
}

void TFmSys_UserManage::CloseConsole()
{
    CloseFormWindow(this);
}

// Ignoring the event keeps the window open when the user cancels or the save fails. FDiscarding is
// tested first, so the cancel button closes without a question.
void TFmSys_UserManage::closeEvent(QCloseEvent* Event)
{
    if (!FDiscarding && !MayLeaveMarks()) {
        Event->ignore();
        return;
    }
    QWidget::closeEvent(Event);
}
