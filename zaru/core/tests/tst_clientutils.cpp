// TClientUtils: the data operations against the real server through the real Brellin, the text
// and dialog operations on their own.

#include "zaru/core/clientutils.h"

#include "platform/text/datetime.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/core/tests/serversession.h"
#include "zaru/core/tests/testapp.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Adds the emptying of the registry slots to the server fixture. A derived destructor runs before
// its base's, so the callbacks are gone before ServerTest releases TSystemOptions, which several
// of them call. ServerTest then puts the previous dialog hook back, which is why clearing that
// slot here does no harm to it.
class ClientUtilsTest : public ServerTest {
 protected:
  ~ClientUtilsTest() override { ClearRegistrySlots(); }
  IServicesInterface* services() { return TCRMFunctions::GetInstance(); }
};

// Goes from no callbacks to callbacks that read the options table, so the same calls show first
// the defaults and then the stored values.
TEST_F(ClientUtilsTest, OptionsAndReceiptRulesThroughTheHost) {
  // Without the shell's callbacks the defaults answer.
  EXPECT_EQ(TClientUtils::GetOptionValue(services(), "CustomMenu", "是"), "是");
  // Without a callback there is no number to issue, and the answer is empty text rather than an
  // error.
  EXPECT_EQ(TClientUtils::GetReceiptNo(services(), "客户"), "");

  TSystemOptions::GetInstance();
  TCRMFunctions::SetGetOptionValueFunc([](const std::string& name) { return TSystemOptions::GetOptionValue(name, ""); });
  TCRMFunctions::SetGetReceiptNoFunc([](const std::string& type) { return TSystemOptions::GetReceiptNo(type); });
  // 600 characters in two different halves, so a text that is cut short or put together wrongly
  // does not compare equal.
  const std::string longValue = std::string(300, 'x') + std::string(300, 'y');
  server_.exec("update Sys_Options set vKeyValue = '" + longValue + "' where vKeyName = 'WebSite'; "
               "update Sys_Options set vKeyValue = '12' where vKeyName = 'CompanyCustomerNo'");
  // The update went straight to the server, past TSystemOptions, so the options are read again
  // before the checks.
  TSystemOptions::Refresh();

  EXPECT_EQ(TClientUtils::GetOptionValue(services(), "CustomMenu", "是"), "否");
  // The callback asks with an empty default of its own, so the text given by the caller has to be
  // put in by TClientUtils.
  EXPECT_EQ(TClientUtils::GetOptionValue(services(), "Missing", "缺省"), "缺省");
  EXPECT_EQ(TClientUtils::GetOptionValue(services(), "WebSite", ""), longValue);
  EXPECT_EQ(TClientUtils::GetOptionValueEx(services(), "admin", "WebSite", ""), longValue);
  EXPECT_EQ(TClientUtils::GetOptionValueEx(services(), "admin", "Missing", "缺省"), "缺省");
  // The stored text '12' comes back as a number.
  EXPECT_EQ(TClientUtils::GetMyCustomerNo(services()), 12);
  EXPECT_EQ(TClientUtils::GetMyCustomerName(services()), "");

  // Written in the name of sales, yet the reader below, which takes no user, sees it: the result
  // changes from 12 to 0 because abc is not a number.
  TClientUtils::SetOptionValueEx(services(), "sales", "CompanyCustomerNo", "abc");
  TSystemOptions::Refresh();
  EXPECT_EQ(TClientUtils::GetMyCustomerNo(services()), 0);

  TClientUtils::SetReceiptNoSetting(services(), "客户", "KX", "YYMM", "4", "9");
  std::string mark, time, length, current;
  TClientUtils::GetReceiptNoSetting(services(), "客户", mark, time, length, current);
  EXPECT_EQ(mark, "KX");
  EXPECT_EQ(time, "YYMM");
  EXPECT_EQ(length, "4");
  EXPECT_EQ(current, "9");
}

