/*
 * Checks the way from a dataset and a list of export columns to an .xlsx file, and apart from that
 * the HTML form of the two-row head. One wide dataset supplies the special cases: codes with
 * leading zeros, amounts, booleans, app links, a password and a memo. The workbook goes to a
 * scratch folder and is read back cell by cell, so the checks hold for the file itself. A filtered
 * and sorted dataset first passes through ShownCopyOf, which hands the writer just the shown
 * records in their shown order.
 */
#include "zaru/controls/dbgrid/excelexport.h"

#include "xlsxreader.h"

#include "platform/dataset/clientdataset.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

using tarvix::dataset::ClientDataSet;
using tarvix::dataset::Variant;
using tarvix::FieldType;

namespace {

// The third value is the same for all columns, as no check here depends on it.
std::vector<TExportColumn> SheetOf(std::initializer_list<std::pair<const char*, const char*>> Columns) {
  std::vector<TExportColumn> out;
  for (const auto& [field, caption] : Columns) out.push_back({field, caption, 80});
  return out;
}

void MakeOrders(ClientDataSet& ds, int rows) {
  ds.fieldDefs() = {{"iNo", FieldType::Integer},        {"vCode", FieldType::String, 10},
                    {"vName", FieldType::String, 40},    {"nPrice", FieldType::Float},
                    {"nAmount", FieldType::Float},       {"bShare", FieldType::Boolean},
                    {"vLink", FieldType::String, 60},    {"查看", FieldType::String, 60},
                    {"VPASSWORD", FieldType::String, 20}, {"vMemo", FieldType::Memo}};
  ds.createDataSet();
  // Record 1 carries the leading zeros, the app link and the memo with a line break, later records
  // plain values. Rows 5 and 6 of a sheet therefore show both cases side by side.
  for (int i = 1; i <= rows; ++i)
    ds.appendRecord({i, i == 1 ? "00123" : "C" + std::to_string(i), "张三公司" + std::to_string(i), 1.5, 2.345 * i,
                     i % 2 == 1, i == 1 ? "app://customer?id=1" : "Apple", "APP://view?id=" + std::to_string(i),
                     "secret", i == 1 ? Variant("第一条\r\n备注") : Variant()});
  ds.first();
}

// The order here is the order of the sheet's columns. 客户.编号 and 客户.名称 share the part before the
// point and form one group; iNo has no entry and is not exported.
const std::vector<TExportColumn> kColumns = SheetOf({{"vCode", "客户.编号"},
                                                      {"vName", "客户.名称"},
                                                      {"nPrice", "单价"},
                                                      {"nAmount", "金额"},
                                                      {"bShare", "共享"},
                                                      {"vLink", "链接"},
                                                      {"查看", "查看"},
                                                      {"VPASSWORD", "密码"},
                                                      {"vMemo", "备注"}});

}  // namespace

TEST(ExcelExport, HtmlHeadKeepsItsText) {
  // Starts at a number that no count can have, so a call that forgot to set it would show.
  int count = -1;
  // A caption without a point spans both rows. Neighbours with the same part before the point
  // share a cell above them whose colspan is their number: 2 for 金额, and 1 for 备注, which still
  // gets a group cell of its own.
  const QString head = BuidHtmlTableHead(
      SheetOf({{"iNo", "编号"}, {"a", "金额.单价"}, {"b", "金额.数量"}, {"查看", "查看"}, {"c", "备注.说明"}}), count);
  EXPECT_EQ(head,
            "<Table border=\"1\"><tr><td  align=center rowspan=\"2\">编号</td>"
            "<td align=center colspan=\"2\">金额</td><td align=center colspan=\"1\">备注</td></tr><tr>"
            "<td align=center>单价</td><td align=center>数量</td><td align=center>说明</td></tr></table>");
  EXPECT_EQ(count, 5) << "查看 counts without a cell";

  const QString grouped = BuidHtmlTableHead(SheetOf({{"查看", "操作.查看"}, {"x", "操作.修改"}, {"y", "名称"}}), count);
  EXPECT_EQ(grouped,
            "<Table border=\"1\"><tr><td  align=center rowspan=\"2\">名称</td></tr><tr>"
            "<td align=center>查看</td><td align=center>修改</td></tr></table>");
  EXPECT_EQ(count, 3);
}

