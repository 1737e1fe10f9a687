// Navigation pages rebuilt over the real server: tables from the department's procedures with
// the text around them byte for byte, caption markers, and an old page kept on any failure.

#include "client/navigationmanage.h"
#include "client/tests/clientroot.h"
#include "tests/support/filebytes.h"
#include "zaru/core/utils.h"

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
    server_.exec("insert into sys_nav (vDep, vMain, vOther) values ('总经办', 'nav_users', '')");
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
