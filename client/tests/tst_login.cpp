// The login window against the real server through the real Brellin: the account set, the
// login filling the user's context, the settings it writes, the network dialog, and the client
// files it downloads.

#include "client/clientfileupdate.h"
#include "client/formloginsetup.h"
#include "client/formloginsuperserver.h"
#include "client/tests/clientroot.h"
#include "tests/support/filebytes.h"
#include "platform/dataset/clientdataset.h"
#include "zaru/core/tests/tracingconnection.h"
#include "zaru/core/utils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Drives the login window by key presses and clicks. A test calls writeSetup before open, because
// InitConnection reads setup.ini and connects at once; hooks for dialogs that appear during the
// connection must be set before open as well.
class LoginTest : public ClientRootTest {
 protected:
  // The window as the program opens it.
  std::unique_ptr<TFormLoginSuperServer> open(std::int32_t portOverride = 0) {
    auto form = std::make_unique<TFormLoginSuperServer>();
    form->InitConnection(portOverride);
    return form;
  }

  void logIn(TFormLoginSuperServer& form, const QString& user, const QString& password) {
    // The box may already show a recent user, and typed keys would be added to that name.
    form.ComboboxUserCode->lineEdit()->clear();
    QTest::keyClicks(form.ComboboxUserCode->lineEdit(), user);
    QTest::keyClicks(form.EditPassword, password);
    QTest::keyClick(form.EditPassword, Qt::Key_Return);  // Enter in the password box clicks "确定"
  }

  std::string variable(const char* name) { return TGlobal::GetInstance()->GetVariables(name).toStdString(); }
};

}  // namespace

TEST_F(LoginTest, TheOneAccountSetIsPreselectedAndAdminLogsIn) {
  writeSetup();
  // The property is in the database before the login, which copies it into the user's context; it
  // comes back below as the last entry of GetProperties.
  server_.exec("INSERT INTO Sys_UserProperties (vUserCode, vPropertyCode, vPropertyValue) VALUES ('admin', '签名', '张')");
  auto form = open();
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(form->ComboBoxCasher->count(), 1);
  EXPECT_EQ(form->ComboBoxCasher->currentText(), "Tarvix精简版");
  EXPECT_EQ(form->ComboboxUserCode->currentText(), "");  // admin is not among the recent users yet
  // A fixed date makes the check of Glob_Transdate independent of the day the test runs.
  form->DateTimePicker->setDate(QDate(2026, 3, 5));

  logIn(*form, "admin", "admin");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  TGlobal& global = *TGlobal::GetInstance();
  EXPECT_EQ(global.UserName, "admin");
  EXPECT_EQ(global.Name, "系统管理员");
  EXPECT_EQ(global.Password, "admin");
  EXPECT_EQ(global.DepartCode, "01");
  EXPECT_EQ(global.Department, "总经办");
  EXPECT_EQ(global.Group, "A0");
  EXPECT_EQ(global.ControlDepart, "01;02;03");
  EXPECT_EQ(global.Catalog, "Tarvix_Express");
  EXPECT_EQ(UserNoVar, 1);
  EXPECT_EQ(szUserCode, "admin");
  EXPECT_EQ(UserNameVar, "系统管理员");
  EXPECT_EQ(Glob_Transdate, "2026-03-05");
  // The login's own values come first and the rows of Sys_UserProperties follow. An empty UserKey
  // still has its entry.
  EXPECT_EQ(global.GetProperties().strings(),
            (std::vector<std::string>{"UserName=admin", "Password=admin", "DepartCode=01", "Department=总经办",
                                      "UserKey=", "Group=A0", "ControlDepart=01;02;03", "签名=张"}));
  EXPECT_EQ(variable("UserCode"), "admin");
  EXPECT_EQ(variable("UserName"), "系统管理员");
  EXPECT_EQ(variable("UserPassword"), "admin");
  EXPECT_EQ(variable("DBName"), "Tarvix_Express");

  // A new TSetupInfo reads the file again, so these checks cover what was written and not what the
  // form holds in memory.
  const TSetupInfo saved(root());
  EXPECT_EQ(saved.Casher, "Tarvix精简版");
  EXPECT_EQ(saved.UserList.strings(), std::vector<std::string>{"admin"});
  EXPECT_EQ(saved.CurrentServer, "127.0.0.1");
  EXPECT_EQ(saved.CurrentLoginType, 1);
}

