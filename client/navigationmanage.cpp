/*
 * Rebuilds a static HTML page by copying a template and putting query output where its markers
 * stand. Build locates the page, its settings and its template, FindNavigationMarkers yields byte
 * ranges in the template, and MarkerOutput turns each range's marker into text through the
 * connection. Everything is gathered in memory and written after the last marker, so a query that
 * throws never reaches the write. Template bytes are copied unconverted while database text
 * becomes GB18030, so templates need that encoding too. User name, code and department come from
 * process-wide state that must be filled before a build.
 */
#include "client/navigationmanage.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"
#include "platform/text/sqlquote.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/global.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

namespace fs = std::filesystem;
using tarvix::text::quoted;

namespace {

constexpr const char* LineEnd = "\r\n";

void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
  // The search resumes behind the inserted text, so a replacement that contains From is not
  // expanded again and the loop ends. From must not be empty, as an empty string matches at every
  // position.
  for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
    Text.replace(at, From.size(), To);
}

std::string LowerAscii(std::string Text) {
  // Only the bytes A to Z change, so multi-byte characters stay whole and the length is the same.
  // WithoutText relies on this when it uses an offset from the lowered copy on the original.
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Text;
}

// Every occurrence of Part, in any letter case, removed.
std::string WithoutText(const std::string& Text, const std::string& Part) {
  std::string result = Text;
  const std::string part = LowerAscii(Part);
  // The lowered copy is made anew on each pass because erase shifts the offsets. Searching from
  // the start also catches a match formed by joining: "a.ht.htmlml" without ".html" becomes
  // "a.html", then "a". Part must not be empty, or the loop would not end.
  for (std::size_t at; (at = LowerAscii(result).find(part)) != std::string::npos;) result.erase(at, part.size());
  return result;
}

std::string ReadBytes(const fs::path& File) {
  // Binary mode keeps CR LF as stored. A file that cannot be opened gives an empty string, which
  // Build treats as a template with no marker.
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Gbk(const std::string& Utf8) { return tarvix::text::toGb18030(Utf8); }

std::string TableRow(const std::vector<std::string>& Cells) {
  std::string row = "<tr height=22px>";
  for (const std::string& cell : Cells) row += "<td>" + cell + "</td>";
  return row + "</tr>" + LineEnd;
}

}  // namespace

std::string ExpandProperties(const std::string& Text) { return TClientUtils::UpdateUserProperties(Text); }

std::string ReplaceUserPlaceholders(const std::string& Text) {
  const TGlobal& global = *TGlobal::GetInstance();
  std::string result = Text;
  ReplaceAll(result, "[%用户名称%]", global.Name);
  ReplaceAll(result, "[%用户代码%]", global.UserName);
  ReplaceAll(result, "[%部门名称%]", global.Department);
  return result;
}

std::vector<TNavigationMarker> FindNavigationMarkers(const std::string& Template) {
  static const std::regex marker(R"(<!--#Table=([A-Za-z0-9_]+)-->)");
  std::vector<TNavigationMarker> markers;
  for (auto it = std::sregex_iterator(Template.begin(), Template.end(), marker); it != std::sregex_iterator(); ++it) {
    // Position and length count bytes from the start of the template: in "ab<!--#Table=T1-->c" the
    // marker has position 2 and length 16.
    TNavigationMarker found{(*it)[1].str(), TNavigationMarker::TKind::Table, static_cast<std::size_t>(it->position()),
                            static_cast<std::size_t>(it->length())};
    // "CAPTION1" is a caption and "ALTER_A" an alternate table, while "caption1" falls through to
    // the plain table kind.
    if (found.Name.starts_with("CAPTION"))
      found.Kind = TNavigationMarker::TKind::Caption;
    else if (found.Name.starts_with("ALTER"))
      found.Kind = TNavigationMarker::TKind::AlternateTable;
    markers.push_back(std::move(found));
  }
  return markers;
}

std::string NavigationStatement(const std::string& MainData, bool Alternate) {
  const std::string department = quoted(TGlobal::GetInstance()->Department);
  // MainData goes in as a column name, so it is not quoted like the values. With no procedure set
  // for the department, the batch selects a single null under the column name 未设置, which
  // MarkerOutput looks for; change both together.
  return "declare  @p varchar (20)  select @P=" + MainData + (Alternate ? " from sys_nav where vdep=" : " from sys_nav where vDep=") +
         department + " if (@p is null or @p='') select null as 未设置 else exec @p  @user=" + quoted(szUserCode) +
         " ,@name=" + quoted(UserNameVar) + ", @vDep=" + department;
}