// The database's rule columns are too short for a text longer than the buffers: a host of the
// test's own answers one.
TEST_F(ClientUtilsTest, LongReceiptTextsFromTheHost) {
  // The four texts start non-empty, so a result that was left untouched would show.
  std::string mark = "x", time = "x", length = "x", current = "x";
  TClientUtils::GetReceiptNoSetting(services(), "客户", mark, time, length, current);
  EXPECT_EQ(mark + time + length + current, "");  // no callback: nothing

  // 700 characters, chosen to overflow the first buffer so that the call has to be repeated.
  const std::string longMark(700, 'M');
  int calls = 0;
  // The counts are references, which lets the callback report back through them how each copy
  // went. The callback itself is the same on both rounds; only the buffers it is given differ.
  TCRMFunctions::SetGetReceiptNoSettingProc([&](const char*, char* Mark, char* Time, char* Length,
                                                char* CurrentValue, std::int32_t& Count1, std::int32_t& Count2,
                                                std::int32_t& Count3, std::int32_t& Count4) {
    ++calls;
    CopyToTextBuffer(longMark, Mark, Count1);
    CopyToTextBuffer("YYYYMMDD", Time, Count2);
    CopyToTextBuffer("3", Length, Count3);
    CopyToTextBuffer(std::string(600, '7'), CurrentValue, Count4);
  });
  TClientUtils::GetReceiptNoSetting(services(), "客户", mark, time, length, current);
  // The first call shows that the 700 and 600 character texts do not fit, the second fetches them
  // whole. The two short texts must survive the repeat as well.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(mark, longMark);
  EXPECT_EQ(time, "YYYYMMDD");
  EXPECT_EQ(length, "3");
  EXPECT_EQ(current, std::string(600, '7'));

  // A number longer than its buffer cannot be asked for again without using up another one.
  int issued = 0;
  TCRMFunctions::SetGetReceiptNoFunc([&](const std::string&) {
    ++issued;
    return std::string(600, 'N');
  });
  EXPECT_THROW(TClientUtils::GetReceiptNo(services(), "客户"), std::runtime_error);
  // Exactly one number was drawn: the failure is reported without a second call.
  EXPECT_EQ(issued, 1);
}

TEST_F(ClientUtilsTest, ReceiptNumbersAndTheirUniqueness) {
  TSystemOptions::GetInstance();
  TCRMFunctions::SetGetReceiptNoFunc([](const std::string& type) { return TSystemOptions::GetReceiptNo(type); });
  // The prefix is built from today's date, so the expected text moves with the month: in March
  // 2026 the first number would be KH202603-001.
  const std::string prefix = "KH" + tarvix::text::formatDateTime("yyyymm", tarvix::text::now()) + "-";
  EXPECT_EQ(TClientUtils::GetReceiptNo(services(), "客户"), prefix + "001");
  // Asking is not a mere look: the call above used up 001, so the same request now gives 002.
  EXPECT_EQ(TClientUtils::GetReceiptNo(services(), "客户"), prefix + "002");

  server_.exec("create table T_Receipt (iNo integer primary key, vReceiptNo varchar(20)); "
               "insert into T_Receipt values (5, 'C001'), (6, 'C002')");
  // Row 5 holds C001 itself, so saving it again under the same number is allowed.
  EXPECT_TRUE(TClientUtils::CheckReceiptNo(connection_, 5, "T_Receipt", "C001"));
  // For row 7 the same text is taken, because row 5 has it.
  EXPECT_FALSE(TClientUtils::CheckReceiptNo(connection_, 7, "T_Receipt", "C001"));
  // The table name becomes part of the statement, so anything beyond a plain name is refused. The
  // count below confirms that both rows are still there.
  EXPECT_THROW(TClientUtils::CheckReceiptNo(connection_, 5, "T_Receipt;delete from T_Receipt", "C001"),
               std::invalid_argument);
  EXPECT_EQ(scalar("select count(*) from T_Receipt").asInteger(), 2);
}