TEST(ExcelExport, TheWorkbookReadsBackAsLaidOut) {
  tarvix::test::ScratchFolder folder;
  ClientDataSet ds;
  MakeOrders(ds, 198);
  const std::string file = (folder.path / "订单.xlsx").string();
  WriteExportWorkbook(file, "订单列表", kColumns, ds);
  const TXlsxSheet sheet = ReadXlsx(file);

  // Eight columns: "查看" is left out whole.
  EXPECT_EQ(sheet.Text("A2"), "订单列表");
  // The title runs over A to H, the eight exported columns.
  EXPECT_TRUE(sheet.Merges.count("A2:H2"));
  EXPECT_TRUE(sheet.Merges.count("A3:B3"));
  EXPECT_EQ(sheet.Text("A3"), "客户");
  EXPECT_EQ(sheet.Text("A4"), "编号");
  EXPECT_EQ(sheet.Text("B4"), "名称");
  // Captions without a point have no second half, so their cells are merged over both head rows.
  for (const char* spanned : {"C3:C4", "D3:D4", "E3:E4", "F3:F4", "G3:G4", "H3:H4"})
    EXPECT_TRUE(sheet.Merges.count(spanned)) << spanned;
  // With 查看 gone, 密码 moves up from the eighth place to the seventh, column G, and 备注 to H.
  EXPECT_EQ(sheet.Text("G3"), "密码");
  EXPECT_EQ(sheet.At("A1"), nullptr) << "row 1 stays empty";

  const TXlsxCell* code = sheet.At("A5");
  ASSERT_TRUE(code);
  // A number cell would drop the two leading zeros of the code.
  EXPECT_NE(code->Type, "n") << "00123 stays a text";
  EXPECT_EQ(code->Text, "00123");
  EXPECT_EQ(sheet.Text("B5"), "张三公司1");
  ASSERT_TRUE(sheet.At("C5"));
  EXPECT_EQ(sheet.At("C5")->Type, "n");
  EXPECT_EQ(std::stod(sheet.Text("C5")), 1.5);
  // Two float fields with different formats: four decimals for nPrice, two for nAmount. The format
  // only affects the display, as D5 still holds the unrounded 2.345.
  EXPECT_EQ(sheet.At("C5")->NumberFormat, "0.0000");
  EXPECT_EQ(sheet.At("D5")->NumberFormat, "0.00");
  EXPECT_DOUBLE_EQ(std::stod(sheet.Text("D5")), 2.345);
  // bShare is true for odd numbers, so record 1 reads 是 and record 2 否.
  EXPECT_EQ(sheet.Text("E5"), "是");
  EXPECT_EQ(sheet.Text("E6"), "否");
  EXPECT_EQ(sheet.At("F5"), nullptr) << "an app link gives an empty cell in its place";
  EXPECT_EQ(sheet.Text("F6"), "Apple") << "other texts starting with app stay";
  EXPECT_EQ(sheet.Text("G5"), "********");
  // The CR LF of the memo comes back as a single line feed.
  EXPECT_EQ(sheet.Text("H5"), "第一条\n备注");

  // Record R (4 for the first) in row R + 1: the 198th in row 202.
  EXPECT_EQ(sheet.Text("B202"), "张三公司198");
  EXPECT_EQ(sheet.At("B203"), nullptr);
}

TEST(ExcelExport, TheCopyShowsWhatTheGridShows) {
  ClientDataSet ds;
  MakeOrders(ds, 10);
  ds.onFilterRecord = [](ClientDataSet& d, bool& accept) { accept = d.fieldByName("iNo").asInteger() % 3 == 0; };
  ds.setFiltered(true);
  // The filter leaves 3, 6 and 9 of the ten records, and this descending index turns them into 9,
  // 6, 3. The index has to exist before it can be selected by name.
  ds.addIndex("IXDiNo", "iNo", {true, false});
  ds.setIndexName("IXDiNo");
  // Standing on iNo 3, the last shown record, makes it visible if the copying moved the source's
  // cursor.
  ds.last();

  const auto copy = ShownCopyOf(ds);
  std::vector<int> keys;
  for (copy->first(); !copy->eof(); copy->next()) keys.push_back(copy->fieldByName("iNo").asInteger());
  EXPECT_EQ(keys, (std::vector<int>{9, 6, 3}));
  EXPECT_EQ(ds.fieldByName("iNo").asInteger(), 3) << "the source keeps its place";

  tarvix::test::ScratchFolder folder;
  const std::string file = (folder.path / "x.xlsx").string();
  WriteExportWorkbook(file, "", kColumns, *copy);
  const TXlsxSheet sheet = ReadXlsx(file);
  EXPECT_EQ(sheet.Text("B5"), "张三公司9");
  EXPECT_EQ(sheet.Text("B7"), "张三公司3");
  // The three records fill rows 5 to 7, so row 8 must have no cell.
  EXPECT_EQ(sheet.At("B8"), nullptr);
}

TEST(ExcelExport, AFailedWriteNamesTheFile) {
  ClientDataSet ds;
  MakeOrders(ds, 1);
  tarvix::test::ScratchFolder folder;
  const std::string file = (folder.path / "missing" / "x.xlsx").string();
  // Caught by hand and not with EXPECT_THROW, because the message is checked as well: it must
  // contain the full path.
  try {
    WriteExportWorkbook(file, "t", kColumns, ds);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
}
