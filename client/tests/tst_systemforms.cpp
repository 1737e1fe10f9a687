// The shell's administration windows over the real server: the options window with a plug-in's
// option page, menu management behind its lock, and the password change.

#include "client/changepasswordform.h"
#include "client/loginmanageform.h"
#include "client/mainform.h"
#include "client/menumanageform.h"
#include "client/sysoptionform.h"
#include "client/systemforms.h"
#include "client/tests/clientroot.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/mainmenumanage.h"
#include "zaru/core/objectinterfaces.h"
#include "zaru/core/systemoptions.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cstring>

// An option page that refuses its values while Refuse is set.
class TestOptionFrame : public QWidget, public IOptionFrame {
  Q_OBJECT
 public:
  Q_INVOKABLE TestOptionFrame() = default;
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IOptionFrame>(this, iid, obj);
  }
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  void LoadOptions(const char* Profile) override { Calls().push_back(std::string("Load ") + Profile); }
  bool CheckOptions(char* Msg, std::int32_t& Len) override {
    if (!Refuse()) return true;
    CopyToTextBuffer("请先填写测试项", Msg, Len);
    return false;
  }
  void SaveOptions(const char* Profile) override { Calls().push_back(std::string("Save ") + Profile); }
  static bool& Refuse() {
    static bool refuse = false;
    return refuse;
  }
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
};

namespace {

class SystemFormsTest : public ClientRootTest {
 protected:
  SystemFormsTest() {
    writeSetup();
    sParDir = root().string() + "/";
    TCRMFunctions& registry = *TCRMFunctions::GetInstance();
    RegisterSystemForms(registry);
    registry.RegisterOptionFrame("选项编辑.测试页", &TestOptionFrame::staticMetaObject, nullptr);
    TestOptionFrame::Refuse() = false;
    TestOptionFrame::Calls().clear();
    connection_ = tarvix::test::connectThroughBrellin(*TGlobal::GetInstance(), server_.port(), bin().string());
    EXPECT_TRUE(tarvix::test::loginThroughBrellin(*TGlobal::GetInstance(), connection_, "admin", "admin"));
    TGlobal::GetInstance()->Password = "admin";
    TSystemOptions::Refresh();
  }
  ~SystemFormsTest() override {
    form_.reset();
    for (const char* name : {"系统管理.系统选项", "修改密码", "选项编辑.测试页", "测试.甲", "测试.乙", "其他.丙"})
      TCRMFunctions::GetInstance()->UnRegisterFunction(name);
    TDataEnvironment::ReleaseInstance();
    TSystemOptions::ReleaseInstance();
  }

  std::string option(const std::string& name) {
    const auto result = rows("select vKeyValue from Sys_Options where vKeyName = '" + name + "'");
    return result.rows.empty() ? "(missing)" : result.rows[0][0].asText();
  }

  std::unique_ptr<TfmMainForm> form_;
};

}  // namespace

