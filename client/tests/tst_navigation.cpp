// Navigation pages rebuilt over the real server: tables from the department's procedures with
// the text around them byte for byte, caption markers, an old page kept on any failure, the
// demo page of the installation; and the navigation windows of the main window.

#include "client/mainform.h"
#include "client/navigationform.h"
#include "client/navigationmanage.h"
#include "client/systemforms.h"
#include "client/tests/clientroot.h"
#include "tests/support/filebytes.h"
#include "zaru/controls/recordview/kvbdatawebbrowser.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/systemoptions.h"
#include "zaru/core/utils.h"
#include "tests/support/testpaths.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class NavigationTest : public ClientRootTest {
 protected:
  NavigationTest() {
    connection_ = tarvix::test::connectThroughBrellin(*TGlobal::GetInstance(), server_.port(), bin().string());
    EXPECT_TRUE(tarvix::test::loginThroughBrellin(*TGlobal::GetInstance(), connection_, "admin", "admin"));
    fs::create_directories(root() / "wwwroot");
    fs::create_directories(server_.folder() / "Proc");
    std::ofstream(server_.folder() / "Proc" / "Nav_Users.sql") << "select vUserName, vName from Sys_SystemUser where vUserName = @user";
    {
      auto db = tarvix::db::openConnection(server_.dm().pool().settings());
      db->execute("ALTER TABLE sys_nav ADD vMain VARCHAR(50)");
      db->execute("ALTER TABLE sys_nav ADD vOther VARCHAR(50)");
    }
    // The demo seed's row of the department.
    server_.exec("update sys_nav set vMain = 'nav_users', vOther = '' where vDep = '总经办'");
    write("default.html", "旧页面");
    write("Default.ini", "[System]\r\nBuildHtml=1\r\n[T1]\r\nMainData=vMain\r\n[ALTER1]\r\nMainData=vMain\r\n"
                         "[caption]\r\nMainData=vMain\r\n[CAPTIONx]\r\nMainData=select vName from Sys_SystemUser where vUserName = '[%用户代码%]'\r\n"
                         "[T2]\r\nMainData=vOther\r\n[BAD]\r\nMainData=vNone\r\n");
  }

  void write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(tarvix::text::writeGb18030File(root() / "wwwroot" / name, text));
  }
  std::string page() { return tarvix::text::fromGb18030(tarvix::test::fileBytes(root() / "wwwroot" / "default.html")); }
  void build() { TNavigationManage(root(), TUtils::GetConnectionInterface()).Build(); }

  // The installation's own page files and the server's procedures, as staged.
  void layDemoPage() {
    const fs::path stage = fs::path(TARVIX_SOURCE_DIR) / "stage";
    for (const auto& file : fs::directory_iterator(stage / "tarvix" / "wwwroot"))
      fs::copy_file(file.path(), root() / "wwwroot" / file.path().filename(), fs::copy_options::overwrite_existing);
    for (const auto& file : fs::directory_iterator(stage / "server" / "Proc"))
      fs::copy_file(file.path(), server_.folder() / "Proc" / file.path().filename());
  }
};

}  // namespace

TEST_F(NavigationTest, MarkersBecomeTablesAndTheTextAroundStaysAsItWas) {
  write("Default.txt", "<p>开头</p><!--#Table=T1-->中间「」<!--#Table=caption-->结尾\r\n");
  build();
  const std::string table =
      "<table>\r\n<tr height=22px><td>vUserName</td><td>vName</td></tr>\r\n"
      "<tr height=22px><td>admin</td><td>系统管理员</td></tr>\r\n</table>\r\n";
  EXPECT_EQ(page(), "<p>开头</p>" + table + "中间「」" + table + "结尾\r\n");

  write("Default.txt", "[<!--#Table=ALTER1-->][<!--#Table=CAPTIONx-->][<!--#Table=T2-->]");
  build();
  EXPECT_EQ(page(), "[<table>\r\n<tr height=22px><td>admin</td><td>系统管理员</td></tr>\r\n</table>\r\n]"
                    "[系统管理员\r\n][]");
}

TEST_F(NavigationTest, AnythingMissingOrFailingLeavesThePage) {
  const auto unchanged = [&](const char* why) {
    SCOPED_TRACE(why);
    EXPECT_EQ(page(), "旧页面");
  };
  write("Default.txt", "没有标记");
  build();
  unchanged("no marker");
  write("Default.txt", "<!--#Table=BAD-->");
  EXPECT_ANY_THROW(build());
  unchanged("a failing statement");
  write("Default.ini", "[System]\r\nBuildHtml=0\r\n[T1]\r\nMainData=vMain\r\n");
  write("Default.txt", "<!--#Table=T1-->");
  build();
  unchanged("BuildHtml off");
  // A department with a quote in its name is quoted, and has no row: nothing but the text.
  TGlobal::GetInstance()->Department = "O'Neil";
  write("Default.ini", "[System]\r\nBuildHtml=1\r\n[T1]\r\nMainData=vMain\r\n");
  write("Default.txt", "a<!--#Table=T1-->b");
  build();
  EXPECT_EQ(page(), "ab");
}

