// Menu management and function rights over the real server: who may open what, the
// administrators' role in an empty database, the menu written back, and the group order.

#include "zaru/core/mainmenumanage.h"

#include "platform/text/inifile.h"
#include "platform/text/stringlist.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/tests/serversession.h"

namespace {

class MainMenuManageTest : public ServerTest {
 protected:
  void registerFunction(const std::string& name, const std::string& order = "") {
    registry_.RegisterFunction(name, nullptr, order);
  }

  // The start-up steps as the main window runs them.
  void prepare() {
    manage_.InitFunctionsDefault();
    manage_.UpdateDefaultFuncList();
    manage_.InitFunctionsOutSide();
    manage_.UpdateFunctionsList();
    manage_.CheckDBFuncsValue();
    manage_.InitFuncState();
  }

  TCRMFunctions registry_;
  TMainMenuManage manage_{&registry_};
};

}  // namespace

TEST_F(MainMenuManageTest, RightsOfTheLoggedInUser) {
  server_.exec(
      "INSERT INTO Sys_Functions (vFunctionName, bShare, vAllowedGroups, vAllowedUsers, bVisible) VALUES "
      "('丁.无权', 0, '', '', 1), ('甲.共享', 1, '', '', 1), ('甲.本人', 0, '', ',sales,admin,', 1),"
      "('甲.别人', 0, '', ',administrator,', 1), ('乙.角色', 0, 'B1A0', '', 1), ('乙.错位', 0, 'BA0C', '', 1),"
      "('乙.库中隐藏', 1, '', '', 0), ('丙.登记隐藏', 1, '', '', 1),"
      "('无组授予', 0, 'B1A0', '', 1), ('无组无权', 0, 'B1', '', 1), ('无组隐藏', 1, '', '', 0)");
  for (const char* name : {"丁.无权", "甲.共享", "甲.本人", "甲.别人", "乙.角色", "乙.错位", "乙.库中隐藏",
                           "丙.登记隐藏", "丙.库中没有", "修改密码", "无组授予", "无组无权", "无组隐藏"})
    registerFunction(name);
  registry_.RegisterFunctionAttribute("丙.登记隐藏", "Visible", "False");
  prepare();

  const struct {
    const char* name;
    bool listed;
    bool allowed;
  } cases[] = {
      {"丁.无权", true, false},  // no right at all
      {"甲.共享", true, true},
      {"甲.本人", true, true},            // the user's name between commas
      {"甲.别人", true, false},
      {"乙.角色", true, true},            // a role code in common, at a code's place
      {"乙.错位", true, false},           // "A0" only across two codes
      {"乙.库中隐藏", true, false},       // hidden in Sys_Functions
      {"丙.登记隐藏", false, false},      // registered invisible: never listed
      {"丙.库中没有", true, false},
      {"修改密码", false, true},          // no group and no row: always allowed, never listed
      // No group, but a row: the row's rights hold as for any other function.
      {"无组授予", false, true},
      {"无组无权", false, false},
      {"无组隐藏", false, false},
  };
  for (const auto& c : cases) {
    const bool listed = std::any_of(manage_.GetList().begin(), manage_.GetList().end(),
                                    [&](const auto& entry) { return entry->FunctionName == c.name; });
    EXPECT_EQ(listed, c.listed) << c.name;
    EXPECT_EQ(manage_.CheckRights(c.name), c.allowed) << c.name;
    EXPECT_EQ(manage_.GetFunctionNameData(c.name) != nullptr, c.allowed && c.listed) << c.name;
  }
}

TEST_F(MainMenuManageTest, AnEmptiedRoleTableGetsTheAdministratorsRoleOnce) {
  server_.exec("DELETE FROM Sys_Group");
  manage_.CheckDBFuncsValue();
  manage_.CheckDBFuncsValue();
  const auto groups = rows("SELECT vGroupID, vGroupName, vDescript, vAllowedUsers FROM Sys_Group");
  ASSERT_EQ(groups.rows.size(), 1u);
  EXPECT_EQ(groups.rows[0][0].asText(), "A0");
  EXPECT_EQ(groups.rows[0][1].asText(), "管理员组");
  EXPECT_EQ(groups.rows[0][2].asText(), "管理员");
  EXPECT_EQ(groups.rows[0][3].asText(), "," + scalar("SELECT iUserNo FROM Sys_SystemUser WHERE vUserName='admin'").asText() + ",");
}