TEST_F(ClientUtilsTest, TheProvidersTextsComeBackWhole) {
  EXPECT_EQ(TClientUtils::GetAuthorityString(connection_).find("admin") != std::string::npos, true);
  // Roles enough to make the filter longer than its buffer.
  std::string roles;
  // 2500 two-character codes, B0 to B9 over and over, make 5000 characters.
  for (int i = 0; i < 2500; ++i) {
    roles += 'B';
    roles += static_cast<char>('0' + i % 10);
  }
  global_.Group = roles;
  char direct[65536];
  // Goes in as the size of the buffer and comes back as the length of the text.
  std::int32_t len = sizeof direct;
  connection_->GetDataRightFilter(direct, len);
  // Guards the test's own premise: with a filter of 4096 or less, the comparison below would not
  // show that long texts are handled.
  ASSERT_GT(len, 4096);
  EXPECT_EQ(TClientUtils::GetAuthorityString(connection_), std::string(direct));
  // The list of groups is 5000 characters long and must come back whole as well.
  EXPECT_EQ(TClientUtils::GetCurrrentGroups(connection_), roles);
}

TEST_F(ClientUtilsTest, ActionRightsMergeRoleAndUserRows) {
  // The doubled quotes store the name 客户'管理.客户, so the lookup also has to cope with a quote. Of
  // the rows for it, only those of group A0 and user admin apply to the logged-in user; B1, sales
  // and the other function must not show.
  server_.exec(
      "insert into Sys_ActionRight (vFunctionName, vGroupID, vUserName, vActions) values "
      "('客户''管理.客户', 'A0', NULL, '[新增][修改]'), "
      "('客户''管理.客户', NULL, 'admin', '[修改][删除]'), "
      "('客户''管理.客户', 'B1', NULL, '[打印]'), "
      "('客户''管理.客户', NULL, 'sales', '[导出]'), "
      "('其他', 'A0', NULL, '[审核]')");
  // The role gives [新增][修改], the user row [修改][删除]; the action found in both is listed once.
  EXPECT_EQ(TClientUtils::GetActionRight(connection_, "客户'管理.客户"), "[新增][修改][删除]");
  EXPECT_EQ(TClientUtils::GetActionRight(connection_, "没有权限"), "");
  // The quotes must be matched as part of the name. Taken as SQL, the condition would hold for the
  // rows and rights would appear. Group Z9 has no row, so it cannot supply any either.
  global_.UserName = "x' or '1'='1";
  global_.Group = "Z9";
  EXPECT_EQ(TClientUtils::GetActionRight(connection_, "客户'管理.客户"), "");
}