TEST_F(LoginTest, RoleCodesRunTogetherAndTheTypedNameIsSavedAsTyped) {
  // The text is added to setup.ini and gives the list of recent users one entry, so the test can
  // see where the new name goes.
  writeSetup("ServerKey=\r\n[LoginUserList]\r\n0=sales\r\n");
  server_.exec("UPDATE Sys_SystemUser SET vGroup = 'A0;B1;', vKey = 'K-1' WHERE vUserName = 'admin'");
  auto form = open();
  logIn(*form, " admin ", " admin ");
  ASSERT_EQ(form->result(), QDialog::Accepted);
  // The semicolons between role codes are dropped, "A0;B1;" becoming "A0B1", whereas ControlDepart
  // keeps its own in the test above.
  EXPECT_EQ(TGlobal::GetInstance()->Group, "A0B1");
  EXPECT_EQ(TGlobal::GetInstance()->GetUserProperties("UserKey"), "K-1");
  EXPECT_EQ(TGlobal::GetInstance()->Password, "admin");  // sent trimmed
  // The raw bytes are searched because the blanks around the name are the point, and a reader of
  // the file might trim them.
  const std::string setup = tarvix::test::fileBytes(root() / "setup.ini");
  EXPECT_NE(setup.find("UserName= admin \r\n"), std::string::npos);
  // The latest user goes to the top of the list and "sales" moves from 0 to 1.
  EXPECT_NE(setup.find("0= admin \r\n1=sales\r\n"), std::string::npos);
}

TEST_F(LoginTest, AWrongPasswordKeepsTheWindowWithTheServersText) {
  writeSetup();
  auto form = open();
  logIn(*form, "admin", "wrong");
  // A result of 0 means the login was not accepted. The typed password is still in its box, and
  // the user's context stays empty.
  EXPECT_EQ(form->result(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Msg, "密码错误！");
  EXPECT_EQ(TGlobal::GetInstance()->UserName, "");
  EXPECT_EQ(form->EditPassword->text(), "wrong");
}

TEST_F(LoginTest, InputChecks) {
  writeSetup();
  auto form = open();
  QTest::keyClick(form->EditPassword, Qt::Key_Return);
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"错误提示", "请输入用户名"}}));
  // Index -1 takes the preselected account set away. The user name is still empty too, so the
  // message shows that the account set is checked first.
  form->ComboBoxCasher->setCurrentIndex(-1);
  form->SpeedButtonOK->click();
  EXPECT_EQ(messages_.back(), (ShownMessage{"错误提示", "请先选择账套"}));
  EXPECT_EQ(form->result(), 0);
}

TEST_F(LoginTest, WithoutSetupIniNothingIsTriedAndNoAccountSetCanBeChosen) {
  auto form = open();
  // There is no writeSetup here, so the window finds no settings and stops before connecting; both
  // lists stay empty.
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"错误提示", "没有找到连接文件 "}}));
  EXPECT_FALSE(TGlobal::GetInstance()->HasConnection());
  EXPECT_EQ(form->ComboBoxCasher->count(), 0);
  EXPECT_EQ(form->ComboboxUserCode->count(), 0);
  // With a name typed in, the missing account set is what remains to complain about.
  QTest::keyClicks(form->ComboboxUserCode->lineEdit(), "admin");
  form->SpeedButtonOK->click();
  EXPECT_EQ(messages_.back(), (ShownMessage{"错误提示", "请先选择账套"}));
}

TEST_F(LoginTest, AnUnreachableServerOpensTheNetworkDialogWhoseSettingsAreSavedAndTried) {
  tarvix::test::TakenPort closed;
  // The port was held to get a free number and is now let go, so nothing listens there and the
  // connection fails.
  closed.release();
  writeSetup("", closed.port);
  // Plays the user inside the modal dialog: it checks the settings shown, enters the server's real
  // port, tests the connection and confirms. The ASSERT leaves only this lambda, not the test.
  onModal_ = [this](TForm* form) {
    auto* dialog = qobject_cast<TFormLoginSetup*>(form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->EditServer->text(), "127.0.0.1");
    EXPECT_EQ(dialog->RzSpinEditPort->value(), closed_);
    EXPECT_FALSE(dialog->EditComputerName->text().isEmpty());
    dialog->RzSpinEditPort->setValue(server_.port());
    dialog->ButtonTestConn->click();
    dialog->ButtonOK->click();
  };
  // Must be set before open(), because the hook reads it while the window is still connecting.
  closed_ = closed.port;
  auto form = open();
  EXPECT_EQ(modals_, std::vector<std::string>{"FormLoginSetup"});
  // The one message comes from the test button; the failed first connection opens the dialog
  // without a box of its own.
  EXPECT_EQ(messages_, (std::vector<ShownMessage>{{"", "连接成功！"}}));
  EXPECT_EQ(form->ComboBoxCasher->currentText(), "Tarvix精简版");
  // The corrected port is read back from the file, so it was saved and not only used.
  EXPECT_EQ(TSetupInfo(root()).Port, server_.port());
}

