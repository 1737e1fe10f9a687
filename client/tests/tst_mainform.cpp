// The main window over the real server with the test plug-in laid into the root as the first
// file setting.ini lists (Package/libGuide.so): loading, menus by the user's rights, the default
// link after the show, the host callbacks, the shell's export links, the exit question and
// re-login; with the customer plug-in beside it, the right test on every road to one of its
// functions.

#include "client/aboutform.h"
#include "client/alertwindow.h"
#include "client/mainform.h"
#include "client/navigationform.h"
#include "client/tests/clientapp.h"
#include "client/tests/clientroot.h"
#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/dbgrid/tests/xlsxreader.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/recordview/kvbdatawebbrowser.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/mainmenumanage.h"
#include "zaru/core/systemoptions.h"
#include "zaru/forms/centre/centresql.h"
#include "tests/support/testpaths.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr const char* TestFunction = "测试.测试窗口";

class MainFormTest : public ClientRootTest {
 protected:
  MainFormTest() {
    writeSetup();
    sParDir = root().string() + "/";
    layPlugIn("libGuide.so");
    server_.exec("INSERT INTO Sys_Functions (vFunctionName, vAllowedGroups) VALUES ('测试.测试窗口', 'A0')");
  }

  ~MainFormTest() override {
    form_.reset();
    TCRMFunctions::GetInstance()->UnRegisterFunction(TestFunction);
    TDataEnvironment::ReleaseInstance();
    TSystemOptions::ReleaseInstance();
  }

  void layPlugIn(const char* name) {
    fs::create_directories(root() / "Package");
    fs::copy_file(TARVIX_TEST_PLUGIN, root() / "Package" / name, fs::copy_options::overwrite_existing);
  }

  void logIn(const std::string& user) {
    TGlobal& global = *TGlobal::GetInstance();
    connection_ = tarvix::test::connectThroughBrellin(global, server_.port(), bin().string());
    ASSERT_TRUE(tarvix::test::loginThroughBrellin(global, connection_, user, user));
  }

  // The window as the program makes and shows it; the default links open after the show.
  TfmMainForm& open(const std::string& user = "admin") {
    logIn(user);
    form_ = std::make_unique<TfmMainForm>();
    form_->show();
    QCoreApplication::processEvents();
    return *form_;
  }

  std::vector<std::string> barMenus() const {
    std::vector<std::string> captions;
    for (QAction* action : form_->menuBar()->actions()) captions.push_back(action->text().toStdString());
    return captions;
  }

  QAction* barItem(const char* caption) const {
    for (QAction* action : form_->menuBar()->actions())
      if (action->text() == caption) return action;
    return nullptr;
  }

  QList<QMdiSubWindow*> children() const { return form_->MdiArea()->subWindowList(); }

  std::string variable(const char* name) { return TGlobal::GetInstance()->GetVariables(name).toStdString(); }

  std::unique_ptr<TfmMainForm> form_;
};

}  // namespace

TEST_F(MainFormTest, ThePlugInsFunctionIsInTheMenuAndOpensFromItAndFromTheDefaultLink) {
  TfmMainForm& form = open();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(form.StatusPanel(0)->text(), "当前用户：总经办/admin");
  // Registered while the main window was made, before the menus, and with no connection yet.
  EXPECT_EQ(variable("TestPlugIn.ConnectionWhileRegistering"), "none");
  EXPECT_EQ(barMenus(), (std::vector<std::string>{"测试", "帮助(&H) "}));
  QMenu* group = barItem("测试")->menu();
  ASSERT_EQ(group->actions().size(), 1);
  EXPECT_EQ(group->actions()[0]->text(), "测试窗口");

  // The default link app://Guide opened the plug-in's form once the window was shown.
  ASSERT_EQ(children().size(), 1);
  QWidget* opened = children()[0]->widget();
  EXPECT_EQ(opened->windowTitle(), "测试窗口");
  EXPECT_EQ(opened->findChild<QLabel*>("ConnectionLabel")->text(), "已连接");
  EXPECT_FALSE(form.PanelDesktopVisible());
  EXPECT_TRUE(fs::exists(root() / "REDav" / "FldAttr.xml"));  // the field dictionary after the show

  children()[0]->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.PanelDesktopVisible());
  group->actions()[0]->trigger();
  ASSERT_EQ(children().size(), 1);
  EXPECT_EQ(children()[0]->widget()->windowTitle(), "测试窗口");
  EXPECT_TRUE(children()[0]->isMaximized());

  // The toolbar of setting.ini, one button after the other.
  const auto buttons = form.PanelToolBar()->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->text(), "开始");
  EXPECT_EQ(buttons[0]->geometry(), QRect(10, 1, 90, 51));
  EXPECT_EQ(buttons[1]->text(), "报表");
  EXPECT_EQ(buttons[1]->x(), 101);
  EXPECT_EQ(form.ReStartApp(), "Tarvix.exe");
}

