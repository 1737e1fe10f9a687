// The main menu as data: group menus with their submenus, the custom menu's placement and
// visibility, and the role-code test.

#include "client/menumodel.h"
#include "zaru/core/mainmenumanage.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Group menus in a compact form: "group: item | sub>item, item".
std::vector<std::string> Shape(const std::vector<TGroupMenu>& menus) {
  std::vector<std::string> lines;
  for (const TGroupMenu& menu : menus) {
    std::string line = menu.Caption + ":";
    for (const TGroupMenuNode& node : menu.Nodes) {
      line += " ";
      if (!node.SubMenu.empty()) line += node.SubMenu + ">";
      for (std::size_t i = 0; i < node.Items.size(); ++i) line += (i ? "," : "") + node.Items[i].Caption;
      line += " |";
    }
    lines.push_back(line);
  }
  return lines;
}

struct Groups {
  std::deque<TMenuAttrib> entries;
  std::vector<TMenuGroupSource> source;
  void add(const std::string& group, const std::string& item, const std::string& function = "") {
    TMenuAttrib& entry = entries.emplace_back();
    entry.FunctionName = function.empty() ? group + "." + item : function;
    if (source.empty() || source.back().Name != group) source.push_back({group, {}});
    source.back().Items.push_back({item, &entry});
  }
};

}  // namespace

TEST(MenuModel, GroupMenusAndTheirSubmenus) {
  Groups groups;
  groups.add("统计", "报表\\月报");
  groups.add("统计", "日报");
  groups.add("资料", "A\\x");
  groups.add("资料", "B\\y");
  groups.add("资料", "A\\z");
  groups.add("资料", "A\\w");
  groups.add("资料", "v");
  groups.add("资料", "A\\u");  // the last submenu made is still A: reused across a plain item
  groups.add("资料", "*隐藏");
  groups.add("资料", "页面", "资料.选项编辑.页面");
  groups.add("选项编辑", "常规");
  groups.add("系统", "*只有隐藏的");
  EXPECT_EQ(Shape(PlanGroupMenus(groups.source)),
            (std::vector<std::string>{"统计: 报表>月报 | 日报 |", "资料: A>x | B>y | A>z,w,u | v |"}));
}

TEST(MenuModel, CaptionsKeepFiftyCharacters) {
  Groups groups;
  const std::string long60 = std::string(10, 'x') + [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "长";
    return s;
  }();
  groups.add("组", "子菜单\\" + long60);
  groups.add("组", long60);
  const std::vector<TGroupMenu> menus = PlanGroupMenus(groups.source);
  ASSERT_EQ(menus.size(), 1u);
  const std::string cut = long60.substr(0, 10 + 40 * 3);
  EXPECT_EQ(menus[0].Nodes[0].Items[0].Caption, cut);
  EXPECT_EQ(menus[0].Nodes[1].Items[0].Caption, cut);
  EXPECT_EQ(menus[0].Nodes[0].Items[0].Entry, &groups.entries[0]);
}

TEST(MenuModel, CustomMenuPlacesByCodeAndShowsWhatTheUserMayUse) {
  const auto row = [](int no, const char* code, bool share, const char* groups = "", const char* users = "",
                      const char* function = "") {
    return TCustomMenuRow{no, code, std::string("项") + code, function, "", share, groups, users};
  };
  const std::vector<TCustomMenuRow> rows = {
      row(1, "01", false),                         // hidden by its own row …
      row(2, "0101", false, "", "bob;alice"),      // … shown again by a child the user may use
      row(3, "010101", true, "", "", "客户.客户中心"),
      row(4, "02", false, "B1"),
      row(5, "0201", false, "XXA0"),  // A0 anywhere in the text
      row(6, "0301", true),           // no item above begins its code: on the menu bar
      row(7, "03", false, "B1"),
  };
  const std::vector<TCustomMenuItem> items = PlanCustomMenu(rows, "A0", "alice");
  ASSERT_EQ(items.size(), rows.size());
  const int parents[] = {-1, 0, 1, -1, 3, -1, -1};
  const bool visible[] = {true, true, true, true, true, true, false};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Parent, parents[i]) << rows[i].Code;
    EXPECT_EQ(items[i].Visible, visible[i]) << rows[i].Code;
    EXPECT_EQ(items[i].No, rows[i].No);
    EXPECT_EQ(items[i].Code, rows[i].Code);
  }
  EXPECT_TRUE(items[2].Clickable);
  EXPECT_FALSE(items[0].Clickable);
}

TEST(MenuModel, RoleCodesOfTheUser) {
  const struct {
    const char* codes;
    const char* text;
    bool common;
  } cases[] = {
      {"A0B1", "0B", false},  // codes are taken at their own places only
      {"A0B1", "XXB1", true},
      {"A0", "XXA0", true},
      {"", "A0", false},
      {"A0B", "B", false},  // a trailing half code is no code
      {"A0", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasCommonGroup(c.codes, c.text), c.common) << c.codes << " " << c.text;
}