TEST_F(LoginTest, TheNetworkDialogChecksItsInputAndCancelChangesNothing) {
  writeSetup();
  auto form = open();
  onModal_ = [this](TForm* form) {
    auto* dialog = qobject_cast<TFormLoginSetup*>(form);
    // Blanks alone count as no server.
    dialog->EditServer->setText("  ");
    dialog->ButtonOK->click();
    EXPECT_EQ(messages_.back(), (ShownMessage{"错误提示", "服务器不能为空"}));
    dialog->EditServer->setText("10.1.1.1");
    // A spin box has no empty value, so the text of its inner line edit is cleared to get an empty
    // port.
    dialog->RzSpinEditPort->findChild<QLineEdit*>()->clear();
    dialog->ButtonOK->click();
    EXPECT_EQ(messages_.back(), (ShownMessage{"错误提示", "端口不能为空"}));
    // Both refusals leave the dialog unaccepted, so the input can be corrected before Cancel ends
    // it.
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    dialog->ButtonCancel->click();
  };
  form->SpeedButtonSetup->click();
  EXPECT_EQ(TSetupInfo(root()).Server, "127.0.0.1");
}

TEST_F(LoginTest, AScrambledServerIsShownPlainAndScrambledAgainWithItsKey) {
  writeSetup();
  {
    // Writes the scrambled address together with its key, as the window must find them. The block
    // ends before the window opens, so the window works from the saved file.
    TSetupInfo setup(root());
    setup.ServerKey = "密钥";
    setup.Server = TUtils::EncryptString("127.0.0.1", "密钥");
    setup.Save();
  }
  auto form = open();
  EXPECT_EQ(form->ComboBoxCasher->currentText(), "Tarvix精简版");  // the address unscrambled
  onModal_ = [](TForm* form) {
    auto* dialog = qobject_cast<TFormLoginSetup*>(form);
    EXPECT_EQ(dialog->EditServer->text(), "127.0.0.1");
    dialog->EditServer->setText("localhost");
    dialog->ButtonOK->click();
  };
  form->SpeedButtonSetup->click();
  const TSetupInfo saved(root());
  EXPECT_EQ(saved.ServerKey, "密钥");
  // Two checks belong together: the address in the file is not plain text, and the key kept from
  // before still turns it back into "localhost".
  EXPECT_NE(saved.Server, "localhost");
  EXPECT_EQ(TUtils::UnEncryptString(saved.Server, "密钥"), "localhost");
  EXPECT_EQ(form->ComboBoxCasher->count(), 1);  // reached again under the new name
}

TEST_F(LoginTest, AServerThatDoesNotUnscrambleOpensTheNetworkDialog) {
  writeSetup("ServerKey=k\r\n");
  // The text was not made with the key "k", so it cannot be turned back into an address.
  TSetupInfo broken(root());
  broken.Server = "not scrambled";
  broken.ServerKey = "k";
  broken.Save();
  // Set before open() because the dialog appears during the connection. It shows an empty server,
  // not the unreadable text, and after Cancel no account set is listed.
  onModal_ = [](TForm* form) {
    auto* dialog = qobject_cast<TFormLoginSetup*>(form);
    EXPECT_EQ(dialog->EditServer->text(), "");
    dialog->ButtonCancel->click();
  };
  auto form = open();
  EXPECT_EQ(modals_, std::vector<std::string>{"FormLoginSetup"});
  EXPECT_EQ(form->ComboBoxCasher->count(), 0);
}

TEST_F(LoginTest, APortOverrideIsUsedAndSavedWithTheNextLogin) {
  // The file names port 1 and the call names the real one. The account set can only come from the
  // real server, so finding it proves that the override was used.
  writeSetup("", 1);
  auto form = open(server_.port());
  EXPECT_EQ(form->ComboBoxCasher->count(), 1);
  logIn(*form, "admin", "admin");
  // After the login the file holds the override in place of the 1 it started with.
  EXPECT_EQ(TSetupInfo(root()).Port, server_.port());
}

// ---- client files

namespace {

// Tests the download apart from the window: the constructor logs in through the test's own
// connection, and update() then calls UpdateClientFiles directly. Two tests at the end go through
// the login form again, to see how it reports a failure.
class ClientFilesTest : public ClientRootTest {
 protected:
  ClientFilesTest() {
    writeSetup();
    connection_ = tarvix::test::connectThroughBrellin(*TGlobal::GetInstance(), server_.port(), bin().string());
    EXPECT_TRUE(tarvix::test::loginThroughBrellin(*TGlobal::GetInstance(), connection_, "admin", "admin"));
  }

