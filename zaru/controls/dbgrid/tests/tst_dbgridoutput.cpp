/*
 * Drives a grid control from the outside, through its column setup dialog, its workbook export and
 * its report interface, and checks what comes out. Dialogs that would wait for a user are answered
 * by callbacks: a callback is installed before the grid call that opens the dialog and does its
 * work while that call is still running. The checks after the call look at the grid's columns, the
 * written workbook or the rows a report engine would pull. Small helpers find dialog rows by field
 * name and turn buffer-and-length calls into strings.
 */
#include "dbgridtesting.h"

#include "xlsxreader.h"

#include "zaru/controls/dbgrid/gridsetupdialog.h"
#include "zaru/core/reportsource.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The dialog's rows by field name.
int RowOf(TCtrl_GridSetupFm& Dialog, const QString& FieldName) {
  // Row 0 is not a field: the dialog has one row more than the dataset has fields, so the search
  // starts at 1.
  for (int row = 1; row < Dialog.KVBStringGrid->RowCount(); ++row) {
    QString name;
    Dialog.KVBStringGrid->GetCellValS(row, "DataCaption", name);
    if (name == FieldName) return row;
  }
  return -1;
}

QStringList FieldNames(TKVBDBGrid& Grid) {
  QStringList names;
  for (int i = 0; i < Grid.Columns().Count(); ++i) names << Grid.Columns()[i]->FieldName();
  return names;
}

std::string TextOf(const std::function<void(char*, std::int32_t&)>& Call) {
  char buffer[256];
  // The length goes in as the room in the buffer. The text is then read up to its terminator, so
  // the callee has to write one even for an empty answer.
  std::int32_t len = sizeof buffer;
  Call(buffer, len);
  return buffer;
}