TEST_F(MainFormTest, HostCallbacksComeWithTheShowAndGoWithTheWindow) {
  logIn("admin");
  form_ = std::make_unique<TfmMainForm>();
  EXPECT_EQ(form_->windowTitle(), "Tarvix");
  TCRMFunctions& host = *TCRMFunctions::GetInstance();
  InterfacePtr<IConnection> connection;
  host.GetConnection("", connection);
  EXPECT_FALSE(connection);
  EXPECT_TRUE(host.CheckFunctionName(TestFunction));  // the menu manager's right test
  EXPECT_TRUE(TKVBSuperEdit::CheckAuthorityInstalled());  // customer lookups within the user's rights
  form_->show();
  host.GetConnection("", connection);
  EXPECT_EQ(connection.get(), TGlobal::GetInstance()->GetConnection());
  char value[16];
  std::int32_t length = sizeof value;
  EXPECT_TRUE(host.GetOptionValue("CustomMenu", value, length));
  EXPECT_EQ(std::string(value), "否");

  form_.reset();
  host.GetConnection("", connection);
  EXPECT_FALSE(connection);
  EXPECT_FALSE(host.CheckFunctionName(TestFunction));
  EXPECT_FALSE(TKVBSuperEdit::CheckAuthorityInstalled());
  length = sizeof value;
  EXPECT_FALSE(host.GetOptionValue("CustomMenu", value, length));
}

TEST_F(MainFormTest, AUserWithoutTheRightSeesNoMenuAndCannotOpenIt) {
  open("sales");
  EXPECT_EQ(barMenus(), std::vector<std::string>{"帮助(&H) "});
  EXPECT_TRUE(children().isEmpty());
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"", "“测试.测试窗口”权限未分配，请咨询系统管理员！"}}));
}

TEST_F(MainFormTest, PackagesThatCannotLoadAreSkippedWithoutAWord) {
  std::ofstream(root() / "Package" / "libQuendra.so") << "not a library";
  fs::copy_file(bin() / "libBrellin.so", root() / "Package" / "libDictionary.so");  // no plug-in export
  fs::create_directories(root() / "Package" / "libReport.so");                      // a folder
  open();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(barMenus(), (std::vector<std::string>{"测试", "帮助(&H) "}));
}