TEST_F(SystemFormsTest, OptionsAreSavedOnlyAfterEditingQuotedAndAfterEveryPageAgrees) {
  server_.exec("delete from Sys_Options where vKeyName = 'City'");
  server_.exec("update Sys_Options set vKeyValue = 'abc' where vKeyName = 'SMSCharControl'");
  // The user may use the option page (the main window's menu manager would say so).
  TCRMFunctions::SetCheckRightsFunc([](const std::string&) { return true; });
  struct Cleared {
    ~Cleared() { TCRMFunctions::SetCheckRightsFunc({}); }
  } cleared;
  {
    TSys_OptionFm form;
    // A value that is no number leaves the box at 500; the missing row reads as empty.
    EXPECT_EQ(static_cast<QSpinBox*>(form.OptionControl("SMSCharControl"))->value(), 500);
    EXPECT_EQ(static_cast<QComboBox*>(form.OptionControl("ShowAlartMsg"))->currentText(), "是");
    ASSERT_EQ(form.PageControl->count(), 2);
    EXPECT_EQ(form.PageControl->tabText(1), "测试页");
    EXPECT_FALSE(form.PageControl->widget(0)->isEnabled());
    EXPECT_EQ(TestOptionFrame::Calls(), std::vector<std::string>{"Load 默认"});
    static_cast<QLineEdit*>(form.OptionControl("City"))->setText("O'Neil");
    form.BitBtnOK->click();  // not in edit mode: nothing is saved
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(option("City"), "(missing)");
  }
  TSys_OptionFm form;
  bool handled = true;
  form.ApplinkInit(nullptr, "PageControl= 测试页 &x=1", handled);
  EXPECT_EQ(form.PageControl->currentIndex(), 1);
  form.BitBtnEdit->click();
  EXPECT_FALSE(form.BitBtnEdit->isEnabled());
  EXPECT_TRUE(form.PageControl->widget(0)->isEnabled());
  static_cast<QLineEdit*>(form.OptionControl("City"))->setText("O'Neil");
  static_cast<QLineEdit*>(form.OptionControl("CompanyName"))->setText("x', vKeyName='CustomMenu");

  TestOptionFrame::Refuse() = true;
  form.BitBtnOK->click();
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "请先填写测试项"}}));
  EXPECT_EQ(option("City"), "(missing)");
  EXPECT_NE(form.result(), QDialog::Accepted);

  TestOptionFrame::Refuse() = false;
  form.BitBtnOK->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(option("City"), "O'Neil");  // the missing row was inserted
  EXPECT_EQ(option("CompanyName"), "x', vKeyName='CustomMenu");
  EXPECT_EQ(option("CustomMenu"), "否");
  EXPECT_EQ(option("SMSCharControl"), "abc");  // shown as 500 but not changed: kept
  EXPECT_EQ(TestOptionFrame::Calls(), (std::vector<std::string>{"Load 默认", "Load 默认", "Save 默认"}));
  EXPECT_EQ(TSystemOptions::GetOptionValue("City", ""), "O'Neil");
}

// A stored value is left alone unless the user changed it; an option without a row gets the
// value the window showed for it, so what the window said is what the system then reads.
TEST_F(SystemFormsTest, OptionsTheWindowCannotShowAsTheyAreStayAsStoredUnlessChanged) {
  server_.exec("update Sys_Options set vKeyValue = '' where vKeyName = 'TransRecord'");
  server_.exec("update Sys_Options set vKeyValue = 'yes' where vKeyName = 'SMSControl'");
  server_.exec("delete from Sys_Options where vKeyName in ('ShowAlartMsg', 'SMSCharControl')");
  const auto yesNo = [](TSys_OptionFm& form, const char* name) {
    return static_cast<QComboBox*>(form.OptionControl(name))->currentText().toStdString();
  };
  {
    TSys_OptionFm form;
    EXPECT_EQ(yesNo(form, "TransRecord"), "");
    EXPECT_EQ(yesNo(form, "SMSControl"), "yes");
    EXPECT_EQ(yesNo(form, "ShowAlartMsg"), "是");  // the value of a missing row
    form.BitBtnEdit->click();
    static_cast<QLineEdit*>(form.OptionControl("CompanyName"))->setText("华天");
    form.BitBtnOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
  }
  EXPECT_EQ(option("CompanyName"), "华天");
  EXPECT_EQ(option("TransRecord"), "");
  EXPECT_EQ(option("SMSControl"), "yes");
  EXPECT_EQ(option("ShowAlartMsg"), "是");
  EXPECT_EQ(option("SMSCharControl"), "500");
  EXPECT_EQ(TSystemOptions::GetOptionValue("ShowAlartMsg", ""), "是");

  // What the user chooses is stored.
  TSys_OptionFm form;
  form.BitBtnEdit->click();
  static_cast<QComboBox*>(form.OptionControl("TransRecord"))->setCurrentText("否");
  static_cast<QComboBox*>(form.OptionControl("ShowAlartMsg"))->setCurrentText("否");
  form.BitBtnOK->click();
  EXPECT_EQ(option("TransRecord"), "否");
  EXPECT_EQ(option("ShowAlartMsg"), "否");
  EXPECT_EQ(option("SMSControl"), "yes");
}

