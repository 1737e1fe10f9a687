// setup.ini: what TSetupInfo reads and writes, in GB18030 with CR LF, and what it leaves alone.

#include "client/setupinfo.h"
#include "platform/text/encoding.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Checks TSetupInfo against a setup.ini in a scratch folder of each test's own. A test writes the
// file or leaves it out, constructs the object, changes fields or the user list and calls Save.
// Results are mostly read back through a second TSetupInfo, an IniFile or the raw bytes, because
// the first object would show the assigned values whether or not they reached the disk.
// SetUpdateRecord reaches the file without a Save.
void WriteText(const fs::path& file, const std::string& utf8) {
  ASSERT_TRUE(tarvix::text::writeGb18030File(file, utf8));
}

}  // namespace

TEST(SetupInfo, MissingFileReadsNothingAndTheFirstSaveCreatesIt) {
  tarvix::test::ScratchFolder root;
  TSetupInfo setup(root.path);
  // With no file the fields stay empty or zero; the fallbacks for missing keys, such as port 80,
  // apply only once a file exists.
  EXPECT_FALSE(setup.FileExists());
  EXPECT_EQ(setup.DllName, "");
  EXPECT_EQ(setup.Server, "");
  EXPECT_EQ(setup.Port, 0);
  EXPECT_EQ(setup.UserList.count(), 0u);

  setup.Server = "10.0.0.5";
  setup.Port = 20800;
  setup.Save();
  EXPECT_TRUE(setup.FileExists());
  // DllName was never assigned, yet the reread gives the same value as any existing file that
  // lacks the key.
  const TSetupInfo again(root.path);
  EXPECT_EQ(again.Server, "10.0.0.5");
  EXPECT_EQ(again.Port, 20800);
  EXPECT_EQ(again.DllName, "Brellin.dll");  // so the next start finds its provider
  EXPECT_EQ(again.LoginType, "广域网");
}

TEST(SetupInfo, DefaultsOfKeysMissingFromAnExistingFile) {
  tarvix::test::ScratchFolder root;
  WriteText(root.path / "SETUP.INI", "[Login]\r\n");  // found in any letter case
  const TSetupInfo setup(root.path);
  EXPECT_TRUE(setup.FileExists());
  EXPECT_EQ(setup.LoginType, "广域网");
  EXPECT_EQ(setup.DllName, "Brellin.dll");
  EXPECT_EQ(setup.Server, "127.0.0.1");
  EXPECT_EQ(setup.ServerKey, "");
  EXPECT_EQ(setup.Port, 80);
  EXPECT_EQ(setup.Casher, "");
  EXPECT_EQ(setup.UserName, "admin");
  EXPECT_EQ(setup.CurrentLoginType, 0);
  EXPECT_EQ(setup.CurrentServer, "");
  EXPECT_EQ(setup.CurrentPort, 0);
}

TEST(SetupInfo, RoundTripKeepsChineseAndEverySectionItDoesNotOwn) {
  tarvix::test::ScratchFolder root;
  const fs::path file = root.path / "setup.ini";
  WriteText(file,
            "[WebUpdate]\r\nURL=http://升级.example/update.inf\r\n"
            "[MainApp]\r\nAppName=bin/Moxbel\r\nParam=token /msg 你好\r\n"
            "[Login]\r\nCasher=Tarvix精简版\r\nUserName=张三\r\nPort=20800\r\n"
            "[LoginUserList]\r\nfirst=张三\r\nsecond=lisi\r\n");
  TSetupInfo setup(root.path);
  EXPECT_EQ(setup.Casher, "Tarvix精简版");
  EXPECT_EQ(setup.UserList.strings(), (std::vector<std::string>{"张三", "lisi"}));  // values, whatever the keys
  // A new name goes to the front, so 王五 ends up ahead of the two names read from the file.
  setup.AddRecentUser("王五");
  setup.AddRecentUser("LISI");  // already there, letter case aside: keeps its place
  setup.Save();

  // The raw bytes are searched because reading back through the same class would not show a wrong
  // encoding or line ending.
  const std::string bytes = tarvix::test::fileBytes(file);
  EXPECT_NE(bytes.find(tarvix::text::toGb18030("Casher=Tarvix精简版\r\n")), std::string::npos);
  EXPECT_NE(bytes.find(tarvix::text::toGb18030("[WebUpdate]\r\nURL=http://升级.example/update.inf\r\n")),
            std::string::npos);
  EXPECT_NE(bytes.find(tarvix::text::toGb18030("Param=token /msg 你好\r\n")), std::string::npos);
  const TSetupInfo again(root.path);
  EXPECT_EQ(again.UserName, "张三");
  EXPECT_EQ(again.Port, 20800);
  // Adding LISI neither moved the entry nor changed its spelling.
  EXPECT_EQ(again.UserList.strings(), (std::vector<std::string>{"王五", "张三", "lisi"}));
}