TEST_F(MainMenuManageTest, SavingWritesWhatChangedAndGrantsNewOnesToAdministrators) {
  server_.exec("INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups) "
               "VALUES ('客户.客户中心', '旧.名', '01.01', 1, 'B1')");
  registerFunction("客户.客户中心", "05.01");
  registerFunction("客户.新功能", "05.02");
  prepare();
  auto& list = manage_.GetList();
  ASSERT_EQ(list.size(), 2u);
  list[0]->Alias = "客户.客户总览";
  list[1]->Alias = "  ";  // blank: the function's name is stored
  list[1]->Visible = false;
  ASSERT_TRUE(manage_.UpdateDataBase());
  const auto saved = rows("SELECT vFunctionName, vAlias, vOrder, bVisible, bShare, vAllowedGroups FROM Sys_Functions "
                          "WHERE vFunctionName LIKE '客户.%' ORDER BY iNo");
  ASSERT_EQ(saved.rows.size(), 2u);
  EXPECT_EQ(saved.rows[0][1].asText(), "客户.客户总览");
  EXPECT_EQ(saved.rows[0][2].asText(), "01.01");  // the order read from the table
  EXPECT_EQ(saved.rows[0][5].asText(), "B1");     // rights of an existing row stay
  EXPECT_EQ(saved.rows[1][0].asText(), "客户.新功能");
  EXPECT_EQ(saved.rows[1][1].asText(), "客户.新功能");
  EXPECT_EQ(saved.rows[1][2].asText(), "05.02");
  EXPECT_EQ(saved.rows[1][3].asInteger(), 0);
  EXPECT_EQ(saved.rows[1][4].asInteger(), 0);
  EXPECT_EQ(saved.rows[1][5].asText(), "A0");
}

// A row is written only where its entry differs from what the row shows: an empty alias (the
// name shows) stays '', a NULL order stays NULL, columns the list does not edit are never sent,
// and the visibility of a function the user has no right to (listed as hidden) stays as stored.
TEST_F(MainMenuManageTest, SavingWritesOnlyWhatDiffersFromTheRow) {
  server_.exec("INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups, vReceiptLink, "
               "vGuide, bVisible) VALUES ('甲.一', '', NULL, 1, '', '', NULL, 1), "
               "('甲.二', '甲.二', '10.02', 0, 'A0', '', '', 1), ('乙.三', '乙.三', '20.01', 0, 'B1', '', '', 1), "
               "('乙.四', '乙.四', '20.02', 0, 'A0', '', '', 0)");
  for (const char* name : {"甲.一", "甲.二", "乙.三", "乙.四"}) registerFunction(name);
  prepare();
  const auto table = [&] {
    std::vector<std::string> lines;
    for (const auto& row : rows("SELECT vFunctionName, vAlias, vOrder, bVisible, vReceiptLink, vGuide "
                                "FROM Sys_Functions WHERE vFunctionName LIKE '_.%' ORDER BY iNo")
                               .rows) {
      std::string line;
      for (const auto& cell : row) line += (cell.isNull() ? std::string("<null>") : cell.asText()) + "|";
      lines.push_back(line);
    }
    return lines;
  };
  const auto entry = [&](const char* name) {
    for (const auto& e : manage_.GetList())
      if (e->FunctionName == name) return e.get();
    throw std::runtime_error(name);
  };
  EXPECT_FALSE(entry("乙.三")->Visible);  // not the administrator's
  entry("甲.二")->Alias = "甲.第二";
  entry("乙.四")->Visible = true;
  ASSERT_TRUE(manage_.UpdateDataBase());
  EXPECT_EQ(table(), (std::vector<std::string>{"甲.一||<null>|1||<null>|", "甲.二|甲.第二|10.02|1|||",
                                               "乙.三|乙.三|20.01|1|||", "乙.四|乙.四|20.02|1|||"}));
}

