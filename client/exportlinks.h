#pragma once

// The shell's answers to the export links of the centre windows: "导出列表" (XLSExport) writes
// the list statement the link carries into an .xlsx file the user names and opens it, running the
// statement only when the database judges that it only reads; "输出报表"
// (ExecuteReport) names a report of a report engine, which the system does not have, and says so
// rather than dropping the link unseen.

#include "client/linkobject.h"

class TXLSExportClass : public TCountedLinkObject {
  Q_OBJECT

 public:
  Q_INVOKABLE TXLSExportClass() = default;
  // SQLExport: the statement, its line breaks written as "##"; the rights macro in it is
  // expanded by the server, so the sheet holds exactly what the list may show.
  void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
};

class TExecuteReportClass : public TCountedLinkObject {
  Q_OBJECT

 public:
  Q_INVOKABLE TExecuteReportClass() = default;
  void ApplinkInit(TObject* Sender, const char* Params, bool& Handled) override;
};