TEST_F(MainFormTest, ATakenNameStopsTheBuildingAndTheWindowOpensWithoutMenus) {
  layPlugIn("libQuendra.so");  // a second plug-in registering the same name
  TfmMainForm& form = open();
  EXPECT_EQ(messages_.at(0), (ShownMessage{"", "重复定义的功能名称:测试.测试窗口"}));
  EXPECT_EQ(barMenus(), std::vector<std::string>{"帮助(&H) "});
  EXPECT_TRUE(form.PanelToolBar()->findChildren<QToolButton*>().isEmpty());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(MainFormTest, TheCustomMenuReplacesTheGroupsWhenTheOptionSaysSo) {
  server_.exec("UPDATE Sys_Options SET vKeyValue = '是' WHERE vKeyName = 'CustomMenu'");
  server_.exec("DELETE FROM Sys_MenuManage");  // the demo's custom menu aside: this test's own
  server_.exec(
      "INSERT INTO Sys_MenuManage (vCode, vAlias, vFunctionName, vApplink, bShare, vAllowedGroups, vAllowedUsers) VALUES "
      "('01', '日常', '', '', 0, '', ''), ('0101', '打开测试', '', 'Guide', 0, 'XXA0', ''), "
      "('02', '他人', '', '', 0, 'B1', 'sales')");
  TfmMainForm& form = open();
  EXPECT_EQ(barMenus(), (std::vector<std::string>{"日常", "他人", "帮助(&H) "}));
  EXPECT_FALSE(barItem("他人")->isVisible());
  QMenu* daily = barItem("日常")->menu();
  ASSERT_TRUE(daily && barItem("日常")->isVisible());
  QAction* item = daily->actions().at(0);
  EXPECT_EQ(item->text(), "打开测试");
  EXPECT_EQ(item->toolTip(), "0101");
  for (QMdiSubWindow* child : children()) child->close();
  QCoreApplication::processEvents();
  item->trigger();
  ASSERT_EQ(children().size(), 1);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(MainFormTest, CancellingTheExitQuestionKeepsEveryChild) {
  TfmMainForm& form = open();
  ASSERT_EQ(children().size(), 1);
  answer_ = mrCancel;
  EXPECT_FALSE(form.close());
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"Tavrix提示", "确定要退出Tarvix系统？"}}));
  EXPECT_EQ(children().size(), 1);
  EXPECT_TRUE(form.isVisible());

  answer_ = mrOk;
  EXPECT_TRUE(form.close());
  QCoreApplication::processEvents();
  EXPECT_TRUE(children().isEmpty());
  EXPECT_FALSE(TGlobal::GetInstance()->HasConnection());  // the user's context released
}

// A card with unsaved changes open over the main window when it closes, as the toolkit closes its
// windows: after the exit question the card asks about its data; confirmed, the card and the main
// window close together, once asked each; Cancel at either question keeps everything open.
TEST_F(MainFormTest, ClosingTheMainWindowOverAnUnsavedCardAsksOnceAndClosesBoth) {
  fs::copy_file(TARVIX_QUENDRA, root() / "Package" / "libQuendra.so");
  TfmMainForm& form = open();
  ASSERT_EQ(children().size(), 1);
  SetModalHook({});
  const ShownMessage exitQuestion{"Tavrix提示", "确定要退出Tarvix系统？"};
  const ShownMessage unsavedQuestion{"Tarvix提示", "数据尚未保存，确定要关闭？"};
  std::map<std::string, int> answers;
  SetMessageDialogHook([&](const TMessageDialogRequest& r) {
    messages_.push_back({r.Caption, r.Msg});
    return answers.count(r.Msg) ? answers[r.Msg] : mrOk;
  });
  struct Step {
    int exitAnswer;
    int unsavedAnswer;
    std::vector<ShownMessage> asked;
    bool closes;
  };
  const std::vector<Step> steps = {
      {mrCancel, mrOk, {exitQuestion}, false},
      {mrOk, mrCancel, {exitQuestion, unsavedQuestion}, false},
      {mrOk, mrOk, {exitQuestion, unsavedQuestion}, true},
  };
  QPointer<QWidget> card;
  std::size_t step = 0;
  const auto closeMainWindow = [&] {
    card = QApplication::activeModalWidget();
    ASSERT_TRUE(card);
    for (; step < steps.size(); ++step) {
      SCOPED_TRACE(step);
      messages_.clear();
      answers = {{exitQuestion.Msg, steps[step].exitAnswer}, {unsavedQuestion.Msg, steps[step].unsavedAnswer}};
      EXPECT_EQ(form.windowHandle()->close(), steps[step].closes);
      EXPECT_EQ(messages_, steps[step].asked);
      EXPECT_EQ(form.isVisible(), !steps[step].closes);
      EXPECT_EQ(card && card->isVisible(), !steps[step].closes);
      EXPECT_EQ(children().size(), steps[step].closes ? 0 : 1);
    }
    // A card still open would hold the test in its run.
    if (card && card->isVisible()) card->hide();
  };
  QTimer::singleShot(0, &form, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_TRUE(modal);
    QLineEdit* name = modal->findChild<QLineEdit*>("EditCustomerName");
    ASSERT_TRUE(name);
    name->setText("未保存的客户");
    closeMainWindow();
  });
  TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://Customer?Action=INSERT");
  EXPECT_EQ(step, steps.size());
  EXPECT_FALSE(card);
  EXPECT_FALSE(TGlobal::GetInstance()->HasConnection());
  EXPECT_EQ(rows("select count(*) from Cust_Customer where vCustomerName = '未保存的客户'").rows.at(0).at(0).asInteger(),
            0);
}

