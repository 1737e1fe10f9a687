/*
 * Lets an administrator choose a menu entry and set who may use it, through a share box, a list of
 * roles and a tree of users. The constructor fetches the cached datasets, builds the widgets and
 * fills them once. Selecting a node then locates the menu row by its code, keeps its iNo in
 * FCurrentNo and sets the boxes from it. Restore repeats that last step, while save turns the
 * boxes into text, writes it to the cached row and posts the row to the database. Both locate the
 * row by FCurrentNo first, because they work on whatever row the dataset's cursor stands on.
 */
#include "plugins/admin/menurightsform.h"
#include "zaru/core/qtext.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/admin/admintrees.h"
#include "plugins/admin/logic/menurightsmodel.h"
#include "plugins/admin/systemmain.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QPushButton* button(const char* caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Reads the row the cursor stands on, so the caller must have located it. The result is a copy,
// which is how a save can keep the old values while it edits the row.
TMenuRightsRow rowOf(TClientDataSet* menu)
{
    return {menu->fieldByName("bShare").asBoolean(), menu->fieldByName("vAllowedGroups").asString(),
        menu->fieldByName("vAllowedUsers").asString()};
}

} // namespace

// The order matters: the datasets must be set before the fill methods read them, and BuildForm
// must have created the tree and lists they add to.
TSysMenuFm::TSysMenuFm(QWidget* Parent)
    : QWidget(Parent)
{
    TGlobal& global = *TGlobal::GetInstance();
    FMenu = global.GetMenuDataset(false);
    FGroups = global.GetGroupDataset(false);
    FDepartments = global.GetDepartmentDataset(false);
    FUsers = global.GetUserDataset(false);
    BuildForm();
    FillMenuTree();
    FillGroupList();
    FillUserTree();
    // Nothing to save or restore before an entry is chosen: a save would overwrite the rights of
    // whatever row the cached dataset stands on.
    BitBtnSave->setEnabled(false);
    BitBtnRecover->setEnabled(false);
}

void TSysMenuFm::BuildForm()
{
    setObjectName("SysMenuFm");
    setWindowTitle("菜单授权");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(958, 606);

    // Widgets created without a parent get one when a layout or splitter takes them in, so a new
    // widget has to be placed in one of them to be owned and shown.
    TreeviewMenu = new QTreeWidget;
    TreeviewMenu->setObjectName("TreeviewMenu");
    SetUpAdminTree(TreeviewMenu);
    LabelSelected = new QLabel("选择菜单");
    EditSelected = new QLineEdit;
    EditSelected->setObjectName("EditSelected");
    EditSelected->setReadOnly(true);
    CheckBoxShare = new QCheckBox("授权所有用户");
    CheckBoxShare->setObjectName("CheckBoxShare");
    CheckBoxShare->setToolTip("bShare");
    BitBtnClose = button("关闭", "BitBtnClose", this);

    RzLabel1 = new QLabel("授权角色");
    BitBtnAllGroup = button("全选", "BitBtnAllGroup", this);
    BitBtnClearGroup = button("全清", "BitBtnClearGroup", this);
    ChecklistGroup = new QListWidget;
    ChecklistGroup->setObjectName("ChecklistGroup");
    RzLabel2 = new QLabel("授权用户");
    BitBtnAllUser = button("全选", "BitBtnAllUser", this);
    BitBtnClearUser = button("全清", "BitBtnClearUser", this);
    CheckTreeUser = new QTreeWidget;
    CheckTreeUser->setObjectName("CheckTreeUser");
    SetUpAdminTree(CheckTreeUser);
    BitBtnSave = button("保存", "BitBtnSave", this);
    BitBtnRecover = button("恢复", "BitBtnRecover", this);

    auto* head = new QHBoxLayout;
    head->addWidget(LabelSelected);
    head->addWidget(EditSelected, 1);
    head->addWidget(CheckBoxShare);
    head->addWidget(BitBtnClose);

    // Puts a caption and the two select buttons above a list, so that the role and user halves
    // look the same.
    auto titled = [](QLabel* label, QPushButton* all, QPushButton* clear, QWidget* list) {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QHBoxLayout;
        bar->addWidget(label);
        bar->addStretch();
        bar->addWidget(all);
        bar->addWidget(clear);
        layout->addLayout(bar);
        layout->addWidget(list, 1);
        return box;
    };
    auto* lists = new QSplitter(Qt::Horizontal);
    lists->addWidget(titled(RzLabel1, BitBtnAllGroup, BitBtnClearGroup, ChecklistGroup));
    lists->addWidget(titled(RzLabel2, BitBtnAllUser, BitBtnClearUser, CheckTreeUser));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtnSave);
    bottom->addWidget(BitBtnRecover);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addLayout(head);
    rightLayout->addWidget(lists, 1);
    rightLayout->addLayout(bottom);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(TreeviewMenu);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The two widths add up to the window's initial 958; the stretch factor gives extra width to
    // the right side when the window grows.
    splitter->setSizes({240, 718});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(TreeviewMenu, &QTreeWidget::currentItemChanged, this, [this] { TreeviewMenuChange(); });
    connect(BitBtnRecover, &QPushButton::clicked, this, &TSysMenuFm::BitBtnRecoverClick);
    connect(BitBtnSave, &QPushButton::clicked, this, &TSysMenuFm::BitBtnSaveClick);
    connect(BitBtnAllGroup, &QPushButton::clicked, this, [this] { SetAllGroups(true); });
    connect(BitBtnClearGroup, &QPushButton::clicked, this, [this] { SetAllGroups(false); });
    connect(BitBtnAllUser, &QPushButton::clicked, this, [this] { SetAllUsers(true); });
    connect(BitBtnClearUser, &QPushButton::clicked, this, [this] { SetAllUsers(false); });
    connect(BitBtnClose, &QPushButton::clicked, this, [this] { CloseFormWindow(this); });
}

