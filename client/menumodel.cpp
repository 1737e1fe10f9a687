/*
 * Turns the sources of the main menu into plain structures from which widgets can be built.
 * MenuGroupsOf reads the manager, and PlanGroupMenus filters its result and splits it into
 * submenus. PlanCustomMenu separately nests rows by code prefix and works out which of them the
 * user sees. The group plans carry the manager's entry pointers and are usable only while those
 * entries live.
 */
#include "client/menumodel.h"

#include "platform/text/encoding.h"
#include "platform/text/stringlist.h"
#include "zaru/core/mainmenumanage.h"

namespace {

constexpr std::size_t CaptionLength = 50;

}  // namespace

std::string LeftChars(std::string_view Text, std::size_t Count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < Count && at < Text.size(); ++n) {
    const std::size_t length = tarvix::text::utf8SequenceLength(Text, at);
    // A reported length of 0 counts as one byte, so the loop moves on at each step.
    at += length ? length : 1;
  }
  return std::string(Text.substr(0, at));
}

std::vector<TMenuGroupSource> MenuGroupsOf(const TMainMenuManage& Manage) {
  std::vector<TMenuGroupSource> groups;
  TStringList names;
  Manage.GetGroupName(names, false, false);
  for (std::size_t g = 0; g < names.count(); ++g) {
    TMenuGroupSource group{names[g], {}};
    TStringList items;
    Manage.GetGroupItem(names[g], items, false, false);
    for (std::size_t i = 0; i < items.count(); ++i)
      group.Items.push_back({items[i], std::any_cast<TMenuAttrib*>(items.objectAt(i))});
    groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<TGroupMenu> PlanGroupMenus(const std::vector<TMenuGroupSource>& Groups) {
  std::vector<TGroupMenu> menus;
  for (const TMenuGroupSource& group : Groups) {
    if (group.Name == "选项编辑") continue;
    TGroupMenu menu{LeftChars(group.Name, CaptionLength), {}};
    int lastSubMenu = -1;
    for (const TGroupMenuItem& item : group.Items) {
      if (item.Entry && item.Entry->FunctionName.find("选项编辑.") != std::string::npos) continue;
      if (item.Caption.starts_with("*")) continue;
      // Only the first backslash splits: "报表\月报\明细" becomes the item "月报\明细" in the submenu 报表.
      const std::size_t slash = item.Caption.find('\\');
      if (slash == std::string::npos) {
        menu.Nodes.push_back({"", {{LeftChars(item.Caption, CaptionLength), item.Entry}}});
        continue;
      }
      const std::string subMenu = LeftChars(std::string_view(item.Caption).substr(0, slash), CaptionLength);
      // Direct items leave lastSubMenu alone: A\1, x, A\2 puts both numbers into one A, while A\1,
      // B\1, A\2 makes a second A. An index is kept because push_back may move the nodes.
      if (lastSubMenu < 0 || menu.Nodes[static_cast<std::size_t>(lastSubMenu)].SubMenu != subMenu) {
        menu.Nodes.push_back({subMenu, {}});
        lastSubMenu = static_cast<int>(menu.Nodes.size()) - 1;
      }
      menu.Nodes[static_cast<std::size_t>(lastSubMenu)].Items.push_back(
          {LeftChars(std::string_view(item.Caption).substr(slash + 1), CaptionLength), item.Entry});
    }
    if (!menu.Nodes.empty()) menus.push_back(std::move(menu));
  }
  return menus;
}

bool HasCommonGroup(std::string_view Codes, std::string_view Text) {
  // An odd last byte is ignored: "01023" tests 01 and 02. Adding to i instead of subtracting from
  // the size keeps empty Codes from wrapping around.
  for (std::size_t i = 0; i + 1 < Codes.size(); i += 2)
    if (Text.find(Codes.substr(i, 2)) != std::string_view::npos) return true;
  return false;
}

std::vector<TCustomMenuItem> PlanCustomMenu(const std::vector<TCustomMenuRow>& Rows, std::string_view UserGroups,
                                            std::string_view UserName) {
  std::vector<TCustomMenuItem> items;
  // The semicolons on both sides make the search match whole names: ";ann;" is not found in
  // ";joanna;bob;".
  std::string user(1, ';');
  user.append(UserName).push_back(';');
  for (const TCustomMenuRow& row : Rows) {
    TCustomMenuItem item;
    item.No = row.No;
    item.Caption = row.Alias;
    item.Code = row.Code;
    item.Clickable = !row.FunctionName.empty() || !row.Applink.empty();
    // After 01 and 0101, the code 0102 first tries 0101, then that item's parent 01, and goes
    // under 01. A parent's index is always lower than the item's own, so the walk ends.
    if (row.Code.size() > 2)
      for (int at = static_cast<int>(items.size()) - 1; at >= 0; at = items[static_cast<std::size_t>(at)].Parent)
        if (row.Code.starts_with(items[static_cast<std::size_t>(at)].Code)) {
          item.Parent = at;
          break;
        }
    const int self = static_cast<int>(items.size());
    items.push_back(std::move(item));

    const bool allowed = row.Share || HasCommonGroup(UserGroups, row.AllowedGroups) ||
                         (";" + row.AllowedUsers + ";").find(user) != std::string::npos;
    // An allowed row also brings back parents hidden earlier: if 01 is refused and 0101 allowed,
    // both end up visible. This relies on parents coming before their children.
    if (allowed)
      for (int at = self; at >= 0; at = items[static_cast<std::size_t>(at)].Parent)
        items[static_cast<std::size_t>(at)].Visible = true;
    else
      items[static_cast<std::size_t>(self)].Visible = false;
  }
  return items;
}
