#pragma once

// Navigation pages: an .html page below wwwroot rebuilt from its template, whose markers
// "<!--#Table=NAME-->" become tables filled by the stored procedure that sys_nav names for the
// user's department (section NAME, key MainData of the page's settings). The page is rebuilt
// only when its settings allow it, and replaced whole: a failure leaves the old page.

#include <filesystem>
#include <string>
#include <vector>

class IConnection;

// Every "[%Properties.<name>%]" replaced by the user's property (names without regard to case);
// placeholders of properties the user lacks stay.
std::string ExpandProperties(const std::string& Text);
// "[%用户名称%]", "[%用户代码%]" and "[%部门名称%]" replaced by the user's name, code and
// department, exact case.
std::string ReplaceUserPlaceholders(const std::string& Text);

struct TNavigationMarker {
  enum class TKind { Table, AlternateTable, Caption };
  std::string Name;
  TKind Kind = TKind::Table;
  std::size_t Position = 0;  // of the marker in the template
  std::size_t Length = 0;
};
// The markers of a template from left to right; "CAPTION…" and "ALTER…" (exact case) give the
// caption and alternate kinds.
std::vector<TNavigationMarker> FindNavigationMarkers(const std::string& Template);

// The batch that runs the procedure named by sys_nav's column MainData for the department.
std::string NavigationStatement(const std::string& MainData, bool Alternate);

class TNavigationManage {
 public:
  // Pages below Root; statements through Connection.
  TNavigationManage(std::filesystem::path Root, IConnection* Connection);

  // The default page, root + "wwwroot\default.html".
  std::filesystem::path DefaultPage() const;
  // Rebuilds the page (the default one for an empty path). Nothing happens without the page
  // file, without BuildHtml in its settings, without its template, or with no marker in the
  // template. Database errors reach the caller and leave the page as it was.
  void Build(const std::string& PagePath = {});

  // One marker's output (GB18030 bytes, lines ending in CR LF).
  std::string MarkerOutput(const TNavigationMarker& Marker, const std::string& MainData);

 private:
  std::filesystem::path FRoot;
  IConnection* FConnection;
};
