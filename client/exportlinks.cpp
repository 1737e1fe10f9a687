#include "client/exportlinks.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/stringlist.h"
#include "platform/text/textcompare.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/utils.h"
#include "zaru/forms/centre/centresql.h"

#include <memory>
#include <vector>

namespace {

constexpr int ColumnWidth = 100;

}  // namespace

void TXLSExportClass::ApplinkInit(TObject*, const char* Params, bool&) {
  const TCentreSQL::TExportList list = TCentreSQL::ParseExportListLink(Params ? Params : "");
  if (list.SQL.empty()) {
    MessageDlg("导出列表的链接没有语句", TMsgDlgType::mtError, mbOK);
    return;
  }
  // The link may come from data (a message's link): the statement runs only when the database
  // judges that it only reads, and before anything is asked of the user.
  const InterfacePtr<IConnectionEx> connection = Supports<IConnectionEx>(TUtils::GetConnectionInterface());
  if (!connection) {
    MessageBoxDlg("不能导出这个列表：连接不能只读地执行语句", "错误提示", TMsgDlgType::mtError, mbOK);
    return;
  }
  std::unique_ptr<TClientDataSet> rows;
  try {
    rows = connection->OpenReadOnlyQuery(list.SQL);
  } catch (const std::exception& e) {
    MessageBoxDlg(std::string("不能导出这个列表：") + e.what(), "错误提示", TMsgDlgType::mtError, mbOK);
    return;
  }
  const QString title = QString::fromStdString(list.Title.empty() ? "导出列表" : list.Title);
  std::string file;
  if (!AskExportWorkbook(title, file)) return;
  if (!rows->active()) {
    MessageDlg("导出失败，列表的语句没有返回数据：" + file, TMsgDlgType::mtError, mbOK);
    return;
  }
  // The columns a list grid would show: captions from the field dictionary, hidden fields left out.
  std::vector<TExportColumn> columns;
  for (std::size_t i = 0; i < rows->fieldCount(); ++i) {
    const std::string name = rows->field(i).fieldName();
    const std::string caption = GridTitleCaption(name);
    if (!tarvix::text::sameText(caption, "NotVisible"))
      columns.push_back({QString::fromStdString(name), QString::fromStdString(caption), ColumnWidth});
  }
  WriteAndOpenWorkbook(file, title, columns, *rows);
}

void TExecuteReportClass::ApplinkInit(TObject*, const char* Params, bool&) {
  const std::string report = TClientUtils::GetAppLinkListValue(Params ? Params : "")->value("ReportName");
  MessageDlg("系统没有报表引擎，报表“" + report + "”无法输出", TMsgDlgType::mtInformation, mbOK);
}
