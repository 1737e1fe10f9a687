#pragma once

// The menu management tree without widgets: groups with their entries as the menu manager lists
// them, the check state of a group, what a drop does, and how the tree is written back into the
// entries (order, alias, visibility) before they are saved.

#include <string>
#include <vector>

class TMainMenuManage;
class TMenuAttrib;

struct TMenuTreeItem {
  std::string Caption;
  TMenuAttrib* Entry = nullptr;
  bool Checked = false;
};

struct TMenuTreeGroup {
  std::string Caption;
  std::vector<TMenuTreeItem> Items;
};

// Every group of the manager with hidden entries listed; an item is checked when its entry is
// visible (its default visibility with UseDefault).
std::vector<TMenuTreeGroup> LoadMenuTree(const TMainMenuManage& Manage, bool UseDefault);

// The values of a tri-state check: unchecked, checked, partly checked.
enum class TGroupCheck { Unchecked = 1, Checked = 2, Partly = 3 };
// Checked when every item is, partly when some are, unchecked when none are or there are none.
TGroupCheck GroupCheckState(const TMenuTreeGroup& Group);

// Every item gets the alias "<group caption>.<item caption>" and its check as visibility. With
// Renumber every group with items gets the next number from 101 and its items, counted from 0 as
// n, the order "<group>.<n + 101>"; without it the orders stay as they are.
void ApplyMenuTree(const std::vector<TMenuTreeGroup>& Groups, bool Renumber);

// Whether the tree holds its entries in other groups or another order than the manager lists them
// (Stored, from LoadMenuTree without defaults): only then do the orders have to change.
bool MenuArrangementChanged(const std::vector<TMenuTreeGroup>& Tree, const std::vector<TMenuTreeGroup>& Stored);

// What dropping a dragged node on a target node does.
enum class TMenuDrop {
  Refused,         // on the dragged node's own parent (or on itself)
  BeforeItem,      // an item dropped on an item
  AppendToGroup,   // an item dropped on a group
  BeforeGroup,     // a group dropped on a group
  Nothing,         // a group dropped on an item
};
TMenuDrop MenuDropAction(bool DraggedIsGroup, bool TargetIsGroup, bool TargetIsParentOrSelf);