  // An empty department offers the file to everyone. The values go into the statement as they are,
  // so none may contain a single quote. The version is the same for each row, which leaves the
  // date to mark a change.
  void addFile(const std::string& path, const std::string& name, const std::string& date, const std::string& content,
               const std::string& department = "") {
    server_.exec("INSERT INTO Sys_ClientUpdate (vFilePath, vFileName, dFileDate, vDepartment, vVersion, imgFile) VALUES ('" +
                 path + "', '" + name + "', '" + date + "', '" + department + "', '1.0', '" + content + "')");
  }
  // The number identifies the row when its content is loaded, as "iNo=" plus the number. A name
  // without a row makes at(0) throw.
  int number(const std::string& name) {
    return static_cast<int>(
        rows("SELECT iNo FROM Sys_ClientUpdate WHERE vFileName = '" + name + "'").rows.at(0).at(0).asInteger());
  }

  // The setup is read from the file on each call, so a second update knows only the records the
  // first one saved. The member keeps it alive for checks after the call. The user's department is
  // always "总经办".
  TClientFileUpdate update(TracingConnection& traced) {
    setup_ = std::make_unique<TSetupInfo>(root());
    return UpdateClientFiles(traced, *setup_, root(), "总经办");
  }

  std::unique_ptr<TSetupInfo> setup_;
};

}  // namespace

TEST_F(ClientFilesTest, ChangedFilesAreReplacedAndRecordedUnchangedOnesAreNotFetched) {
  addFile("bin", "a.dat", "2026-03-01 10:00:00", "A1");
  addFile("REDav\\新", "b.dat", "2026-03-01 10:00:00", "B1", "总经办");
  addFile("bin", "c.dat", "2026-03-01 10:00:00", "C1", "销售部");  // another department's
  addFile("", "d.dat", "2026-03-01 10:00:00", "D1");                // the root itself
  // An older file with unusual permissions is there already: the content must be replaced and the
  // permissions 0750 must survive.
  std::ofstream(bin() / "a.dat") << "old";
  fs::permissions(bin() / "a.dat", fs::perms(0750));
  TracingConnection traced(connection_);
  TClientFileUpdate result = update(traced);
  EXPECT_EQ(result.Outcome, TClientFileUpdate::TOutcome::Done) << result.Message;
  // Names are recorded with backslashes as folder, backslash and file name, so a file of the root
  // begins with one: "\d.dat". The file of the other department is missing.
  EXPECT_EQ(result.Written, (std::vector<std::string>{"bin\\a.dat", "REDav\\新\\b.dat", "\\d.dat"}));
  EXPECT_EQ(tarvix::test::fileBytes(bin() / "a.dat"), "A1");
  EXPECT_EQ(fs::status(bin() / "a.dat").permissions(), fs::perms(0750));
  EXPECT_EQ(tarvix::test::fileBytes(root() / "REDav" / "新" / "b.dat"), "B1");  // the folder made
  EXPECT_EQ(tarvix::test::fileBytes(root() / "d.dat"), "D1");
  EXPECT_FALSE(fs::exists(bin() / "c.dat"));
  EXPECT_FALSE(setup_->UpdateRecord("bin\\a.dat").empty());

  // Nothing changed: nothing fetched. A new date on the same version: fetched again.
  traced.streamsLoaded.clear();
  // The records of the first run match the rows, so the second run neither writes a file nor loads
  // a stream.
  result = update(traced);
  EXPECT_TRUE(result.Written.empty());
  EXPECT_TRUE(traced.streamsLoaded.empty());
  // Date and content change while the version stays "1.0"; the new date alone must be enough for a
  // new download.
  server_.exec("UPDATE Sys_ClientUpdate SET dFileDate = '2026-03-09 08:00:00', imgFile = 'A2' WHERE vFileName = 'a.dat'");
  result = update(traced);
  EXPECT_EQ(result.Written, std::vector<std::string>{"bin\\a.dat"});
  // The trace shows that just the changed row was loaded, not the other files again.
  EXPECT_EQ(traced.streamsLoaded, std::vector<std::string>{"iNo=" + std::to_string(number("a.dat"))});
  EXPECT_EQ(tarvix::test::fileBytes(bin() / "a.dat"), "A2");
}

