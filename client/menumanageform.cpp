/*
 * Fills a two-level check tree from the menu manager's entries and writes it back before either
 * save. Each item node carries the address of its entry, so renaming, moving and checking change
 * only widgets until ApplyTree runs. Loading goes through LoadTree and LoadMenuTree; saving goes
 * through TreeGroups and ApplyMenuTree, then the manager's own update call. Drops are decided by
 * node depth, a node without a parent being a group. The entries belong to neither the tree nor
 * the window and must outlive both.
 */
#include "client/menumanageform.h"

#include "zaru/core/dialogs.h"
#include "zaru/core/mainmenumanage.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A function-local static is null before its first use, whichever source file asks first. The
// manager is not owned, so the pointer has to be reset before the manager is destroyed.
TMainMenuManage*& CurrentManage() {
  static TMainMenuManage* manage = nullptr;
  return manage;
}

// The entry's address is stored under this role as a quintptr; group nodes leave it unset.
constexpr int EntryRole = Qt::UserRole;

bool IsGroup(const QTreeWidgetItem* Item) { return Item && !Item->parent(); }

// The states are mapped by name because the numbers differ: TGroupCheck::Unchecked is 1, which as
// a Qt::CheckState would mean partly checked.
Qt::CheckState CheckStateOf(TGroupCheck State) {
  switch (State) {
    case TGroupCheck::Checked: return Qt::Checked;
    case TGroupCheck::Partly: return Qt::PartiallyChecked;
    case TGroupCheck::Unchecked: break;
  }
  return Qt::Unchecked;
}

}  // namespace

void SetMainMenuManage(TMainMenuManage* Manage) { CurrentManage() = Manage; }
TMainMenuManage* MainMenuManage() { return CurrentManage(); }

// ---- TMenuTreeView