TEST_F(ClientUtilsTest, DepartManagersUpTheLevels) {
  // Codes carry two characters per level, so the parent of 040101 is 0401 and its parent is 04.
  // The row 070 breaks this pattern on purpose, and 0601 and 0701 have no parent row.
  server_.exec("insert into Dic_Department (vCode, vDepartment, vManager, vSuperior) values "
               "('04', '四部', 'boss4', 'chair'), ('0401', '四部一组', 'mgr41', 'boss4'), "
               "('040101', '四部一组一班', 'lead', 'mgr41'), ('05', '五部', '', 'sup5'), "
               "('0601', '无上级', 'm61', ''), ('070', '奇数', 'odd', ''), ('0701', '七部一组', '', '')");
  // Each case gives the user, the starting department, the expected manager and the code at which
  // the search stopped. For lead in 040101, the manager found is lead, so two characters are
  // dropped and 0401 gives mgr41. For x in 05 the manager is empty and the superior sup5 is not
  // used, since x is not that manager.
  const struct {
    const char* user;
    const char* dept;
    const char* manager;
    const char* level;
  } cases[] = {
      {"x", "040101", "lead", "040101"},
      {"lead", "040101", "mgr41", "0401"},  // one's own department: the parent's manager
      {"mgr41", "0401", "boss4", "04"},
      {"boss4", "04", "chair", "04"},  // the top level's own manager: its superior
      {"x", "04", "boss4", "04"},
      {"x", "05", "", "05"},
      {"manager", "0201", "admin", "02"},
      {"m61", "0601", "", "06"},   // a missing parent ends the walk
      {"odd", "070", "", "0"},     // so does an odd code
      {"x", "0701", "", "07"},     // no manager and no top-level row
      {"x", "99", "", "99"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, because the call writes the level it reached back into it.
    std::string dept = c.dept;
    EXPECT_EQ(TClientUtils::GetDepartManager(c.user, dept), c.manager) << c.user << " / " << c.dept;
    EXPECT_EQ(dept, c.level) << c.user << " / " << c.dept;
  }
}

// Adds departments, two leave requests and several flows, each flow made for one way a route can
// run or end.
class SignRoutes : public ClientUtilsTest {
 protected:
  SignRoutes() {
    // A script is a list of condition:next pairs joined by &. The first pair of S1 contains a
    // colon inside quotes, 'a:b', which must not be taken for the separator. S2 has an empty
    // condition, and S3 names its next step with no colon at all.
    server_.exec(
        "insert into Dic_Department (vCode, vDepartment, vManager, vSuperior) values "
        "('04', '四部', 'boss4', 'chair'), ('0401', '四部一组', 'mgr41', 'boss4'), "
        "('040101', '四部一组一班', 'lead', 'mgr41'); "
        "create table T_Leave (iNo integer primary key, nDays integer, vNote varchar(20)); "
        "insert into T_Leave values (1, 5, 'a:b'), (2, 1, 'x'); "
        "insert into WF_FlowSetup (vReceiptType, vWFCode, vName, bStart, bEnd, bDepartManager, bRedo, "
        "vAllowedUsers, vScript) values "
        "('请假', 'S1', '部门审批', 1, 0, 1, 0, '', 'nDays>3 and vNote=''a:b'':S2&nDays>100:S9&:S3'), "
        "('请假', 'S2', '总经理审批', 0, 0, 0, 0, ',admin,', ':S9'), "
        "('请假', 'S3', '人事审批', 0, 0, 0, 0, ',hr,', 'S9'), "
        "('请假', 'S9', '结束', 0, 1, 0, 0, ',nobody,', ''), "
        "('报销', 'A', '审批', 1, 0, 1, 0, '', ':B'), "
        "('报销', 'B', '复核', 0, 0, 1, 0, '', ':E'), "
        "('报销', 'E', '结束', 0, 1, 0, 0, '', ''), "
        "('循环', 'C1', '第一步', 1, 0, 0, 0, 'u1', ':C2'), "
        "('循环', 'C2', '第二步', 0, 0, 0, 0, 'u2', ':C1'), "
        "('断开', 'D1', '唯一步', 1, 0, 0, 0, 'u1', ':NOSUCH'), "
        "('无起点', 'N1', '步骤', 0, 0, 0, 0, 'u1', '')");
  }
  // Runs one route and returns its lines as step=signers. The answered pointer is optional, for
  // tests that also want to know whether a flow was found.
  std::vector<std::string> route(const std::string& user, const std::string& type, const std::string& table,
                                 int no, std::string dept, bool* answered = nullptr) {
    // Starts with a leftover entry, so the comparisons also prove that the list is emptied, even
    // when no flow is found.
    TStringList list{"old"};
    const bool ok = TClientUtils::GetSignUsers(user, type, table, no, dept, list);
    if (answered) *answered = ok;
    return list.strings();
  }
};

TEST_F(SignRoutes, ManagersThenTheFirstTrueCondition) {
  // Request 1 has 5 days and the note a:b, so 5>3 holds and S2 follows. The applicant lead manages
  // 040101, so the signers begin one level up with mgr41. S9 is an end step and gets no line,
  // although it has allowed users.
  EXPECT_EQ(route("lead", "请假", "T_Leave", 1, "040101"),
            (std::vector<std::string>{"部门审批=mgr41", "部门审批=boss4", "总经理审批=,admin,"}));
  // Every condition false: the last pair's step, whatever its condition.
  EXPECT_EQ(route("x", "请假", "T_Leave", 2, "040101"),
            (std::vector<std::string>{"部门审批=lead", "部门审批=mgr41", "部门审批=boss4", "人事审批=,hr,"}));
}

TEST_F(SignRoutes, AManagerAlreadyOnTheRouteSignsAgainOnlyWithRedo) {
  // Step B asks for department managers as well, but manager has signed in step A, so B adds no
  // line.
  EXPECT_EQ(route("sales", "报销", "T_Leave", 1, "0201"), (std::vector<std::string>{"审批=manager", "审批=admin"}));
  server_.exec("update WF_FlowSetup set bRedo = 1 where vWFCode = 'B'");
  // With bRedo set, manager appears again under step B, while admin is still listed just once.
  EXPECT_EQ(route("sales", "报销", "T_Leave", 1, "0201"),
            (std::vector<std::string>{"审批=manager", "审批=admin", "复核=manager"}));
}

TEST_F(SignRoutes, WalksEndAtCyclesAndUnknownSteps) {
  bool answered = false;
  // C2 leads back to C1, which was visited already, so the walk stops there instead of running
  // forever. What was collected is kept and counts as an answer.
  EXPECT_EQ(route("x", "循环", "T_Leave", 1, "", &answered), (std::vector<std::string>{"第一步=u1", "第二步=u2"}));
  EXPECT_TRUE(answered);
  // The next step NOSUCH has no row. The route ends after D1 and is still a success.
  EXPECT_EQ(route("x", "断开", "T_Leave", 1, "", &answered), std::vector<std::string>{"唯一步=u1"});
  EXPECT_TRUE(answered);
  // The type exists but no step is marked as the start, so there is nowhere to begin. The flag was
  // true before this call, so the false below must have been written by it.
  EXPECT_EQ(route("x", "无起点", "T_Leave", 1, "", &answered), std::vector<std::string>{});
  EXPECT_FALSE(answered);
  EXPECT_EQ(route("x", "没有的类型", "T_Leave", 1, "", &answered), std::vector<std::string>{});
  EXPECT_FALSE(answered);
}

TEST_F(ClientUtilsTest, MessagesAreStoredForTheReceiver) {
  // The quote in O'Neil must be stored as part of the text and not end the SQL string.
  TClientUtils::SendMsg("admin", "sales", "审批提醒", "请审批O'Neil的报销", "app://Expense?ID=3",
                        tarvix::text::encodeDateTime({2026, 3, 5, 8, 30, 0, 0}));
  const auto r = rows("select iPosition, vSender, vReceiver, vMessage, vApp, iColor, bImmediate, dTime, vOwner, "
                      "bComplete from Msg_Message");
  ASSERT_EQ(r.rows.size(), 1u);
  const auto& m = r.rows[0];
  EXPECT_EQ(m[0].asInteger(), 4);
  EXPECT_EQ(m[1].asText(), "admin");
  EXPECT_EQ(m[2].asText(), "sales");
  // Title and text are stored in one column, joined by a full-width colon.
  EXPECT_EQ(m[3].asText(), "审批提醒：请审批O'Neil的报销");
  EXPECT_EQ(m[4].asText(), "app://Expense?ID=3");
  EXPECT_EQ(m[5].asInteger(), 25);
  EXPECT_EQ(m[6].asInteger(), 0);
  // The first 19 characters are the date and time down to the second; anything after that is not
  // compared.
  EXPECT_EQ(m[7].asText().substr(0, 19), "2026-03-05 08:30:00");
  // The sender is also recorded as the owner, not the receiver.
  EXPECT_EQ(m[8].asText(), "admin");
  EXPECT_EQ(m[9].asInteger(), 0);
}

TEST_F(ClientUtilsTest, ListsFromSql) {
  TStringList items{"old"};
  // With true as the last argument, the single value is split at the semicolons; with false, as
  // further down, each row is one item. The old entry is replaced.
  TClientUtils::SetItemsBySQL("客户", "行业", "select '软件;贸易;制造' as v", items, true);
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"软件", "贸易", "制造"}));
  TClientUtils::SetItemsBySQL("客户", "来源", "select vPhoneKind from Dic_PhoneKind union all select '  ' order by 1",
                              items, false);
  // The query gives three kinds and one blank row; the blank one is left out.
  EXPECT_EQ(items.count(), 3u);
  // Cached per key: the same key answers the first rows whatever the text.
  TClientUtils::SetItemsBySQL("客户", "行业", "select 'x' as v", items, true);
  EXPECT_EQ(items.count(), 3u);
  // A query of nothing but blanks leaves the list as it was instead of emptying it.
  TClientUtils::SetItemsBySQL("客户", "空", "   ", items, true);
  EXPECT_EQ(items.count(), 3u);

  // A bare table name is accepted here, and so is a full select, as the next call shows. The Ex
  // form takes a select and refuses a table name.
  TClientUtils::SetComboboxItemsBySQL(connection_, "Dic_PhoneKind", items);
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"座机", "手机", "传真"}));
  TClientUtils::SetComboboxItemsBySQL(connection_, "select vGroupID from Sys_Group order by vGroupID", items);
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"A0", "B0", "B1"}));
  TClientUtils::SetComboboxItemsBySQLEx(connection_, "select vPositionRole from Dic_PositionRole order by iNo", items);
  EXPECT_EQ(items.strings(), (std::vector<std::string>{"决策人", "采购", "技术", "财务"}));
  EXPECT_THROW(TClientUtils::SetComboboxItemsBySQLEx(connection_, "Dic_PositionRole", items), std::invalid_argument);

  EXPECT_EQ(TClientUtils::GetUserName("sales"), "张销售");
  // The lookup minds upper and lower case, and a code that is not found is returned as it came.
  EXPECT_EQ(TClientUtils::GetUserName("SALES"), "SALES");
  EXPECT_EQ(TClientUtils::GetCurrentUserCode(connection_), "admin");
  EXPECT_EQ(TClientUtils::GetCurrentUserName(connection_), "系统管理员");
  EXPECT_EQ(TClientUtils::GetCurrentUserGroup(connection_), "A0");
  EXPECT_EQ(TClientUtils::GetCurrentUserNo(connection_), 1);

  // Read again, the cached list sees new rows; the dataset stays the one holders have.
  TClientDataSet* cached = global_.GetDictDataset("Dic.客户.来源", "");
  server_.exec("insert into Dic_PhoneKind (vPhoneKind) values ('卫星电话')");
  // The rows are renewed inside the same dataset. A new object in its place would leave earlier
  // holders with an outdated pointer.
  EXPECT_EQ(global_.RefreshDictDataset("Dic.客户.来源", "select vPhoneKind from Dic_PhoneKind"), cached);
  // The text x is no query, so the four items can only come from the renewed cache.
  TClientUtils::SetItemsBySQL("客户", "来源", "x", items, false);
  EXPECT_EQ(items.count(), 4u);
}