// TreeParents gives for each row the index of its parent, or a negative number for a top-level
// entry.
void TSysMenuFm::FillMenuTree()
{
    std::vector<TClientUtils::TTreeRow> rows;
    std::vector<int> numbers;
    for (FMenu->first(); !FMenu->eof(); FMenu->next()) {
        rows.push_back({FMenu->fieldByName("vCode").asString(), FMenu->fieldByName("vAlias").asString()});
        numbers.push_back(FMenu->fieldByName("iNo").asInteger());
    }
    const std::vector<int> parents = TClientUtils::TreeParents(rows);
    std::vector<QTreeWidgetItem*> nodes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString caption = q(rows[i].Code + "|" + rows[i].Name);
        // The parent's node is looked up among those already created, so a parent must come before
        // its children in the dataset.
        auto* node = parents[i] < 0
            ? new QTreeWidgetItem(TreeviewMenu, QStringList {caption})
            : new QTreeWidgetItem(nodes[static_cast<std::size_t>(parents[i])], QStringList {caption});
        SetNodeKind(node, TAdminNodeKind::Menu);
        nodes.push_back(node);
    }
    TreeviewMenu->expandAll();
}

// An item carries just the role's name. Its code is looked up again by GroupIDOf when boxes are
// shown or saved.
void TSysMenuFm::FillGroupList()
{
    for (FGroups->first(); !FGroups->eof(); FGroups->next()) {
        auto* item = new QListWidgetItem(q(FGroups->fieldByName("vGroupName").asString()), ChecklistGroup);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TSysMenuFm::FillUserTree()
{
    // A user node's text is the bare vUserName, because showing and saving compare and store
    // exactly that text.
    std::vector<QTreeWidgetItem*> departments = AddDepartmentNodes(CheckTreeUser, FDepartments);
    AddUserNodes(
        departments, FUsers, [](TClientDataSet* users) { return q(users->fieldByName("vUserName").asString()); },
        [](TClientDataSet* users) {
            return q(
                users->fieldByName("vDepartCode").asString() + "|" + users->fieldByName("vDepartment").asString());
        });
    for (QTreeWidgetItemIterator it(CheckTreeUser); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        (*it)->setCheckState(0, Qt::Unchecked);
    }
    CheckTreeUser->expandAll();
}

// Scans for the first role with this name, so role names have to be unique. The scan moves the
// cursor of the roles dataset, and an unknown name gives an empty code.
std::string TSysMenuFm::GroupIDOf(const QString& GroupName) const
{
    for (FGroups->first(); !FGroups->eof(); FGroups->next())
        if (q(FGroups->fieldByName("vGroupName").asString()) == GroupName)
            return FGroups->fieldByName("vGroupID").asString();
    return {};
}

void TSysMenuFm::TreeviewMenuChange()
{
    QTreeWidgetItem* node = TreeviewMenu->currentItem();
    if (!node)
        return;
    EditSelected->setText(node->text(0));
    // The caption was built as code|name, so the part before the first bar is the code:
    // 0102|Orders gives 0102. A code must therefore not contain a bar itself.
    const std::string code = node->text(0).section('|', 0, 0).toStdString();
    if (!FMenu->locate("vCode", code))
        return;
    // The number is kept rather than the cursor position, since the dataset is shared and its
    // cursor may have moved by the next click.
    FCurrentNo = FMenu->fieldByName("iNo").asInteger();
    BitBtnSave->setEnabled(true);
    BitBtnRecover->setEnabled(true);
    ShowCurrentRow();
}

// FCurrentNo is -1 until an entry has been selected, in which case the dataset is not searched.
bool TSysMenuFm::LocateCurrentRow()
{
    return FCurrentNo >= 0 && FMenu->locate("iNo", FCurrentNo);
}

// Works on the current row of FMenu and moves only the roles cursor through GroupIDOf, so the row
// stays put while the boxes are set.
void TSysMenuFm::ShowCurrentRow()
{
    const TMenuRightsRow row = rowOf(FMenu);
    CheckBoxShare->setChecked(row.Share);
    for (int i = 0; i < ChecklistGroup->count(); ++i) {
        QListWidgetItem* item = ChecklistGroup->item(i);
        item->setCheckState(TMenuRightsModel::RoleChecked(row, GroupIDOf(item->text())) ? Qt::Checked : Qt::Unchecked);
    }
    for (QTreeWidgetItemIterator it(CheckTreeUser); *it; ++it)
        (*it)->setCheckState(
            0, TMenuRightsModel::UserChecked(row, (*it)->text(0).toStdString()) ? Qt::Checked : Qt::Unchecked);
}

// Ticks that were not saved are dropped, because the boxes are set again from the cached row.
void TSysMenuFm::BitBtnRecoverClick()
{
    if (LocateCurrentRow())
        ShowCurrentRow();
}

// Reads all boxes first, then changes the cached row, then posts. A failed post puts the old
// values back, so the cache does not show rights that were never stored.
void TSysMenuFm::BitBtnSaveClick()
{
    if (!LocateCurrentRow())
        return;
    std::vector<std::pair<std::string, bool>> roles;
    for (int i = 0; i < ChecklistGroup->count(); ++i) {
        QListWidgetItem* item = ChecklistGroup->item(i);
        roles.emplace_back(GroupIDOf(item->text()), item->checkState() == Qt::Checked);
    }
    std::vector<std::pair<std::string, bool>> users;
    for (QTreeWidgetItemIterator it(CheckTreeUser); *it; ++it)
        if (NodeNumber(*it) >= 0)
            users.emplace_back((*it)->text(0).toStdString(), (*it)->checkState(0) != Qt::Unchecked);

    LocateCurrentRow();
    // The old values must be read before the first write, as the row itself holds the new ones
    // afterwards.
    const TMenuRightsRow before = rowOf(FMenu);
    auto write = [this](const TMenuRightsRow& row) {
        FMenu->edit();
        FMenu->fieldByName("bShare").setAsBoolean(row.Share);
        FMenu->fieldByName("vAllowedGroups").setAsString(row.AllowedGroups);
        FMenu->fieldByName("vAllowedUsers").setAsString(row.AllowedUsers);
        FMenu->post();
    };
    write({CheckBoxShare->isChecked(), TMenuRightsModel::SavedGroups(roles), TMenuRightsModel::SavedUsers(users)});
    bool posted = false;
    try {
        // DoPost can fail in two ways, by an exception or by returning false. Both restore the
        // row; the exception is passed on, while false ends the save without the success message.
        posted = GetClientConnection()->DoPost(FMenu, "Sys_MenuManage", "iNo", false);
    } catch (...) {
        // The cached row keeps what the database holds.
        if (LocateCurrentRow())
            write(before);
        throw;
    }
    if (!posted) {
        if (LocateCurrentRow())
            write(before);
        return;
    }
    ShowMessage("保存成功！");
}

// Changes the boxes only. Nothing reaches the dataset until the entry is saved.
void TSysMenuFm::SetAllGroups(bool Checked)
{
    for (int i = 0; i < ChecklistGroup->count(); ++i)
        ChecklistGroup->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

void TSysMenuFm::SetAllUsers(bool Checked)
{
    // Department nodes are ticked along with the users, which does not affect the stored text
    // because saving skips them.
    for (QTreeWidgetItemIterator it(CheckTreeUser); *it; ++it)
        (*it)->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}