TMenuTreeView::TMenuTreeView(QWidget* Parent) : QTreeWidget(Parent) {
  setObjectName("TreeView");
  setHeaderHidden(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

// Over empty space itemAt gives no target, which counts as Nothing. For a dragged group the parent
// is null and Target is not, so only a drop on itself matches the last argument.
TMenuDrop TMenuTreeView::DropOf(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target) const {
  if (!Dragged || !Target) return TMenuDrop::Nothing;
  return MenuDropAction(IsGroup(Dragged), IsGroup(Target), Target == Dragged || Target == Dragged->parent());
}

bool TMenuTreeView::MoveNode(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target) {
  const TMenuDrop drop = DropOf(Dragged, Target);
  if (drop == TMenuDrop::Refused || drop == TMenuDrop::Nothing) return false;
  // The copy carries caption, data, check state and (for a group) copies of its children.
  QTreeWidgetItem* copy = Dragged->clone();
  // The copy goes in while the original is still there, so the target's index needs no correction.
  // Dragging A onto C in A, B, C gives A, B, A, C and, after the delete, B, A, C.
  switch (drop) {
    case TMenuDrop::BeforeItem:
      Target->parent()->insertChild(Target->parent()->indexOfChild(Target), copy);
      break;
    case TMenuDrop::AppendToGroup:
      Target->addChild(copy);
      break;
    case TMenuDrop::BeforeGroup:
      insertTopLevelItem(indexOfTopLevelItem(Target), copy);
      break;
    default:
      break;
  }
  // Deleting a node also takes it and its children out of the tree. Callers must not use Dragged
  // after a successful move.
  delete Dragged;
  setCurrentItem(copy);
  return true;
}

void TMenuTreeView::dragMoveEvent(QDragMoveEvent* Event) {
  // Pressing a node makes it current, so the current item stands for the dragged one. The same
  // test runs again at the drop, so the cursor shows what MoveNode will do.
  const TMenuDrop drop = DropOf(currentItem(), itemAt(Event->position().toPoint()));
  if (drop == TMenuDrop::Refused || drop == TMenuDrop::Nothing)
    Event->ignore();
  else
    Event->acceptProposedAction();
}

void TMenuTreeView::dropEvent(QDropEvent* Event) {
  // The move is ours; Qt's own would drop the item anywhere.
  MoveNode(currentItem(), itemAt(Event->position().toPoint()));
  // Qt's item view removes the selected rows when a drag ends as a move. MoveNode has just made
  // the copy current, so a move result here could delete it.
  Event->setDropAction(Qt::IgnoreAction);
  Event->accept();
}

// ---- TFmSys_MenuManage

TFmSys_MenuManage::TFmSys_MenuManage(TMainMenuManage& Manage, QWidget* Parent) : QDialog(Parent), FManage(Manage) {
  setObjectName("FmSys_MenuManage");
  setWindowTitle("菜单管理");
  auto* pages = new QTabWidget(this);
  auto* page = new QWidget(pages);
  pages->addTab(page, "菜单管理");
  TreeView = new TMenuTreeView(page);
  ButtonLoadCurrent = new QPushButton("读当前值", page);
  ButtonLoadDefault = new QPushButton("读默认值", page);
  ButtonLoadDefault->hide();  // shown by a double click on the window
  ButtonSaveDataBase = new QPushButton("保存数据库", page);
  ButtonSaveFile = new QPushButton("保存到文件", page);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {ButtonLoadCurrent, ButtonLoadDefault, ButtonSaveDataBase, ButtonSaveFile}) {
    // Push buttons in a dialog are auto-default, so without this Enter could press one and reload
    // or save the tree.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* pageLayout = new QHBoxLayout(page);
  pageLayout->addWidget(TreeView, 1);
  pageLayout->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  resize(520, 560);

  PopupMenu = new QMenu(this);
  PopupMenu->addAction("显示/隐藏");
  PopupMenu->addAction("移上")->setVisible(false);
  PopupMenu->addAction("移下")->setVisible(false);

  connect(ButtonLoadCurrent, &QPushButton::clicked, this, [this] { LoadTree(false); });
  connect(ButtonLoadDefault, &QPushButton::clicked, this, [this] { LoadTree(true); });
  connect(ButtonSaveDataBase, &QPushButton::clicked, this, &TFmSys_MenuManage::SaveDataBase);
  connect(ButtonSaveFile, &QPushButton::clicked, this, &TFmSys_MenuManage::SaveFile);
  LoadTree(false);
}

// Edits not yet applied are lost, since the tree is rebuilt from the entries. Loading the defaults
// changes no entry either; they reach the entries only with the next save.
void TFmSys_MenuManage::LoadTree(bool UseDefault) {
  TreeView->clear();
  for (const TMenuTreeGroup& group : LoadMenuTree(FManage, UseDefault)) {
    auto* node = new QTreeWidgetItem(TreeView, {QString::fromStdString(group.Caption)});
    // With the auto-tristate flag Qt derives the group's box from its items and passes a click on
    // it down to them.
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate | Qt::ItemIsEditable);
    for (const TMenuTreeItem& item : group.Items) {
      auto* child = new QTreeWidgetItem(node, {QString::fromStdString(item.Caption)});
      child->setFlags(child->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      child->setData(0, EntryRole, QVariant::fromValue(reinterpret_cast<quintptr>(item.Entry)));
      child->setCheckState(0, item.Checked ? Qt::Checked : Qt::Unchecked);
    }
    // Set after the items, because an auto-tristate node hands Checked or Unchecked down to its
    // children; here that only repeats the state they have. A group without items gets its box
    // from this call.
    node->setCheckState(0, CheckStateOf(GroupCheckState(group)));
  }
  TreeView->expandAll();
}

// A group's own check is not read, since visibility is kept per item.
std::vector<TMenuTreeGroup> TFmSys_MenuManage::TreeGroups() const {
  std::vector<TMenuTreeGroup> groups;
  for (int g = 0; g < TreeView->topLevelItemCount(); ++g) {
    const QTreeWidgetItem* node = TreeView->topLevelItem(g);
    TMenuTreeGroup group{node->text(0).toStdString(), {}};
    for (int i = 0; i < node->childCount(); ++i) {
      const QTreeWidgetItem* child = node->child(i);
      group.Items.push_back({child->text(0).toStdString(),
                             reinterpret_cast<TMenuAttrib*>(child->data(0, EntryRole).value<quintptr>()),
                             child->checkState(0) == Qt::Checked});
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

void TFmSys_MenuManage::ApplyTree() {
  // Renamed or re-checked entries keep their orders; moved ones are numbered afresh, all of them.
  const std::vector<TMenuTreeGroup> groups = TreeGroups();
  // The comparison is an argument, so it is finished before the first entry is written; afterwards
  // the stored arrangement would be gone. It compares with the current values even when the tree
  // shows the defaults, so a different default order is renumbered too.
  ApplyMenuTree(groups, MenuArrangementChanged(groups, LoadMenuTree(FManage, false)));
}

// The entries take the tree's values before the update, so they keep them even when it answers
// false. SaveFile works in the same way.
void TFmSys_MenuManage::SaveDataBase() {
  ApplyTree();
  if (FManage.UpdateDataBase()) MessageBoxDlg("成功保存到数据库！", "提示", TMsgDlgType::mtInformation, mbOK);
}

void TFmSys_MenuManage::SaveFile() {
  ApplyTree();
  if (FManage.UpdateIniFile()) MessageBoxDlg("成功保存到文件,旧文件将删除！", "提示", TMsgDlgType::mtInformation, mbOK);
}

void TFmSys_MenuManage::mouseDoubleClickEvent(QMouseEvent* Event) {
  ButtonLoadDefault->show();
  QDialog::mouseDoubleClickEvent(Event);
}