// The result gives, for each row, the index of its parent row, or -1 at the top.
TEST(TreeParents, RowsHangBelowTheNearestContainingCode) {
  using Rows = std::vector<TClientUtils::TTreeRow>;
  EXPECT_EQ(TClientUtils::TreeParents(Rows{{"01", "a"}, {"0101", "b"}, {"010102", "c"}, {"02", "d"}}),
            (std::vector<int>{-1, 0, 1, -1}));
  // After 010201 the row 0103 must climb back two levels: neither 010201 nor 0102 begins its code,
  // 01 does, so its parent is index 0.
  EXPECT_EQ(TClientUtils::TreeParents(Rows{{"01", ""}, {"0101", ""}, {"0102", ""}, {"010201", ""}, {"0103", ""}}),
            (std::vector<int>{-1, 0, 0, 2, 0}));
  EXPECT_EQ(TClientUtils::TreeParents(Rows{}), std::vector<int>{});
}

TEST_F(ClientUtilsTest, TreesFromRowsAndCheckBoxes) {
  server_.exec("create table T_Tree (vCode varchar(10), vName varchar(20)); "
               "insert into T_Tree values ('01', '华北'), ('010', '其他'), ('0101', '北京'), ('010102', '海淀'), "
               "('0102', '天津'), ('02', '华南')");
  QTreeWidget tree;
  // 010 is kept out here because 0101 and 0102 begin with it too and could then hang below it
  // instead of directly below 01.
  auto rows = connection_->OpenQuery("select vCode, vName from T_Tree where vCode <> '010' order by vCode");
  TClientUtils::LoadTreeView(connection_, &tree, rows.get());
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  QTreeWidgetItem* north = tree.topLevelItem(0);
  EXPECT_EQ(north->text(0), "01|华北");
  ASSERT_EQ(north->childCount(), 2);
  EXPECT_EQ(north->child(0)->text(0), "0101|北京");
  EXPECT_EQ(north->child(0)->child(0)->text(0), "010102|海淀");
  EXPECT_EQ(north->child(1)->text(0), "0102|天津");
  EXPECT_EQ(tree.topLevelItem(1)->text(0), "02|华南");
  // Items of the plain tree carry no check state, so no box is drawn for them.
  EXPECT_FALSE(north->data(0, Qt::CheckStateRole).isValid());

  // Loads into the widget that already holds five items. The count of six below shows that the old
  // ones were removed first.
  TClientUtils::LoadCheckTree(connection_, &tree, "select vCode, vName from T_Tree order by vCode");
  int items = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++items) EXPECT_EQ((*it)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(items, 6);
  EXPECT_EQ(TClientUtils::GetCheckTreeItems(&tree), "");
  // Ticks apply to the exact codes: with 01 ticked, its child 0101 is not reported.
  TClientUtils::SetCheckTree(&tree, "01;0102");
  EXPECT_EQ(TClientUtils::GetCheckTreeItems(&tree), "01;0102");
  // Others keep their state.
  TClientUtils::SetCheckTree(&tree, "02");
  // Setting only adds ticks, so 01 and 0102 stay on. A caller who wants an exact selection has to
  // start from a freshly loaded tree.
  EXPECT_EQ(TClientUtils::GetCheckTreeItems(&tree), "01;0102;02");
}