// The connection is borrowed and never deleted here, so it must stay valid for as long as pages
// are built.
TNavigationManage::TNavigationManage(fs::path Root, IConnection* Connection)
    : FRoot(std::move(Root)), FConnection(Connection) {}

fs::path TNavigationManage::DefaultPage() const {
  return tarvix::text::PathResolver(FRoot).resolve("wwwroot\\default.html");
}

void TNavigationManage::Build(const std::string& PagePath) {
  const tarvix::text::PathResolver files(FRoot, tarvix::text::PathResolver::Scope::Anywhere);
  const fs::path page = PagePath.empty() ? DefaultPage() : files.resolve(PagePath);
  if (!fs::is_regular_file(page)) return;
  // The page's own settings and template when they exist, else the defaults.
  const std::string root = FRoot.string() + (FRoot.string().ends_with('/') ? "" : "/");
  // With the root "/srv/app/", the page "/srv/app/wwwroot/news/a.html" gives "news/a", and its own
  // settings are then looked for as "news/a.ini".
  const std::string name = WithoutText(WithoutText(page.string(), root + "wwwroot/"), ".html");
  const auto pageFile = [&](const std::string& extension, const char* fallback) {
    // Settings and template fall back separately, so a page with its own template may still run
    // under the default settings.
    const fs::path own = files.resolve(root + "wwwRoot/" + name + extension);
    return fs::is_regular_file(own) ? own : files.resolve(root + "wwwRoot/" + fallback);
  };
  const tarvix::text::IniFile settings(pageFile(".ini", "Default.ini"));
  const fs::path templateFile = pageFile(".txt", "Default.txt");
  if (!settings.readBool("System", "BuildHtml", false) || !fs::is_regular_file(templateFile)) return;

  const std::string text = ReadBytes(templateFile);
  const std::vector<TNavigationMarker> markers = FindNavigationMarkers(text);
  if (markers.empty()) return;
  std::string output;
  // Template bytes before this offset are already copied or replaced by marker output. With a
  // marker at 2 of length 16, bytes 0 and 1 are copied, the output follows, and copying goes on at
  // 18.
  std::size_t copied = 0;
  for (const TNavigationMarker& marker : markers) {
    output.append(text, copied, marker.Position - copied);
    output += MarkerOutput(marker, settings.readString(marker.Name, "MainData", ""));
    copied = marker.Position + marker.Length;
  }
  output.append(text, copied);
  tarvix::text::writeFileReplacing(page, output);
}

std::string TNavigationManage::MarkerOutput(const TNavigationMarker& Marker, const std::string& MainData) {
  std::unique_ptr<TClientDataSet> rows;
  if (Marker.Kind == TNavigationMarker::TKind::Caption) {
    // For a caption MainData is a whole query, not a column name. The first field of each row
    // becomes one line, with no table around it.
    rows = FConnection->OpenQuery(ReplaceUserPlaceholders(MainData));
    std::string lines;
    for (rows->first(); !rows->eof(); rows->next()) lines += Gbk(rows->field(0).asString()) + LineEnd;
    return lines;
  }
  const bool alternate = Marker.Kind == TNavigationMarker::TKind::AlternateTable;
  // Placeholders are replaced in the finished batch, so those inside MainData are expanded as
  // well.
  const std::string statement = ReplaceUserPlaceholders(NavigationStatement(MainData, alternate));
  if (alternate) {
    rows.reset(FConnection->NewClientDataSet(nullptr));
    FConnection->RefreshQuery(rows.get(), statement);
  } else {
    rows = FConnection->OpenQuery(statement);
  }
  // The order matters: field(0) is read only once the dataset is known to be open and to have a
  // field. The name test is needed because the 未设置 result has one row and would not count as
  // empty. An empty answer simply drops the marker from the page.
  if (!rows->active() || rows->fieldCount() == 0 || rows->field(0).fieldName() == "未设置" || rows->isEmpty())
    return {};
  std::string table = std::string("<table>") + LineEnd;
  // An alternate table has no caption row, only data rows.
  if (!alternate) {
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < rows->fieldCount(); ++i) captions.push_back(Gbk(rows->field(i).displayLabel()));
    table += TableRow(captions);
  }
  for (rows->first(); !rows->eof(); rows->next()) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < rows->fieldCount(); ++i) cells.push_back(Gbk(rows->field(i).asString()));
    table += TableRow(cells);
  }
  return table + "</table>" + LineEnd;
}