// What a report engine does with a source: every detail row, as "name=value" for the items it
// prints.
std::vector<std::string> DetailRows(ICanReportOut& Source) {
  std::vector<std::string> rows;
  // The rewind has to come before the loop: r only limits the number of steps, while the row that
  // is read is the source's own current one.
  Source.FirstDetail();
  for (int r = 0; r < Source.GetDetailDataCount(); ++r, Source.NextDetail()) {
    std::string row;
    for (int i = 0; i < Source.GetDetailItemCount(); ++i) {
      if (!Source.IsDetailValid(i)) continue;
      char name[64], caption[64];
      // Both lengths are overwritten by the call, so they are set to the full room again for each
      // item.
      std::int32_t nameLen = 64, captionLen = 64;
      Source.GetDetailData(i, name, caption, nameLen, captionLen);
      // Only these two fields are compared, which keeps the expected rows short and lets sources
      // with different item lists be held against each other.
      if (std::string(name) != "vName" && std::string(name) != "vCity") continue;
      row += std::string(name) + "=" + TextOf([&](char* b, std::int32_t& l) { Source.GetDetailDataValue(name, b, l); }) + ";";
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST_F(DBGridTest, TheSetupDialogShowsAddsAndRemovesColumns) {
  MakeData(3);
  dictionary = {{"vName", "客户名称"}, {"vCity", "城市"}, {"nAmount", "金额"}};
  // An invisible field gets no column when the grid is made, which leaves vCity for the dialog to
  // add.
  ds->fieldByName("vCity").setVisible(false);
  MakeGrid();
  // The other way to be hidden: the column exists, but with width 0 the dialog lists it as not
  // shown.
  Column("iNo").SetWidth(0);
  Column("vName").Title().SetCaption("↑名称");
  ASSERT_FALSE(FieldNames(*grid).contains("vCity"));

  std::vector<std::string> seen;
  // Runs inside FieldSetup, so the texts collected in seen are complete when that call returns.
  SetModalHook([&](TForm* f) {
    auto& dialog = *qobject_cast<TCtrl_GridSetupFm*>(f);
    TKVBStringGrid& rows = *dialog.KVBStringGrid;
    EXPECT_EQ(dialog.windowTitle(), "表格列设置");
    EXPECT_EQ(rows.RowCount(), int(ds->fieldCount()) + 1);
    EXPECT_LT(rows.ColWidths(rows.ColByName("DataCaption")), 0) << "the field names stay hidden";
    // The sign of the column width carries the state: negative while the names are hidden,
    // positive after this click.
    dialog.RzCheckBox1->click();
    EXPECT_GT(rows.ColWidths(rows.ColByName("DataCaption")), 0);
    QString text;
    // The caption was set as ↑名称; the dialog must offer it without the sort mark.
    rows.GetCellValS(RowOf(dialog, "vName"), "UserCaption", text);
    seen.push_back(text.toStdString());
    rows.GetCellValS(RowOf(dialog, "iNo"), "IsDisplay", text);
    seen.push_back(text.toStdString());
    // vCity has no column to take a caption from, so this text comes from the dictionary.
    rows.GetCellValS(RowOf(dialog, "vCity"), "FieldDescribe", text);
    seen.push_back(text.toStdString());

    // Show iNo and vCity again, hide nAmount whose caption was edited.
    rows.SetRow(RowOf(dialog, "iNo"));
    // The button shows the field of the current row, which is why SetRow comes first. The double
    // click below gets the same result for vCity.
    dialog.BitBtn6->click();
    rows.SetRow(RowOf(dialog, "vCity"));
    rows.OnDblClick(&rows);
    rows.SetCellValS(RowOf(dialog, "vCity"), "UserCaption", "所在城市");
    rows.SetRow(RowOf(dialog, "nAmount"));
    dialog.BitBtn5->click();
    // Edited after the field was hidden: a new caption alone must not bring the column back.
    rows.SetCellValS(RowOf(dialog, "nAmount"), "UserCaption", "不会出现");
    dialog.SpeedButtonOK->click();
  });
  grid->FieldSetup();
  EXPECT_EQ(seen, (std::vector<std::string>{"名称", "不显示", "城市"}));
  EXPECT_EQ(Column("iNo").Width(), 64) << "a column hidden with width 0 comes back at 64";
  EXPECT_FALSE(FieldNames(*grid).contains("nAmount"));
  EXPECT_EQ(FieldNames(*grid).mid(0, 3), (QStringList{"iNo", "vName", "vCity"})) << "between its dataset neighbours";
  // Unlike iNo, vCity had no column before, and the new one starts at 80 instead of 64.
  EXPECT_EQ(Column("vCity").Width(), 80);
  EXPECT_EQ(Column("vCity").Title().Caption(), "所在城市");
  EXPECT_EQ(Column("vName").Title().Caption(), "名称") << "captions come back without marks";
}

TEST_F(DBGridTest, TheSetupDialogWantsOneShownField) {
  MakeData(2);
  MakeGrid();
  const QStringList before = FieldNames(*grid);
  bool stayed = false;
  SetModalHook([&](TForm* f) {
    auto& dialog = *qobject_cast<TCtrl_GridSetupFm*>(f);
    // Hides the fields one after the other until OK has nothing left to show.
    for (int row = 1; row < dialog.KVBStringGrid->RowCount(); ++row) {
      dialog.KVBStringGrid->SetRow(row);
      dialog.BitBtn5->click();
    }
    dialog.SpeedButtonOK->click();
    // Read between OK and cancel, because the cancel click below closes the dialog and would hide
    // whether OK had been refused.
    stayed = dialog.result() != QDialog::Accepted;
    dialog.BitBtn3->click();
    dialog.SpeedButtonCancel->click();
  });
  grid->FieldSetup();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(messages, std::vector<std::string>{"至少需要一项显示"});
  EXPECT_EQ(FieldNames(*grid), before) << "cancel changes nothing";
}

TEST_F(DBGridTest, ExportWritesWhatTheGridShowsAndOpensIt) {
  MakeData(5);
  MakeGrid(coMenuExportToExcel);
  Column("vName").Title().SetCaption("客户.↓名称");
  Column("vCity").Title().SetCaption("客户.城市");
  Column("vAddress").SetWidth(0);
  grid->OnTitleClick = nullptr;
  std::vector<std::string> proposed;
  const std::string target = (folder.path / "客户.xlsx").string();
  SetFileDialogHook([&](std::string& name, const std::string&, bool save) {
    // The name arrives as the proposal and leaves as the chosen path; returning true stands for a
    // confirmed dialog.
    proposed.push_back(name);
    EXPECT_TRUE(save);
    name = target;
    return true;
  });
  // The dataset asks the grid about its records, so the grid's filter items decide. With 上海 as the
  // wanted city, 客户1 and 客户5 remain of the five.
  ds->onFilterRecord = [this](tarvix::dataset::ClientDataSet& d, bool& accept) { grid->FilterRecord(d, accept); };
  grid->Filters().push_back(std::make_unique<TFilterItem>(TFilterItem{"vCity", TFilterType::ftFilterText, "等于", "上海"}));
  ds->setFiltered(true);
  grid->ExportToExcel();
  EXPECT_EQ(proposed, std::vector<std::string>{"客户列表.xlsx"}) << "the form caption less 决策支持中心-";
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].endsWith("xlsx"));
  const TXlsxSheet sheet = ReadXlsx(target);
  // Row 2 has the title, rows 3 and 4 the two halves of the captions, and the data starts in row
  // 5. 客户.↓名称 is split at the point into B3 and B4 and loses its mark.
  EXPECT_EQ(sheet.Text("A2"), "客户列表");
  EXPECT_EQ(sheet.Text("B3"), "客户");
  EXPECT_EQ(sheet.Text("B4"), "名称");
  EXPECT_EQ(sheet.Text("B5"), "客户1");
  EXPECT_EQ(sheet.Text("B6"), "客户5");
  EXPECT_EQ(sheet.At("B7"), nullptr) << "filtered records stay out";
  EXPECT_EQ(sheet.Text("J4"), "") << "a column of width 0 is exported";
  EXPECT_EQ(sheet.Text("J3"), "vAddress");
  EXPECT_EQ(sheet.Text("I5"), "********");

  // No program opens it: no error, the file stays and the box says where.
  desktopOpens = false;
  // The same file hook answers again, so this export goes over the file of the first one.
  grid->ExportToExcel();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "已导出到：\n" + target + "\n没有找到可以打开它的电子表格程序。");
  EXPECT_EQ(captions[0], "提示");
  EXPECT_TRUE(std::filesystem::exists(target));

  // A file that cannot be written: the error with the path.
  messages.clear();
  // The earlier messages were cleared so that the single one expected below belongs to this
  // failure. The folder named here is never created, which makes the write fail.
  SetFileDialogHook([&](std::string& name, const std::string&, bool) {
    name = (folder.path / "无此目录" / "x.xlsx").string();
    return true;
  });
  grid->ExportToExcel();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("无此目录"), std::string::npos) << messages[0];

  // A tab page names the export.
  QTabWidget tabs;
  auto* page = new QWidget;
  tabs.addTab(page, "我的客户");
  // Putting the grid on the page is enough for the tab's text to take over from the form caption.
  grid->setParent(page);
  EXPECT_EQ(grid->ExportTitle(), "我的客户");
}

