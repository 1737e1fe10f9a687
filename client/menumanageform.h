#pragma once

// The menu management window ("菜单管理"): the main window's menu entries as a check tree of
// groups and items, reordered by dragging, renamed in place and hidden by unchecking, then
// saved to Sys_Functions or to MainMenu.ini. The main window's menu itself changes at the next
// start.

#include "client/menutree.h"

#include <QDialog>
#include <QTreeWidget>

class QMenu;
class QPushButton;
class TMainMenuManage;

// The tree; a drop follows the menu's drag rules.
class TMenuTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TMenuTreeView(QWidget* Parent = nullptr);

  // Moves Dragged as a drop on Target would; false when the rules refuse it or nothing happens.
  bool MoveNode(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target);

 protected:
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  TMenuDrop DropOf(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target) const;
};

class TFmSys_MenuManage : public QDialog {
  Q_OBJECT

 public:
  explicit TFmSys_MenuManage(TMainMenuManage& Manage, QWidget* Parent = nullptr);

  // Fills the tree from the entries (their registered values with UseDefault).
  void LoadTree(bool UseDefault);
  // Writes the tree into the entries.
  void ApplyTree();
  // The tree as groups and items.
  std::vector<TMenuTreeGroup> TreeGroups() const;

  TMenuTreeView* TreeView;
  QPushButton* ButtonLoadCurrent;
  QPushButton* ButtonLoadDefault;
  QPushButton* ButtonSaveDataBase;
  QPushButton* ButtonSaveFile;
  // Kept from the window's older layout; no control shows it and its items do nothing.
  QMenu* PopupMenu;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

 private:
  void SaveDataBase();
  void SaveFile();

  TMainMenuManage& FManage;
};

// The menu manager of the main window, which the menu management window edits; none before the
// main window has built its menus.
void SetMainMenuManage(TMainMenuManage* Manage);
TMainMenuManage* MainMenuManage();