// Under the client's own application object, which shows what a handler throws in its error box.
class MainFormInClientTest : public TClientAppFirst, public MainFormTest {};

TEST_F(MainFormInClientTest, AnExitQuestionThatFailsKeepsTheWindowOpenAndClosableLater) {
  TfmMainForm& form = open();
  std::vector<std::string> errors;
  TClientApplication::SetExceptionHandler([&](const std::string& message) { errors.push_back(message); });
  int asked = 0;
  SetMessageDialogHook([&](const TMessageDialogRequest&) -> int {
    if (++asked == 1) throw std::runtime_error("对话框无法显示");
    return mrOk;
  });
  EXPECT_FALSE(form.windowHandle()->close());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(errors, std::vector<std::string>{"对话框无法显示"});
  EXPECT_TRUE(form.windowHandle()->close());
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(form.isVisible());
  TClientApplication::SetExceptionHandler({});
}

TEST_F(MainFormTest, ReloginDoesNotAskAndSaysWhenItFindsNoProgram) {
  TfmMainForm& form = open();
  testing::internal::CaptureStderr();
  form.Relogin();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(messages_.empty());
  EXPECT_NE(said.find("Tarvix.exe"), std::string::npos) << said;
  EXPECT_EQ(children().size(), 1);
}

// The platform's ways between child windows: each opens maximised, its window buttons at the menu
// bar's corner and its caption in the title; Ctrl+F6 and Ctrl+Shift+F6 step through them,
// Ctrl+Tab goes back to the one active before.
TEST_F(MainFormTest, ChildWindowsSwitchByKeysAndNameTheTitle) {
  TfmMainForm& form = open();
  ASSERT_EQ(children().size(), 1);
  auto* second = new QWidget;
  second->setWindowTitle("第二个窗口");
  ShowMdiChild(second);
  QCoreApplication::processEvents();
  ASSERT_EQ(children().size(), 2);
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const auto active = [&] { return form.MdiArea()->activeSubWindow()->widget()->windowTitle().toStdString(); };
  EXPECT_EQ(active(), "第二个窗口");
  EXPECT_TRUE(form.MdiArea()->activeSubWindow()->isMaximized());
  EXPECT_EQ(form.windowTitle(), "Tarvix - [第二个窗口]");
  QWidget* buttons = form.menuBar()->cornerWidget(Qt::TopRightCorner);
  ASSERT_NE(buttons, nullptr);
  EXPECT_TRUE(buttons->isVisibleTo(&form));

  QTest::keyClick(&form, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(active(), "测试窗口");
  EXPECT_EQ(form.windowTitle(), "Tarvix - [测试窗口]");
  QTest::keyClick(&form, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(active(), "第二个窗口");
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
  QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
  QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Control);
  EXPECT_EQ(active(), "测试窗口");

  for (QMdiSubWindow* child : children()) child->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), "Tarvix");
}