TEST(ClientGrids, ClearingADocumentGridEmptiesItsDataCellsAndLeavesOneRow) {
  TestApp();
  TKVBStringGrid grid;
  while (grid.GridCols().Count() < 3) grid.GridCols().Add();
  // Columns 1 and 2 get names; column 0 stays as the fixed column. Each cell is filled with its
  // own column and row, so a cell that moved would be noticed.
  grid.GridCols()[1]->SetColName("vName");
  grid.GridCols()[2]->SetColName("nQty");
  grid.SetRowCount(4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) grid.SetCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
  QStringList cleared;
  // Fires for text entered as an edit. Clearing must not set it off, or the form would take the
  // emptied cells for changes by the user.
  grid.OnSetEditText = [&](QObject*, int, int, const QString&) { cleared << "edit"; };

  TClientUtils::ClearKVBStringGrid(&grid);
  // The title row and one empty data row remain.
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cells(1, 0), "1,0") << "the title row stays";
  EXPECT_EQ(grid.Cells(0, 1), "0,1") << "the fixed column stays";
  // Growing the grid again brings the cut rows back into view, to check that they were emptied and
  // not just hidden.
  grid.SetRowCount(4);
  for (int r = 1; r < 4; ++r)
    for (int c = 1; c < 3; ++c) EXPECT_EQ(grid.Cells(c, r), "") << c << "," << r;
  EXPECT_TRUE(cleared.isEmpty()) << "cells are written as data, not as typed text";
}