TEST_F(SystemFormsTest, MenuManagementOpensOnlyBehindTheExactPassword) {
  TCRMFunctions& registry = *TCRMFunctions::GetInstance();
  for (const char* name : {"测试.甲", "测试.乙", "其他.丙"}) registry.RegisterQuery(name, "select 1", "");
  server_.exec("insert into Sys_Functions (vFunctionName, vOrder, vAllowedGroups, bVisible) values "
               "('测试.甲', '20.1', 'A0', 1), ('测试.乙', '20.2', 'A0', 1), ('其他.丙', '30.1', 'A0', 0)");
  form_ = std::make_unique<TfmMainForm>();
  ASSERT_NE(MainMenuManage(), nullptr);

  for (const char* typed : {"VKORM", "vkorm"}) {
    modals_.clear();
    onModal_ = [typed](TForm* form) {
      if (auto* lock = qobject_cast<TfmSys_LoginManage*>(form)) {
        lock->EditPwd->setText(typed);
        lock->SpeedButtonOK->click();
      }
    };
    TSys_OptionFm options;
    options.ActionMenuManageExecute();
    EXPECT_EQ(modals_.back(), std::string(typed) == "vkorm" ? "FmSys_MenuManage" : "fmSys_LoginManage") << typed;
  }
  EXPECT_TRUE(messages_.empty());

  TFmSys_MenuManage window(*MainMenuManage());
  QTreeWidget& tree = *window.TreeView;
  QTreeWidgetItem* test = tree.findItems("测试", Qt::MatchExactly)[0];
  QTreeWidgetItem* other = tree.findItems("其他", Qt::MatchExactly)[0];
  EXPECT_EQ(test->checkState(0), Qt::Checked);
  EXPECT_EQ(other->checkState(0), Qt::Unchecked);  // its only entry is hidden
  EXPECT_FALSE(window.TreeView->MoveNode(test->child(0), test));  // onto its own group
  EXPECT_FALSE(window.TreeView->MoveNode(test, other->child(0)));  // a group onto an item
  ASSERT_TRUE(window.TreeView->MoveNode(test->child(1), other));  // 乙 to the end of 其他
  EXPECT_EQ(tree.currentItem()->text(0), "乙");
  EXPECT_EQ(other->checkState(0), Qt::PartiallyChecked);

  window.ButtonSaveDataBase->click();
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "成功保存到数据库！"}}));
  const auto saved = rows("select vFunctionName, vOrder, vAlias, bVisible from Sys_Functions where vFunctionName "
                          "in ('测试.甲', '测试.乙', '其他.丙') order by vOrder");
  ASSERT_EQ(saved.rows.size(), 3u);
  const auto row = [&](std::size_t i) {
    return saved.rows[i][0].asText() + " " + saved.rows[i][1].asText() + " " + saved.rows[i][2].asText() + " " +
           std::to_string(saved.rows[i][3].asInteger());
  };
  // An entry was moved: groups are numbered in tree order among the groups with entries
  // ("系统管理" may come first). The aliases of 甲 and 丙 still show their names, so their empty
  // aliases are not written.
  const std::string testGroup = std::to_string(101 + tree.indexOfTopLevelItem(test));
  const std::string otherGroup = std::to_string(101 + tree.indexOfTopLevelItem(other));
  EXPECT_EQ(row(0), "测试.甲 " + testGroup + ".101  1");
  EXPECT_EQ(row(1), "其他.丙 " + otherGroup + ".101  0");
  EXPECT_EQ(row(2), "测试.乙 " + otherGroup + ".102 其他.乙 1");
}

