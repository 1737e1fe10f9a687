#pragma once

// The desktop configuration the server serves as setting.ini: the plug-in files, the toolbar
// buttons and default links (values of name=value pairs joined by "##"), the message poll
// period and the program a re-login starts.

#include "platform/text/inifile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A Buttons or Default value: "Function=…##Applink=…##ImageName=…", each part optional.
struct TLinkValue {
  std::string Function;  // when given, the user must have the right to it
  std::string Applink;
  std::string ImageName;
};
TLinkValue ParseLinkValue(std::string_view Value);

// The plug-in file of every [Package] line in order (the text after "="); empty ones are left out.
std::vector<std::string> PackageFiles(const tarvix::text::IniFile& Settings);
// [MSG] SECOND when above 0, else 300.
int MessagePeriodSeconds(const tarvix::text::IniFile& Settings);
// [ReStartApp] name, "..\Tarvix.exe" when missing or empty.
std::string ReStartAppName(const tarvix::text::IniFile& Settings);

// The program a re-login starts: the name the Windows way ("Tarvix.exe", "..\Tarvix.exe") as a
// file here, looked for below the program's folder, then below the installation root; empty
// when neither holds it.
std::filesystem::path ReStartProgram(std::string_view Name, const std::filesystem::path& ProgramFolder,
                                     const std::filesystem::path& Root);

// A toolbar button as CreateToolButtons lays it out.
struct TToolButtonPlan {
  enum class TPicture { None, Icon, Bitmap };
  std::string Caption;
  std::string Applink;
  std::filesystem::path ImageFile;  // set when Picture is not None
  TPicture Picture = TPicture::None;
  int Left = 0;
};

using TRightCheck = std::function<bool(const std::string& FunctionName)>;

// One button per [Buttons] line with a caption whose Function (if any) passes the check, from
// x 10 in steps of 91, so a refused line leaves no gap. A picture is root + "Images\" + ImageName
// when that file exists and its name ends in ".ico" or ".bmp", letter case exactly so.
std::vector<TToolButtonPlan> PlanToolButtons(const tarvix::text::StringList& Lines, const TRightCheck& Check,
                                             const std::filesystem::path& Root);
// The Applink of every [Default] line whose Function (if any) passes the check, empty ones too.
std::vector<std::string> DefaultAppLinks(const tarvix::text::StringList& Lines, const TRightCheck& Check);
