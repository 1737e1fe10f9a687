/*
 * Copies the manager's menu entries into plain groups and items, and writes an edited copy back
 * into the same entries. The entry pointers tie the two together: ApplyMenuTree writes through
 * them, and MenuArrangementChanged compares them to tell a move from a rename or a changed check.
 * The groups do not own the entries, which must outlive them.
 */
#include "client/menutree.h"

#include "platform/text/stringlist.h"
#include "zaru/core/mainmenumanage.h"

#include <algorithm>
#include <any>

std::vector<TMenuTreeGroup> LoadMenuTree(const TMainMenuManage& Manage, bool UseDefault) {
  std::vector<TMenuTreeGroup> groups;
  tarvix::text::StringList names;
  Manage.GetGroupName(names, true, UseDefault);
  for (const std::string& name : names.strings()) {
    TMenuTreeGroup group{name, {}};
    tarvix::text::StringList items;
    Manage.GetGroupItem(name, items, true, UseDefault);
    for (std::size_t i = 0; i < items.count(); ++i) {
      auto* entry = std::any_cast<TMenuAttrib*>(items.objectAt(i));
      group.Items.push_back({items[i], entry, UseDefault ? entry->DefaultVisible : entry->Visible});
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

TGroupCheck GroupCheckState(const TMenuTreeGroup& Group) {
  const auto checked = std::count_if(Group.Items.begin(), Group.Items.end(), [](const auto& i) { return i.Checked; });
  // Tested first because an empty group has 0 of 0 items checked and would otherwise count as
  // Checked.
  if (checked == 0) return TGroupCheck::Unchecked;
  return checked == static_cast<long>(Group.Items.size()) ? TGroupCheck::Checked : TGroupCheck::Partly;
}

void ApplyMenuTree(const std::vector<TMenuTreeGroup>& Groups, bool Renumber) {
  int number = 101;
  for (const TMenuTreeGroup& group : Groups) {
    // An empty group has no entry to hold its caption, so nothing of it is written and it uses up
    // no number.
    if (group.Items.empty()) continue;
    const std::string groupNo = std::to_string(number++);
    for (std::size_t n = 0; n < group.Items.size(); ++n) {
      const TMenuTreeItem& item = group.Items[n];
      // The first group gets 101.101, 101.102 and so on, the second 102.101. Starting at 101 keeps
      // each part at three digits, so text order equals number order up to 999.
      if (Renumber) item.Entry->Order = groupNo + "." + std::to_string(n + 101);
      item.Entry->Alias = group.Caption + "." + item.Caption;
      item.Entry->Visible = item.Checked;
    }
  }
}

namespace {

// The entries of each group with entries, in tree order.
std::vector<std::vector<const TMenuAttrib*>> Arrangement(const std::vector<TMenuTreeGroup>& Groups) {
  std::vector<std::vector<const TMenuAttrib*>> arrangement;
  for (const TMenuTreeGroup& group : Groups) {
    if (group.Items.empty()) continue;
    arrangement.emplace_back();
    for (const TMenuTreeItem& item : group.Items) arrangement.back().push_back(item.Entry);
  }
  return arrangement;
}

}  // namespace

bool MenuArrangementChanged(const std::vector<TMenuTreeGroup>& Tree, const std::vector<TMenuTreeGroup>& Stored) {
  // Comparing group by group notices an item that crosses a border: a, b | c differs from a | b,
  // c.
  return Arrangement(Tree) != Arrangement(Stored);
}

TMenuDrop MenuDropAction(bool DraggedIsGroup, bool TargetIsGroup, bool TargetIsParentOrSelf) {
  // Comes first, so an item dropped on its own group stays in place instead of moving to the end.
  if (TargetIsParentOrSelf) return TMenuDrop::Refused;
  if (!DraggedIsGroup) return TargetIsGroup ? TMenuDrop::AppendToGroup : TMenuDrop::BeforeItem;
  return TargetIsGroup ? TMenuDrop::BeforeGroup : TMenuDrop::Nothing;
}