TEST_F(MainMenuManageTest, GroupsInTheOrderOfTheirFirstFunction) {
  server_.exec("UPDATE Sys_Functions SET bShare = 1");
  for (const auto& [name, order] : std::vector<std::pair<const char*, const char*>>{
           {"乙.一", "20.02"}, {"甲.一", "30.01"}, {"乙.二", "20.01"}, {"甲.二", "10.01"},  // 甲 keeps 30
           {"丙.一", "05.01"}, {"选项编辑.常规", "01.01"}})
    registerFunction(name, order);
  server_.exec("INSERT INTO Sys_Functions (vFunctionName, vOrder, bShare) VALUES ('乙.一', '20.02', 1), "
               "('甲.一', '30.01', 1), ('乙.二', '20.01', 1), ('甲.二', '10.01', 1), ('丙.一', '05.01', 1), "
               "('选项编辑.常规', '01.01', 1)");
  prepare();
  TStringList groups;
  manage_.GetGroupName(groups, false, false);
  EXPECT_EQ(groups.strings(), (std::vector<std::string>{"丙", "乙", "甲"}));
  TStringList items;
  manage_.GetGroupItem("乙", items, false, false);
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"二", "一"}));
  EXPECT_EQ(std::any_cast<TMenuAttrib*>(items.objectAt(0))->FunctionName, "乙.二");
  manage_.GetGroupItem("选项编辑", items, false, false);
  EXPECT_EQ(items.count(), 1u);  // option pages are items, never a group
}

TEST_F(MainMenuManageTest, RolesAndRightsOfAUserMatchWholeCodesAndLiteralNames) {
  server_.exec("INSERT INTO Sys_SystemUser (vUserName, vName) VALUES ('a_b%', '通配')");
  server_.exec("UPDATE Sys_Group SET vAllowedUsers = ',a_b%,' WHERE vGroupID = 'B1'");
  server_.exec("UPDATE Sys_Group SET vAllowedUsers = ',axbyz,' WHERE vGroupID = 'B0'");
  // The demo's functions granted to roles make way for the test's own.
  server_.exec("DELETE FROM Sys_Functions WHERE vAllowedGroups <> ''");
  server_.exec("INSERT INTO Sys_Functions (vFunctionName, vAllowedGroups, vAllowedUsers) VALUES "
               "('甲.角色', 'A0B1', ''), ('甲.跨界', 'BB1C', ''), ('甲.编号', '', ',99,')");
  const std::int32_t number = scalar("SELECT iUserNo FROM Sys_SystemUser WHERE vUserName='a_b%'").asInteger();
  global_.GetUserDataset(true);
  TStringList groups;
  TMainMenuManage::GetUserGroups("a_b%", groups);
  EXPECT_EQ(groups.strings(), std::vector<std::string>{"B1"});  // not B0's "axbyz"
  TMainMenuManage::GetUserGroups("axbyz", groups);
  EXPECT_EQ(groups.strings(), std::vector<std::string>{"B0"});
  TStringList rights;
  manage_.GetUserRight(number, 1, rights);
  EXPECT_EQ(rights.strings(), std::vector<std::string>{"甲.角色"});
  server_.exec("UPDATE Sys_Functions SET vAllowedUsers = '," + std::to_string(number) + ",' WHERE vFunctionName = '甲.编号'");
  manage_.GetUserRight(number, 2, rights);
  EXPECT_EQ(rights.strings(), std::vector<std::string>{"甲.编号"});
  manage_.GetUserRight(number, 0, rights);
  EXPECT_EQ(rights.count(), 2u);
  EXPECT_EQ(TMainMenuManage::GetUserName(number), "a_b%");
  EXPECT_EQ(TMainMenuManage::GetUserName(-5), "");
  EXPECT_EQ(TMainMenuManage::GetGroutID(scalar("SELECT iNo FROM Sys_Group WHERE vGroupID='B0'").asInteger()), "B0");
}

TEST_F(MainMenuManageTest, TheMenuFileHoldsOrderAliasAndWhatWasHidden) {
  registerFunction("甲.一", "01.01");
  registerFunction("甲.二", "01.02");
  server_.exec("INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare) VALUES ('甲.一', '甲组.第一', '02.01', 1)");
  prepare();  // 甲.二 has no right: not visible
  ASSERT_TRUE(manage_.UpdateIniFile());
  const tarvix::text::IniFile file(scratch_.path / "REDav" / "MainMenu.ini");
  EXPECT_EQ(file.readString("Order", "甲.一", ""), "02.01");  // the table's order
  EXPECT_EQ(file.readString("Order", "甲.二", ""), "01.02");
  EXPECT_EQ(file.readString("Alias", "甲.一", ""), "甲组.第一");
  EXPECT_FALSE(file.valueExists("Visible", "甲.一"));
  EXPECT_EQ(file.readString("Visible", "甲.二", ""), "False");
}