TEST_F(NavigationTest, TheDemoPageShowsTheUsersOwnData) {
  layDemoPage();
  server_.exec("insert into Msg_Message (vSender, vReceiver, vMessage) values ('manager', 'admin', '请回电'), "
               "('manager', 'sales', '不是给我的')");
  build();
  const std::string shown = page();
  const auto has = [&](const std::string& part) { EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown; };
  has("<h2>欢迎您，系统管理员（总经办）\r\n</h2>");
  // admin's one customer, the message for admin, the department's one member.
  has("<tr height=22px><td>客户名称</td><td>类别</td><td>城市</td><td>电话</td></tr>\r\n"
      "<tr height=22px><td>深圳海峡电子有限公司</td><td>重要客户</td><td>深圳</td><td>0755-26000004</td></tr>\r\n</table>");
  has("<tr height=22px><td>发送人</td><td>内容</td></tr>\r\n<tr height=22px><td>manager</td><td>请回电</td></tr>\r\n</table>");
  has("<tr height=22px><td>姓名</td><td>职务</td><td>手机</td></tr>\r\n<tr height=22px><td>系统管理员</td><td>管理员</td><td></td></tr>\r\n</table>");
}

namespace {

// The main window over the same server: its navigation and the "导航窗" links.
class NavigationWindowTest : public NavigationTest {
 protected:
  NavigationWindowTest() {
    writeSetup();
    sParDir = root().string() + "/";
    RegisterSystemForms(*TCRMFunctions::GetInstance());
    layDemoPage();
    write("other.html", "<html><body><p>另一页</p><a href=\"new.html\" target=\"_blank\">新窗口</a></body></html>");
    write("new.html", "<html><body><p>新页</p></body></html>");
    form_ = std::make_unique<TfmMainForm>();
    form_->show();
    QCoreApplication::processEvents();
  }
  ~NavigationWindowTest() override {
    form_.reset();
    for (const char* name : {"系统管理.系统选项", "修改密码"}) TCRMFunctions::GetInstance()->UnRegisterFunction(name);
    TDataEnvironment::ReleaseInstance();
    TSystemOptions::ReleaseInstance();
  }

  std::vector<TFmNav*> windows() const {
    std::vector<TFmNav*> found;
    for (QMdiSubWindow* child : form_->MdiArea()->subWindowList(QMdiArea::CreationOrder))
      if (auto* nav = qobject_cast<TFmNav*>(child->widget())) found.push_back(nav);
    return found;
  }
  static std::string shown(TFmNav* window) { return window->WebBrowser->toPlainText().toStdString(); }

  std::unique_ptr<TfmMainForm> form_;
};

}  // namespace

TEST_F(NavigationWindowTest, TheSharedWindowShowsTheRebuiltPageAndOnlyMinimisesWhenClosed) {
  // Any address that is no app link is the host's navigation: the default page, rebuilt.
  TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "wwwroot\\default.html");
  ASSERT_EQ(windows().size(), 1u);
  TFmNav* shared = windows()[0];
  EXPECT_TRUE(shared->IsShared());
  EXPECT_EQ(shared->windowTitle(), "导航");
  EXPECT_TRUE(shared->parentWidget()->isMaximized());
  EXPECT_NE(shown(shared).find("深圳海峡电子有限公司"), std::string::npos) << shown(shared);

  // "导航窗" shows its address, below the installation root, in the same window.
  TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://Navigate?wwwroot\\OTHER.html");
  ASSERT_EQ(windows().size(), 1u);
  EXPECT_NE(shown(shared).find("另一页"), std::string::npos) << shown(shared);

  // A page asking for a new window gets a navigation window of its own, which closing frees.
  shared->WebBrowser->Navigate("new.html");
  ASSERT_EQ(windows().size(), 2u);
  TFmNav* second = windows()[1];
  EXPECT_FALSE(second->IsShared());
  EXPECT_NE(shown(second).find("新页"), std::string::npos);
  EXPECT_NE(shown(shared).find("另一页"), std::string::npos);

  shared->parentWidget()->close();
  EXPECT_TRUE(shared->parentWidget()->isMinimized());
  second->parentWidget()->close();
  QCoreApplication::processEvents();
  ASSERT_EQ(windows().size(), 1u);
  EXPECT_EQ(windows()[0], shared);

  // Shown again, it comes back maximised.
  TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://Navigate?wwwroot\\default.html");
  EXPECT_TRUE(shared->parentWidget()->isMaximized());
  EXPECT_NE(shown(shared).find("深圳海峡电子有限公司"), std::string::npos);
}