TEST(SetupInfo, LinesWrittenSinceTheFileWasReadStay) {
  tarvix::test::ScratchFolder root;
  const fs::path file = root.path / "setup.ini";
  WriteText(file, "[WebUpdate]\r\nURL=\r\n[Login]\r\nPort=20800\r\n");
  // At this point the object has seen an empty URL; writing back that first view of the file would
  // wipe the address set below.
  TSetupInfo setup(root.path);
  // While the login window is open an administrator points the launcher at an update.
  WriteText(file, "[WebUpdate]\r\nURL=http://升级.example/update.inf\r\n[Login]\r\nPort=20800\r\n");
  setup.Casher = "Tarvix精简版";
  setup.Save();
  // The section is appended after Save, so SetUpdateRecord too has to work from the file as it now
  // stands, not from what Save left.
  WriteText(file, tarvix::text::readGb18030File(file).text + "[MainApp]\r\nAppName=bin/Moxbel\r\n");
  setup.SetUpdateRecord("bin\\a.dat", "2026-03-05");

  const tarvix::text::IniFile ini(file);
  EXPECT_EQ(ini.readString("WebUpdate", "URL", ""), "http://升级.example/update.inf");
  EXPECT_EQ(ini.readString("MainApp", "AppName", ""), "bin/Moxbel");
  EXPECT_EQ(ini.readString("Login", "Casher", ""), "Tarvix精简版");
  EXPECT_EQ(ini.readString("UpdateRecord", "bin\\a.dat", ""), "2026-03-05");
}

TEST(SetupInfo, FifteenRecentUsersAreWrittenAndHigherKeysStay) {
  tarvix::test::ScratchFolder root;
  std::string text = "[LoginUserList]\r\n";
  for (int i = 0; i < 20; ++i) text += std::to_string(i) + "=old" + std::to_string(i) + "\r\n";
  WriteText(root.path / "setup.ini", text);
  TSetupInfo setup(root.path);
  // Reading has no limit of fifteen: all twenty entries are loaded, and only writing stops there.
  ASSERT_EQ(setup.UserList.count(), 20u);
  // Clearing removes the old names from memory, so any old name found after Save must have stayed
  // in the file itself.
  setup.UserList.clear();
  for (int i = 0; i < 20; ++i) setup.UserList.add("new" + std::to_string(i));
  setup.Save();
  tarvix::text::IniFile ini(root.path / "setup.ini");
  EXPECT_EQ(ini.readString("LoginUserList", "0", ""), "new0");
  // Keys 0 to 14 take the first fifteen names; new15 to new19 are dropped, and keys 15 to 19 keep
  // their old values.
  EXPECT_EQ(ini.readString("LoginUserList", "14", ""), "new14");
  EXPECT_EQ(ini.readString("LoginUserList", "15", ""), "old15");
  EXPECT_EQ(ini.readString("LoginUserList", "19", ""), "old19");
}

TEST(SetupInfo, TypedUserNameIsWrittenAsTyped) {
  tarvix::test::ScratchFolder root;
  TSetupInfo setup(root.path);
  setup.UserName = " admin ";
  setup.AddRecentUser(" admin ");
  setup.Save();
  const std::string bytes = tarvix::test::fileBytes(root.path / "setup.ini");
  // The CR LF in the search text pins down the trailing blank, which a reader that trims values
  // would hide.
  EXPECT_NE(bytes.find("UserName= admin \r\n"), std::string::npos);
  EXPECT_NE(bytes.find("0= admin \r\n"), std::string::npos);
}

TEST(SetupInfo, DownloadRecordsAndSettingsShareOneObject) {
  tarvix::test::ScratchFolder root;
  WriteText(root.path / "setup.ini", "[Login]\r\nPort=20800\r\n");
  TSetupInfo setup(root.path);
  setup.SetUpdateRecord("bin\\a.dat", "2026-03-05");
  setup.Casher = "Tarvix精简版";
  setup.Save();
  // Records are set both before and after Save, so this fails if either kind of write drops what
  // the other stored.
  setup.SetUpdateRecord("bin\\b.dat", "2026-03-06");
  const TSetupInfo again(root.path);
  EXPECT_EQ(again.Casher, "Tarvix精简版");
  EXPECT_EQ(again.UpdateRecord("bin\\a.dat"), "2026-03-05");
  // The record is found in any letter case; a file without a record gives an empty text.
  EXPECT_EQ(again.UpdateRecord("BIN\\B.DAT"), "2026-03-06");
  EXPECT_EQ(again.UpdateRecord("bin\\c.dat"), "");
}