TEST_F(ClientFilesTest, AFailedDownloadKeepsTheOldFileAndEndsTheUpdate) {
  addFile("bin", "first.dat", "2026-03-01", "F1");
  addFile("bin", "broken.dat", "2026-03-01", "new");
  addFile("bin", "later.dat", "2026-03-01", "L1");
  std::ofstream(bin() / "broken.dat") << "the old content";
  TracingConnection traced(connection_);
  // Loading the content of this one row fails as if the connection had been lost; the rows before
  // and after it are sound.
  traced.brokenStreamWhere = "iNo=" + std::to_string(number("broken.dat"));
  const TClientFileUpdate result = update(traced);
  EXPECT_EQ(result.Outcome, TClientFileUpdate::TOutcome::FileFailed);
  EXPECT_EQ(result.Message, "LoadStreamComm: 连接已断开.");
  EXPECT_EQ(result.Written, std::vector<std::string>{"bin\\first.dat"});
  // What was finished before the failure stays. The file that failed keeps its old content, no
  // temporary file is left beside it, and the files after it are not tried.
  EXPECT_EQ(tarvix::test::fileBytes(bin() / "first.dat"), "F1");
  EXPECT_EQ(tarvix::test::fileBytes(bin() / "broken.dat"), "the old content");
  EXPECT_FALSE(fs::exists(bin() / "broken.dat.tmp~"));
  EXPECT_FALSE(fs::exists(bin() / "later.dat"));
  const TSetupInfo saved(root());
  EXPECT_EQ(saved.UpdateRecord("bin\\broken.dat"), "");  // tried again at the next login
  EXPECT_EQ(saved.UpdateRecord("bin\\later.dat"), "");
}

TEST_F(ClientFilesTest, NamesLeavingTheRootAreRefusedLikeAFileThatCannotBeWritten) {
  // Each pair leads out of the root in its own way: a parent folder, a way up through bin, an
  // absolute path, a file name that starts with a separator, and a drive letter.
  for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{
           {"..", "x"}, {"bin\\..\\..", "x"}, {"/etc", "x"}, {"", "\\x"}, {"C:\\Windows", "x"}}) {
    // Emptying the table leaves each round with just its own bad name, followed by one good file.
    server_.exec("DELETE FROM Sys_ClientUpdate");
    addFile(path, name, "2026-03-01", "X");
    addFile("bin", "after.dat", "2026-03-01", "A");
    TracingConnection traced(connection_);
    const TClientFileUpdate result = update(traced);
    EXPECT_EQ(result.Outcome, TClientFileUpdate::TOutcome::FileFailed) << path << "\\" << name;
    EXPECT_NE(result.Message.find("路径"), std::string::npos) << result.Message;
    // The name is refused before its content is requested, and the good file after it is not
    // fetched either.
    EXPECT_TRUE(traced.streamsLoaded.empty());
    EXPECT_FALSE(fs::exists(bin() / "after.dat"));
  }
  // With the root as the starting point, ".." and "bin\..\.." would both have put "x" here.
  EXPECT_FALSE(fs::exists(root().parent_path() / "x"));
}

TEST_F(ClientFilesTest, TheLoginReportsAFileFailureAndStaysOpen) {
  addFile("..", "x", "2026-03-01", "X");
  TFormLoginSuperServer form;
  form.InitConnection(0);
  QTest::keyClicks(form.ComboboxUserCode->lineEdit(), "admin");
  QTest::keyClicks(form.EditPassword, "admin");
  // The user and password are right, so the failure comes from the file list, whose only row names
  // a path outside the root.
  form.SpeedButtonOK->click();
  EXPECT_EQ(form.result(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].Msg.find("路径不能含有"), std::string::npos);
}

TEST_F(ClientFilesTest, AListThatCannotBeReadIsShownAndTheLoginEnds) {
  // Checking the password does not need this table, so the login gets as far as reading the list
  // of files and fails there with a single message.
  server_.exec("DROP TABLE Sys_ClientUpdate");
  TFormLoginSuperServer form;
  form.InitConnection(0);
  QTest::keyClicks(form.ComboboxUserCode->lineEdit(), "admin");
  QTest::keyClicks(form.EditPassword, "admin");
  form.SpeedButtonOK->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Msg, "GetRemoteQuery: 无法返回数据.");  // the remote failure, as the connection names it
}

TEST_F(LoginTest, AProviderThatDoesNotLoadIsReportedAndTheWindowStays) {
  writeSetup();
  // Removing the file first gives the new one its own inode. Writing into the old one would change
  // a library this process may have mapped, or the target of a link.
  fs::remove(bin() / "libBrellin.so");
  std::ofstream(bin() / "libBrellin.so") << "not a library";
  auto form = open();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].Msg.find("不能加载连接组件"), std::string::npos) << messages_[0];
  EXPECT_EQ(form->ComboBoxCasher->count(), 0);
}