TEST_F(DBGridTest, AReportEngineReadsTheGrid) {
  // The field dictionary itself, from its local file.
  SetGridTitleCaptionHook({});
  // Has to be written before the grid is made. The last value decides whether a field is shown:
  // vPassword has false and gets no column.
  WriteDictionary({{"vName", "客户名称", true}, {"vPassword", "", false}});
  MakeData(3);
  MakeGrid(coAutoFormat);
  EXPECT_FALSE(FieldNames(*grid).contains("vPassword"));
  Column("vName").Title().SetCaption("客户.名称");
  InterfacePtr<ICanReportOut> report = Supports<ICanReportOut>(grid);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->GetMasterDataCount(), 0);
  grid->AddMasterData("公司", "北京某某公司");
  EXPECT_EQ(report->GetMasterDataCount(), 1);
  EXPECT_EQ(TextOf([&](char* b, std::int32_t& l) { report->GetMasterDataValue("公司", b, l); }), "北京某某公司");
  // The report title keeps the whole form caption, while the proposed export name drops the part
  // up to the dash.
  EXPECT_EQ(TextOf([&](char* b, std::int32_t& l) { report->GetReportTitle(b, l); }), "决策支持中心-客户列表");

  EXPECT_EQ(report->GetDetailDataCount(), 0) << "no copy yet";
  // Detail rows are read from a copy made here. Until then the count is 0, although the dataset
  // already has three records.
  ASSERT_TRUE(grid->PrepareFClonedDataset());
  EXPECT_EQ(report->GetDetailItemCount(), grid->Columns().Count());
  std::vector<std::string> captions;
  for (int i = 0; i < report->GetDetailItemCount(); ++i)
    if (report->IsDetailValid(i)) {
      char name[64], caption[64];
      std::int32_t nameLen = 64, captionLen = 64;
      report->GetDetailData(i, name, caption, nameLen, captionLen);
      captions.push_back(caption);
    }
  // The group part before the point stays in a report caption; it is not split as in the workbook.
  EXPECT_EQ(captions[1], "客户.名称");
  // vCity is not in the dictionary file, so the caption falls back to the field name.
  EXPECT_EQ(Column("vCity").Title().Caption(), "vCity");
  const std::vector<std::string> rows = DetailRows(*report);
  EXPECT_EQ(rows, (std::vector<std::string>{"vName=客户1;vCity=上海;", "vName=客户2;vCity=广州;",
                                            "vName=客户3;vCity=深圳;"}));
  // The dataset's own report source gives the same rows.
  InterfacePtr<ICanReportOut> plain(new TDataSetCanReportOutObject(ds.get(), grid->DetailCopy()));
  EXPECT_EQ(DetailRows(*plain), rows);
  // Two calls giving the same number show a fixed value, so the grid's life does not hang on the
  // interface pointers.
  EXPECT_EQ(report->_AddRef(), report->_AddRef()) << "references do not count";
}