TEST_F(ClientUtilsTest, UserPropertiesFillTheirMacros) {
  global_.AddProperty("Area", "华北");
  global_.AddProperty("Level", "3");
  // Names match in any case, so PROPERTIES.level finds Level. Values go in as they are, without
  // added quotes: the text supplies them around 华北 and leaves them off for 3. An unknown property
  // keeps its macro, so a missing value stays visible.
  EXPECT_EQ(TClientUtils::UpdateUserProperties("vArea='[%Properties.Area%]' and iLevel>[%PROPERTIES.level%] "
                                               "and x='[%Properties.None%]'"),
            "vArea='华北' and iLevel>3 and x='[%Properties.None%]'");
}

TEST(ClientTexts, UrlEncodingCodesAndLinkParameters) {
  // The flag decides how a space is written: %20 without it, a plus sign with it. The slash
  // becomes %2F either way.
  EXPECT_EQ(TClientUtils::URLEncode("a b/c", false), "a%20b%2Fc");
  EXPECT_EQ(TClientUtils::URLEncode("a b/c", true), "a+b%2Fc");
  // The Chinese character is encoded from its two GBK bytes, D6 D0, not from its three UTF-8
  // bytes. The tilde is encoded, while hyphen, dot and underscore stay.
  EXPECT_EQ(TClientUtils::URLEncode("中A-._~", false), "%D6%D0A-._%7E");

  // The codes are cut into pairs, and each pair is searched for at any position in the text. A0B1
  // gives A0 and B1, so 0B, which lies across the two, does not count. In A0B the single B left
  // over is ignored, and no codes at all match nothing.
  const struct {
    const char* codes;
    const char* text;
    bool expected;
  } cases[] = {
      {"A0B1", "C2B1", true}, {"", "C2B1", false}, {"A0", "XA0Y", true},
      {"A0B1", "0B", false},  {"A0B", "B", false},  {"A0", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TClientUtils::IntersectStr(c.codes, c.text), c.expected) << c.codes;

  const auto params = TClientUtils::GetAppLinkListValue("Action=EDIT&ID=12&KeyField=iNo");
  EXPECT_EQ(params->value("ID"), "12");
  EXPECT_EQ(params->count(), 3u);
  // Seconds given as 9 are written as 09, so the text keeps a fixed width.
  EXPECT_EQ(TClientUtils::DateTimeToSQLStr(tarvix::text::encodeDateTime({2026, 12, 31, 23, 5, 9, 0})),
            "2026-12-31 23:05:09");
}

TEST(ClientTexts, MsgBoxFlags) {
  std::vector<TMessageDialogRequest> seen;
  // Replaces the dialog with a fixed answer, so no window opens. mrRetry comes back even where no
  // Retry button is offered, which shows that MsgBox returns the hook's answer unchanged.
  const TMessageDialogHook previous = SetMessageDialogHook([&](const TMessageDialogRequest& r) {
    seen.push_back(r);
    return mrRetry;
  });
  // The low hex digit picks the buttons and the next one the dialog type, read separately: 0x44 is
  // Yes and No with a confirmation. 0x06 names no known set of buttons and gives none, and 0x50
  // falls back to the custom type.
  const struct {
    std::int32_t flags;
    TMsgDlgButtons buttons;
    TMsgDlgType type;
  } cases[] = {
      {0x00, mbOK, TMsgDlgType::mtCustom},
      {0x01 | 0x10, mbOK | mbCancel, TMsgDlgType::mtInformation},
      {0x02 | 0x20, mbAbort | mbRetry | mbIgnore, TMsgDlgType::mtInformation},
      {0x03 | 0x30, mbYes | mbNo | mbCancel, TMsgDlgType::mtInformation},
      {0x04 | 0x40, mbYes | mbNo, TMsgDlgType::mtConfirmation},
      {0x05 | 0x80, mbRetry | mbCancel, TMsgDlgType::mtCustom},
      {0x06 | 0x50, 0, TMsgDlgType::mtCustom},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that index 0 is the request of this case.
    seen.clear();
    EXPECT_EQ(TClientUtils::MsgBox("正文", "标题", c.flags), mrRetry);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Msg, "正文");
    EXPECT_EQ(seen[0].Buttons, c.buttons) << c.flags;
    EXPECT_EQ(seen[0].DlgType, c.type) << c.flags;
  }
  // This test has no fixture to restore the hook, and the lambda refers to the local list, so it
  // must be taken out before the test ends.
  SetMessageDialogHook(previous);
}

}  // namespace