// "帮助" on a desktop without a browser: the user is told where the page is.
TEST_F(MainFormTest, HelpWithoutABrowserSaysWhereThePageIs) {
  TfmMainForm& form = open();
  std::vector<QString> opened;
  bool browser = true;
  SetOpenAddressHook([&](const QString& address) {
    opened.push_back(address);
    return browser;
  });
  form.ShowHelp();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].endsWith("/help/index.html")) << opened[0].toStdString();
  EXPECT_TRUE(messages_.empty());
  browser = false;
  form.ShowHelp();
  SetOpenAddressHook({});
  const std::string page = QUrl(opened[1]).toLocalFile().toStdString();
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"提示", "没有找到可以打开帮助的浏览器，帮助页在：\n" + page}}));
}

TEST(AuthorityString, QuotesTheUsersValues) {
  szUserCode = "o'neil";
  TGlobal::GetInstance()->Group = "A0";
  EXPECT_EQ(TfmMainForm::GetAuthorityString(),
            " ((bShare=1)  or (vOwner='o''neil')  or charindex(',o''neil,',vAllowedUsers )>0   or "
            "dbo.intersectstr(vAllowedGroups,'A0' )>0   or dbo.DepControl( vOwner,'o''neil' ) >0 )");
  TGlobal::ReleaseInstance();
  szUserCode.clear();
}

TEST(AboutFm, ShowsTheProductsPage) {
  tarvix::test::testApplication();
  TAboutFm about;
  EXPECT_EQ(about.windowTitle(), "关于Tarvix");
  EXPECT_EQ(about.size(), QSize(780, 490));
  EXPECT_NE(about.Browser->toPlainText().indexOf("Tarvix 客户关系管理 5.3"), -1);
}

TEST_F(MainFormTest, F2AsksForTheDemoOfTheActiveWindowWhenItHasAHelpButton) {
  TfmMainForm& form = open();
  std::vector<std::string> asked;
  TCRMFunctions::SetHelpDemoProc([&](const std::string& caption) { asked.push_back(caption); });
  QApplication::setActiveWindow(&form);
  QTest::keyClick(&form, Qt::Key_F2);
  EXPECT_TRUE(asked.empty());  // the plug-in's form has no help button
  auto* help = new QToolButton(children()[0]->widget());
  help->setObjectName("SpeedButtonHelp");
  help->show();
  QTest::keyClick(&form, Qt::Key_F2);
  EXPECT_EQ(asked, std::vector<std::string>{"测试窗口"});
  help->setEnabled(false);
  QTest::keyClick(&form, Qt::Key_F2);
  EXPECT_EQ(asked.size(), 1u);
}