// Renaming one entry writes that entry's caption and nothing else: the orders stay as stored (the
// tree numbers its entries afresh only when they were moved), empty texts stay empty, and the rows
// of functions the administrator has no right to keep their visibility.
TEST_F(SystemFormsTest, MenuManagementWritesOnlyWhatWasChanged) {
  TCRMFunctions& registry = *TCRMFunctions::GetInstance();
  for (const char* name : {"测试.甲", "测试.乙", "其他.丙"}) registry.RegisterQuery(name, "select 1", "");
  server_.exec("insert into Sys_Functions (vFunctionName, vAlias, vOrder, vAllowedGroups, vReceiptLink, bVisible) "
               "values ('测试.甲', '', '20.1', 'A0', '', 1), ('测试.乙', '测试.乙', '20.2', 'A0', '', 1), "
               "('其他.丙', '其他.丙', '30.1', 'B1', '', 1)");
  form_ = std::make_unique<TfmMainForm>();
  ASSERT_NE(MainMenuManage(), nullptr);
  // Every cell of the table, NULL told from ''.
  const auto table = [&] {
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : rows("select * from Sys_Functions order by iNo").rows) {
      cells.emplace_back();
      for (const auto& cell : row) cells.back().push_back(cell.isNull() ? "<null>" : "'" + cell.asText() + "'");
    }
    return cells;
  };
  auto expected = table();

  TFmSys_MenuManage window(*MainMenuManage());
  QTreeWidgetItem* test = window.TreeView->findItems("测试", Qt::MatchExactly)[0];
  ASSERT_EQ(test->child(1)->text(0), "乙");
  test->child(1)->setText(0, "乙二");
  window.ButtonSaveDataBase->click();
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "成功保存到数据库！"}}));

  const auto columns = rows("select * from Sys_Functions where 1 = 0").columns;
  const auto alias = std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.name == "vAlias"; });
  ASSERT_NE(alias, columns.end());
  for (auto& row : expected)
    if (row[1] == "'测试.乙'") row[static_cast<std::size_t>(alias - columns.begin())] = "'测试.乙二'";
  auto saved = table();
  saved.resize(std::min(saved.size(), expected.size()));  // rows added for registered functions without one
  EXPECT_EQ(saved, expected);
}

TEST_F(SystemFormsTest, PasswordChangesCheckAgainstTheLastPassword) {
  const auto change = [&](const char* oldPassword, const char* newPassword, const char* confirm) {
    messages_.clear();
    auto form = std::make_unique<TSys_ChangePasswordFm>();
    form->EditOld->setText(oldPassword);
    form->EditNew->setText(newPassword);
    form->EditConfirm->setText(confirm);
    form->SpeedButtonOK->click();
    return form;
  };
  const auto stored = [&] { return rows("select vPassword from Sys_SystemUser where vUserName = 'admin'").rows[0][0].asText(); };

  auto mismatch = change("admin", "new1", "new2");
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "新密码和确认密码不同,请重新输入"}}));
  EXPECT_TRUE(mismatch->EditNew->text().isEmpty());
  EXPECT_TRUE(mismatch->EditConfirm->text().isEmpty());
  EXPECT_EQ(mismatch->EditOld->text(), "admin");

  change("wrong", "new1", "new1");
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "旧密码不正确!"}}));

  auto first = change("admin", "it's", "it's");
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "新密码已确认"}}));
  EXPECT_EQ(first->result(), QDialog::Accepted);
  EXPECT_EQ(stored(), "it's");
  EXPECT_EQ(TGlobal::GetInstance()->GetUserProperties("Password"), "it's");
  EXPECT_EQ(TGlobal::GetInstance()->GetVariables("UserPassword").toStdString(), "it's");

  // The second change checks against the first new password.
  change("admin", "third", "third");
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "旧密码不正确!"}}));
  change("it's", "third", "third");
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "新密码已确认"}}));
  EXPECT_EQ(stored(), "third");
}

#include "tst_systemforms.moc"
