/*
 * Turns the raw text of the desktop settings into values the shell can use directly. Toolbar and
 * default-link lines share one path: the value is split by ParseLinkValue, its Function is put to
 * the caller's right check, and what passes is laid out or collected. The other functions read
 * single settings with a fallback, or search the disk for the restart program. Nothing is kept
 * between calls.
 */
#include "client/desktopsettings.h"

#include "platform/text/pathresolver.h"
#include "platform/text/programname.h"
#include "platform/text/stringlist.h"

namespace fs = std::filesystem;

namespace {

constexpr int FirstButtonLeft = 10;
constexpr int ButtonStep = 91;

// A link that names no Function is open to everyone. One that names a Function is refused when
// Check is an empty std::function, so a missing check never grants a right.
bool Passes(const TLinkValue& Link, const TRightCheck& Check) {
  return Link.Function.empty() || (Check && Check(Link.Function));
}

}  // namespace

// Rewrites each "##" as a line break and lets StringList read the parts as name=value lines.
// "Function=A##Applink=B" becomes the lines "Function=A" and "Applink=B", giving {"A", "B", ""}.
TLinkValue ParseLinkValue(std::string_view Value) {
  std::string text;
  for (std::size_t from = 0;;) {
    const std::size_t at = Value.find("##", from);
    text.append(Value.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    text.append("\r\n");
    // Steps past both characters of the separator. After a trailing "##" this equals the length,
    // where substr still gives an empty piece and the loop ends.
    from = at + 2;
  }
  tarvix::text::StringList lines;
  lines.setText(text);
  return {lines.value("Function"), lines.value("Applink"), lines.value("ImageName")};
}

std::vector<std::string> PackageFiles(const tarvix::text::IniFile& Settings) {
  std::vector<std::string> files;
  const tarvix::text::StringList lines = Settings.readSectionValues("Package");
  for (std::size_t i = 0; i < lines.count(); ++i)
    if (std::string file = lines.valueFromIndex(i); !file.empty()) files.push_back(std::move(file));
  return files;
}

int MessagePeriodSeconds(const tarvix::text::IniFile& Settings) {
  const int seconds = Settings.readInteger("MSG", "SECOND", 0);
  // A missing entry reads as 0, so it takes the same way to 300 as a zero or negative one.
  return seconds > 0 ? seconds : 300;
}

std::string ReStartAppName(const tarvix::text::IniFile& Settings) {
  const std::string name = Settings.readString("ReStartApp", "name", "");
  return name.empty() ? "..\\Tarvix.exe" : name;
}

fs::path ReStartProgram(std::string_view Name, const fs::path& ProgramFolder, const fs::path& Root) {
  const std::string file = tarvix::text::programFileName(Name);
  if (file.empty()) return {};
  // The program's folder comes first, so it wins when both hold the file. An error while resolving
  // a candidate only moves the search on to the next folder.
  for (const fs::path& folder : {ProgramFolder, Root}) {
    std::error_code ec;
    const fs::path candidate =
        fs::weakly_canonical(tarvix::text::PathResolver(folder, tarvix::text::PathResolver::Scope::Anywhere).resolve(file), ec);
    if (!ec && fs::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

std::vector<TToolButtonPlan> PlanToolButtons(const tarvix::text::StringList& Lines, const TRightCheck& Check,
                                             const fs::path& Root) {
  std::vector<TToolButtonPlan> buttons;
  int left = FirstButtonLeft;
  for (std::size_t i = 0; i < Lines.count(); ++i) {
    TToolButtonPlan button;
    button.Caption = Lines.nameAt(i);
    // Lines are dropped before the position advances: of three lines with the second refused, the
    // buttons stand at 10 and 101.
    if (button.Caption.empty()) continue;
    const TLinkValue link = ParseLinkValue(Lines.valueFromIndex(i));
    if (!Passes(link, Check)) continue;
    button.Applink = link.Applink;
    button.Left = left;
    left += ButtonStep;
    const std::string& image = link.ImageName;
    const bool icon = image.ends_with(".ico"), bitmap = image.ends_with(".bmp");
    if (icon || bitmap) {
      try {
        const fs::path file = tarvix::text::PathResolver(Root).resolve("Images\\" + image);
        std::error_code ec;
        // A missing picture file leaves the picture at None, and the button is still added with
        // its caption.
        if (fs::is_regular_file(file, ec)) {
          button.ImageFile = file;
          button.Picture = icon ? TToolButtonPlan::TPicture::Icon : TToolButtonPlan::TPicture::Bitmap;
        }
      } catch (const tarvix::text::PathError&) {
        // A name leading out of the pictures' folder shows no picture.
      }
    }
    buttons.push_back(std::move(button));
  }
  return buttons;
}

std::vector<std::string> DefaultAppLinks(const tarvix::text::StringList& Lines, const TRightCheck& Check) {
  std::vector<std::string> links;
  for (std::size_t i = 0; i < Lines.count(); ++i) {
    const TLinkValue link = ParseLinkValue(Lines.valueFromIndex(i));
    if (Passes(link, Check)) links.push_back(link.Applink);
  }
  return links;
}