// A role that may open the customer centre but not the follow-up record ("跟进记录", a function
// whose name holds no group, granted in Sys_Functions like any other) is refused it on every road
// that leads there: the menu, the toolbar, the centre's related tab, a page's link and a message.
// A role granted it passes the same roads.
TEST_F(MainFormTest, EveryRoadToAFunctionAsksForItsRight) {
  fs::copy_file(TARVIX_QUENDRA, root() / "Package" / "libQuendra.so");
  const fs::path stage = fs::path(TARVIX_SOURCE_DIR) / "stage" / "server";
  fs::create_directories(server_.folder() / "Ini");
  fs::copy_file(stage / "SQL" / "业务.客户中心.sql", server_.folder() / "SQL" / "业务.客户中心.sql");
  fs::copy_file(stage / "Ini" / "ItemCustomer.ini", server_.folder() / "Ini" / "ItemCustomer.ini");
  server_.exec("UPDATE Sys_Functions SET vAllowedGroups = 'A0B0' WHERE vFunctionName = '跟进记录'");
  server_.exec("UPDATE Sys_Options SET vKeyValue = '是' WHERE vKeyName = 'CustomMenu'");
  server_.exec("DELETE FROM Sys_MenuManage");
  server_.exec(
      "INSERT INTO Sys_MenuManage (vCode, vAlias, vFunctionName, vApplink, bShare, vAllowedGroups, vAllowedUsers) VALUES "
      "('01', '日常', '', '', 1, '', ''), ('0101', '跟进', '跟进记录', '', 1, '', '')");
  const std::string link = "app://CustRecord?Action=INSERT&Type=客户&iCustomerNo=1";
  const ShownMessage refusal{"", "“跟进记录”权限未分配，请咨询系统管理员！"};

  const std::pair<const char*, std::function<void()>> roads[] = {
      {"菜单", [&] { barItem("日常")->menu()->actions().at(0)->trigger(); }},
      {"工具栏", [&] { form_->PanelToolBar()->findChild<QToolButton*>("ToolButton_跟进")->click(); }},
      {"页签",
       [&] {
         TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://CustomerCentre");
         QWidget* tab = form_->MdiArea()->findChild<QWidget*>("跟进记录");
         ASSERT_NE(tab, nullptr);
         tab->findChild<QToolButton*>("BUTTON_INSERT")->click();
       }},
      {"页面",
       [&] {
         TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://Navigate?about:blank");
         form_->MdiArea()->findChild<TFmNav*>()->WebBrowser->Navigate(QString::fromStdString(link));
       }},
      {"提醒",
       [&] {
         TAlertMsg& alert = *form_->AlertMsg();
         QTest::mouseClick(&alert, Qt::LeftButton, {}, alert.TextLabel()->geometry().center());
       }},
  };
  const auto registered = [] {
    std::vector<std::string> names;
    for (const auto& function : TCRMFunctions::GetInstance()->GetList()) names.push_back(function->GetFunctionName());
    return names;
  };
  const std::vector<std::string> before = registered();
  for (const auto& [user, granted] : {std::pair{"sales", false}, std::pair{"manager", true}}) {
    server_.exec(std::string("insert into Msg_Message (vSender, vReceiver, vMessage, vApp) values ('admin', '") + user +
                 "', '请跟进', '" + link + "')");
    server_.core().messages().RefreshUserMsg();
    logIn(user);
    TGlobal::GetInstance()->GetMemini("setting.ini")->writeString("Buttons", "跟进", "Applink=" + link);
    form_ = std::make_unique<TfmMainForm>();
    form_->show();
    QCoreApplication::processEvents();
    for (const auto& [road, take] : roads) {
      messages_.clear();
      modals_.clear();
      take();
      const bool refused = std::find(messages_.begin(), messages_.end(), refusal) != messages_.end();
      EXPECT_EQ(refused, !granted) << user << " " << road;
      // Granted, the record opens; from the menu, without a customer to go with, it says so itself.
      const bool opened = !modals_.empty() || (!messages_.empty() && messages_[0].Msg == "未指定客户！");
      EXPECT_EQ(opened, granted) << user << " " << road;
    }
    form_.reset();
    // The plug-ins stay loaded; the next window registers their functions anew.
    for (const std::string& name : registered())
      if (std::find(before.begin(), before.end(), name) == before.end())
        TCRMFunctions::GetInstance()->UnRegisterFunction(name.c_str());
  }
}

