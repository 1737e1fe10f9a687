// The desktop configuration of setting.ini: link values, plug-in files, the poll period, the
// re-login program, the toolbar plan and the default links.

#include "client/desktopsettings.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Text goes straight into the IniFile, so a test states its settings inline and needs no
// setting.ini on disk.
tarvix::text::IniFile Settings(const char* text) {
  tarvix::text::IniFile ini;
  ini.setText(text);
  return ini;
}

// The parent folders come first because an ofstream does not create them. The stream is a
// temporary, so the file is written and closed when the statement ends.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

}  // namespace

TEST(DesktopSettings, LinkValues) {
  const TLinkValue full = ParseLinkValue("Function=报表管理.报表中心##Applink=app://OpenReport##ImageName=App-no3D.ico");
  EXPECT_EQ(full.Function, "报表管理.报表中心");
  EXPECT_EQ(full.Applink, "app://OpenReport");
  EXPECT_EQ(full.ImageName, "App-no3D.ico");
  // The key matches in lower case too, and only the first "=" splits key from value: "?A=1" stays
  // part of the link.
  const TLinkValue partial = ParseLinkValue("applink=app://Guide?A=1");
  EXPECT_EQ(partial.Function, "");
  EXPECT_EQ(partial.Applink, "app://Guide?A=1");
  EXPECT_EQ(ParseLinkValue("").Applink, "");
}

TEST(DesktopSettings, PackagesPeriodAndReloginProgram) {
  const tarvix::text::IniFile served = Settings(
      "[Package]\r\nGui=Guide.dll\r\nEmpty=\r\nCRM=Quendra.dll\r\n[MSG]\r\nSECOND=60\r\n[ReStartApp]\r\nname=Tarvix.exe\r\n");
  // An entry without a value is left out, and the rest keep the order of the section.
  EXPECT_EQ(PackageFiles(served), (std::vector<std::string>{"Guide.dll", "Quendra.dll"}));
  EXPECT_EQ(MessagePeriodSeconds(served), 60);
  EXPECT_EQ(ReStartAppName(served), "Tarvix.exe");
  const tarvix::text::IniFile bare = Settings("[MSG]\r\nSECOND=0\r\n");
  // A period of 0 is treated like a missing one: both give 300 seconds.
  EXPECT_EQ(MessagePeriodSeconds(bare), 300);
  EXPECT_EQ(MessagePeriodSeconds(Settings("")), 300);
  EXPECT_EQ(ReStartAppName(bare), "..\\Tarvix.exe");
}

TEST(DesktopSettings, ReloginProgramIsLookedForBesideTheClientThenInTheRoot) {
  tarvix::test::ScratchFolder root;
  const fs::path bin = root.path / "bin";
  Touch(root.path / "Tarvix");
  Touch(bin / "Helper");
  EXPECT_EQ(ReStartProgram("Tarvix.exe", bin, root.path), fs::canonical(root.path / "Tarvix"));
  // Taken from bin, "..\" leads to the root, so the backslash has to work as a separator here as
  // well.
  EXPECT_EQ(ReStartProgram("..\\Tarvix.exe", bin, root.path), fs::canonical(root.path / "Tarvix"));
  // Neither the extension nor the file name depends on case: "helper.EXE" loses its extension and
  // then finds "Helper".
  EXPECT_EQ(ReStartProgram("helper.EXE", bin, root.path), fs::canonical(bin / "Helper"));
  // No match and no name both give an empty path, not a folder.
  EXPECT_EQ(ReStartProgram("Missing.exe", bin, root.path), fs::path());
  EXPECT_EQ(ReStartProgram("", bin, root.path), fs::path());
}

TEST(DesktopSettings, ToolbarPlanLeavesNoGapAndTakesPicturesByExactExtension) {
  tarvix::test::ScratchFolder root;
  Touch(root.path / "images" / "a.ico");
  Touch(root.path / "images" / "b.bmp");
  Touch(root.path / "images" / "C.ICO");
  Touch(root.path / "images" / "d.png");
  const tarvix::text::IniFile served = Settings(
      "[Buttons]\r\n"
      "开始=Applink=app://Guide##ImageName=a.ico\r\n"
      "拒绝=Function=系统.禁止##Applink=app://No##ImageName=a.ico\r\n"
      "位图=Function=系统.允许##Applink=app://Yes##ImageName=b.bmp\r\n"
      "大写=Applink=app://Upper##ImageName=C.ICO\r\n"
      "=Applink=app://NoCaption\r\n"
      "其他=ImageName=d.png\r\n"
      "缺图=ImageName=missing.ico\r\n"
      "越界=ImageName=..\\..\\a.ico\r\n");
  // This check refuses an empty name too, so "开始", which has no Function, shows that entries
  // without one are not put to it.
  const auto check = [](const std::string& name) { return name == "系统.允许"; };
  // Eight entries give six buttons: "拒绝" fails the check and one entry has no caption. Positions
  // count only the buttons kept, Left = 10 + 91 * index, so "位图" moves up to 101 and the last
  // stands at 10 + 91 * 5 = 465.
  const std::vector<TToolButtonPlan> plan = PlanToolButtons(served.readSectionValues("Buttons"), check, root.path);
  using P = TToolButtonPlan::TPicture;
  const struct {
    const char* caption;
    const char* link;
    int left;
    P picture;
  } expected[] = {
      {"开始", "app://Guide", 10, P::Icon},  {"位图", "app://Yes", 101, P::Bitmap},
      {"大写", "app://Upper", 192, P::None}, {"其他", "", 283, P::None},
      {"缺图", "", 374, P::None},            {"越界", "", 465, P::None},
  };
  // The loop indexes both lists by the plan's size, so a different size must stop the test here.
  ASSERT_EQ(plan.size(), std::size(expected));
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(plan[i].Caption, expected[i].caption);
    EXPECT_EQ(plan[i].Applink, expected[i].link);
    EXPECT_EQ(plan[i].Left, expected[i].left);
    // A picture that cannot be used costs the button only its picture. "C.ICO" exists but its
    // extension is in capitals, and "..\..\a.ico" points out of the images folder.
    EXPECT_EQ(plan[i].Picture, expected[i].picture) << expected[i].caption;
  }
  EXPECT_EQ(fs::canonical(plan[0].ImageFile), fs::canonical(root.path / "images" / "a.ico"));
}

TEST(DesktopSettings, DefaultLinksPassTheRightCheck) {
  const tarvix::text::IniFile served = Settings(
      "[Default]\r\nGuide=Applink=app://Guide\r\nNo=Function=系统.禁止##Applink=app://No\r\n"
      "Yes=Function=系统.允许##Applink=app://Yes\r\nEmpty=Function=系统.允许\r\n");
  const auto check = [](const std::string& name) { return name == "系统.允许"; };
  // "Empty" passes the check but has no Applink, so it stays in the list as an empty string; only
  // the refused "No" drops out.
  EXPECT_EQ(DefaultAppLinks(served.readSectionValues("Default"), check),
            (std::vector<std::string>{"app://Guide", "app://Yes", ""}));
}
