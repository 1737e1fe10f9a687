#pragma once

// The main menu as data, before any widget: the group menus over the menu manager's groups and
// items, and the custom menu over the rows of Sys_MenuManage with their placement and
// visibility.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMainMenuManage;
class TMenuAttrib;

// ---- group menus

struct TGroupMenuItem {
  std::string Caption;
  TMenuAttrib* Entry = nullptr;
};

// A submenu of a group, or (SubMenu empty) one item directly in the group.
struct TGroupMenuNode {
  std::string SubMenu;
  std::vector<TGroupMenuItem> Items;
};

struct TGroupMenu {
  std::string Caption;
  std::vector<TGroupMenuNode> Nodes;
};

// The groups and their items as the menu manager answers them (hidden entries left out, current
// values), in its order.
struct TMenuGroupSource {
  std::string Name;
  std::vector<TGroupMenuItem> Items;  // item names with their entries
};
std::vector<TMenuGroupSource> MenuGroupsOf(const TMainMenuManage& Manage);

// Every group but "选项编辑"; items whose function name holds "选项编辑." or whose name begins
// with "*" are left out. "报表\月报" goes into the submenu 报表 as 月报; a submenu is reused only
// while it is the last one made in its group. Captions keep their first 50 characters. A group
// left without items is not shown.
std::vector<TGroupMenu> PlanGroupMenus(const std::vector<TMenuGroupSource>& Groups);

// ---- custom menu

// One row of Sys_MenuManage (bVisible = 1, ordered by vCode).
struct TCustomMenuRow {
  std::int32_t No = 0;
  std::string Code;
  std::string Alias;
  std::string FunctionName;
  std::string Applink;
  bool Share = false;
  std::string AllowedGroups;
  std::string AllowedUsers;  // names joined by ";"
};

struct TCustomMenuItem {
  std::int32_t No = 0;
  std::string Caption;
  std::string Code;  // the item's hint
  bool Clickable = false;
  bool Visible = true;
  int Parent = -1;  // index of the parent item; -1: on the menu bar, before the help menu
};

// The items in row order. A code of up to two characters makes a top-level item; a longer one
// goes under the nearest item whose code begins it, looked for from the previous row's item up
// through its parents, and on the menu bar when there is none. A shared row, or one allowing one
// of the user's role codes or the user's name, shows itself and every item above it; any other
// hides itself alone.
std::vector<TCustomMenuItem> PlanCustomMenu(const std::vector<TCustomMenuRow>& Rows, std::string_view UserGroups,
                                            std::string_view UserName);

// Whether one of the two-character codes of Codes (taken at positions 1, 3, 5, …) occurs
// anywhere in Text.
bool HasCommonGroup(std::string_view Codes, std::string_view Text);

// The first Count characters of a UTF-8 text.
std::string LeftChars(std::string_view Text, std::size_t Count);