TEST_F(MainFormTest, TheCentresExportLinksWriteTheListOrSayThereIsNoReportEngine) {
  server_.addSqlFile("业务.客户中心",
                     tarvix::text::readGb18030File(fs::path(TARVIX_SOURCE_DIR) / "stage/server/SQL/业务.客户中心.sql").text);
  open("sales");
  messages_.clear();  // the fixture's default link, which sales may not open
  const std::string file = (root() / "客户.xlsx").string();
  const TFileDialogHook previousFiles = SetFileDialogHook([&](std::string& name, const std::string&, bool save) {
    EXPECT_TRUE(save);
    EXPECT_EQ(name, "客户中心.xlsx");
    name = file;
    return true;
  });
  std::vector<QString> opened;
  const TOpenAddressHook previousOpen = SetOpenAddressHook([&](const QString& address) {
    opened.push_back(address);
    return true;
  });
  // The link the customer centre sends for sales over every record of an empty search.
  const TGlobal& global = *TGlobal::GetInstance();
  TCRMFunctions::GetInstance()->WGC_Navigate(
      nullptr, TCentreSQL::ExportListLink(TCentreSQL::RightsMacro("业务.客户中心", "Cust_Customer",
                                                                   {global.UserName, global.Group, global.DepartCode,
                                                                    global.ControlDepart}),
                                          TCentreSQL::Where("", "", "")));
  SetFileDialogHook(previousFiles);
  SetOpenAddressHook(previousOpen);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(opened, std::vector<QString>{QUrl::fromLocalFile(QString::fromStdString(file)).toString()});

  // Title in row 2, captions in rows 3 and 4, records from row 5: sales's three customers only.
  const TXlsxSheet sheet = ReadXlsx(file);
  EXPECT_EQ(sheet.Text("A2"), "客户中心");
  std::string nameColumn;
  bool hiddenShown = false;
  for (char column = 'A'; column <= 'Z'; ++column)
    for (const char* row : {"3", "4"}) {
      const std::string caption = sheet.Text(std::string(1, column) + row);
      if (caption == "单位名称") nameColumn = std::string(1, column);
      hiddenShown = hiddenShown || caption == "vAllowedUsers" || caption == "NotVisible";
    }
  ASSERT_FALSE(nameColumn.empty());
  EXPECT_FALSE(hiddenShown);
  std::vector<std::string> names;
  for (int row = 5; !sheet.Text(nameColumn + std::to_string(row)).empty(); ++row)
    names.push_back(sheet.Text(nameColumn + std::to_string(row)));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"上海东方贸易有限公司", "北京华天科技有限公司", "广州南方制造厂"}));

  TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, TCentreSQL::ExportDetailLink("客户", 4));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Msg, "系统没有报表引擎，报表“客户.明细”无法输出");
}

// Export links also come from data (a message's link): the export runs a statement only when the
// database judges that it reads, and says so before asking for a file when it would not; a
// statement that fails is refused with the database's reason, and a read is exported.
TEST_F(MainFormTest, AnExportLinkRunsOnlyAStatementThatReads) {
  open("sales");
  messages_.clear();
  int asked = 0;
  const TFileDialogHook previousFiles = SetFileDialogHook([&](std::string& name, const std::string&, bool) {
    ++asked;
    name = (root() / "导出.xlsx").string();
    return true;
  });
  const TOpenAddressHook previousOpen = SetOpenAddressHook([](const QString&) { return true; });
  // What the statements below would change: the customers sales does not own, the receipt counter.
  const auto untouched = [this] {
    return rows("select count(*) from Cust_Customer where vOwner <> 'sales'").rows.at(0).at(0).asText() + " " +
           rows("select iCurrentValue from Sys_ReceiptNoSetting where vReceiptName = '客户'").rows.at(0).at(0).asText();
  };
  const std::string before = untouched();
  ASSERT_EQ(before, "2 0");
  const std::string mayWrite = "不能导出这个列表：语句可能修改数据，不能作为只读查询执行";
  const struct {
    const char* statement;
    std::string refusal;
  } links[] = {
      {"delete from Cust_Customer where vOwner <> 'sales' select * from Cust_Customer", mayWrite},
      {"update Cust_Customer set vOwner = 'sales'##select * from Cust_Customer", mayWrite},
      {"exec GetReceiptNo '客户'", mayWrite},
      {"select * from NoSuchTable", "不能导出这个列表：no such table: NoSuchTable"},
      {"select vNoSuchColumn from Cust_Customer", "不能导出这个列表：no such column: vNoSuchColumn"},
  };
  for (const auto& link : links) {
    messages_.clear();
    TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, std::string("app://XLSExport?SQLExport=") + link.statement);
    EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"错误提示", link.refusal}})) << link.statement;
  }
  EXPECT_EQ(asked, 0);
  TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://XLSExport?SQLExport=select vCustomerName from Cust_Customer");
  SetFileDialogHook(previousFiles);
  SetOpenAddressHook(previousOpen);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(untouched(), before);
}
