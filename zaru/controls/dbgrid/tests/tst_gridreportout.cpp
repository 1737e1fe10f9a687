/*
 * Checks the object behind a grid's report interface without a grid: the columns and the title
 * come from two callbacks, and the report side reads texts through char buffers with in-out
 * lengths. Master values are name and value pairs added by hand. Detail rows come from a copy of
 * the dataset that PrepareFClonedDataset makes, read record by record with FirstDetail and
 * NextDetail. Before there is a copy the calls still answer, with a count of 0 and empty texts.
 */
#include "zaru/controls/dbgrid/gridreportout.h"

#include "platform/dataset/clientdataset.h"

#include <gtest/gtest.h>

using tarvix::dataset::ClientDataSet;
using tarvix::FieldType;

namespace {

std::string Text(const std::function<void(char*, std::int32_t&)>& Call, std::int32_t Capacity = 256) {
  // Filled with # so that a call that writes nothing cannot pass for one that wrote an empty text.
  std::vector<char> buffer(std::size_t(Capacity) + 1, '#');
  std::int32_t len = Capacity;
  Call(buffer.data(), len);
  return std::string(buffer.data(), std::strlen(buffer.data()));
}

}  // namespace

TEST(GridReportOut, MasterValuesAndTheirBuffers) {
  TDBGridReportOut out([] { return std::vector<TReportColumn>{}; }, [] { return std::string("客户列表"); });
  EXPECT_EQ(out.GetMasterDataCount(), 0);
  out.AddMasterData("公司", "北京某某公司");
  out.AddMasterData("日期", "2026-03-05");
  EXPECT_EQ(out.GetMasterDataCount(), 2);
  out.AddMasterData("日期", "");
  EXPECT_EQ(out.GetMasterDataCount(), 1) << "an empty value removes";
  EXPECT_TRUE(out.FindMainDataItem("公司"));
  EXPECT_FALSE(out.FindMainDataItem("日期"));

  char name[32], caption[32];
  std::int32_t nameLen = 32, captionLen = 32;
  out.GetMasterData(0, name, caption, nameLen, captionLen);
  EXPECT_STREQ(name, "公司");
  // A master item has no caption of its own; its name serves as both.
  EXPECT_STREQ(caption, "公司");
  // The call above has overwritten both lengths, so the room has to be stated again.
  nameLen = captionLen = 32;
  out.GetMasterData(5, name, caption, nameLen, captionLen);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(nameLen, 0);
  EXPECT_EQ(captionLen, 0);

  EXPECT_EQ(Text([&](char* b, std::int32_t& l) { out.GetMasterDataValue("公司", b, l); }), "北京某某公司");
  // Seven bytes of room: two characters of three bytes each fit, the terminator takes the rest.
  std::int32_t len = 8;
  char small[9];
  out.GetMasterDataValue("公司", small, len);
  EXPECT_STREQ(small, "北京");
  // Six characters of three UTF-8 bytes make 18, although only 6 bytes were copied. A caller can
  // tell from this that the text was cut.
  EXPECT_EQ(len, 18) << "the full length comes back";
  EXPECT_EQ(Text([&](char* b, std::int32_t& l) { out.GetReportTitle(b, l); }), "客户列表");
  out.ClearMasterData();
  EXPECT_EQ(out.GetMasterDataCount(), 0);
}

TEST(GridReportOut, DetailRowsComeFromAnIndependentCopy) {
  ClientDataSet ds;
  ds.fieldDefs() = {{"vName", FieldType::String, 20}, {"bShare", FieldType::Boolean}, {"vPassWord", FieldType::String, 10}};
  ds.createDataSet();
  ds.appendRecord({"张三", true, "abc"});
  ds.appendRecord({"李四", false, "def"});
  // One column of each sort: a plain one, one hidden by width 0 and one whose value is masked.
  std::vector<TReportColumn> columns{{"vName", "客户.名称", 80}, {"bShare", "共享", 0}, {"vPassWord", "密码", 40}};
  TDBGridReportOut out([&] { return columns; }, {});

  EXPECT_EQ(out.GetDetailDataCount(), 0);
  EXPECT_EQ(Text([&](char* b, std::int32_t& l) { out.GetDetailDataValue("vName", b, l); }), "");
  // Rewinding before there is a copy must do no harm.
  out.FirstDetail();
  ASSERT_TRUE(out.PrepareFClonedDataset(&ds));
  // One record is added and another changed after the copying; neither may appear in the rows read
  // below.
  ds.appendRecord({"王五", true, "x"});
  ds.first();
  ds.edit();
  ds.fieldByName("vName").setAsString("改了");
  ds.post();
  EXPECT_EQ(out.GetDetailDataCount(), 2) << "later changes stay out of the copy";

  std::vector<std::string> rows;
  // The loop takes its end from the copy, whose current record is the one FirstDetail and
  // NextDetail move.
  for (out.FirstDetail(); !out.DetailCopy()->eof(); out.NextDetail()) {
    std::string row;
    // The password is masked although its name is spelled vPassWord here, and vNone, which is no
    // field, gives an empty text.
    for (const char* field : {"vName", "bShare", "vPassWord", "vNone"})
      row += Text([&](char* b, std::int32_t& l) { out.GetDetailDataValue(field, b, l); }) + "|";
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"张三|是|********||", "李四|否|********||"}));

  // Hidden columns count as items too. IsDetailValid then turns down bShare for its width of 0 and
  // index 3 for lying past the end.
  EXPECT_EQ(out.GetDetailItemCount(), 3);
  EXPECT_TRUE(out.IsDetailValid(0));
  EXPECT_FALSE(out.IsDetailValid(1));
  EXPECT_FALSE(out.IsDetailValid(3));
  EXPECT_EQ(out.GetDetailWidth(2), 40);
  // An index out of range gives 0, the same width as a hidden column.
  EXPECT_EQ(out.GetDetailWidth(-1), 0);
  EXPECT_TRUE(out.FindDetailDataItem("bShare"));
  // Item names are matched with their case, so bshare is not found.
  EXPECT_FALSE(out.FindDetailDataItem("bshare"));
  char name[32], caption[32];
  std::int32_t nameLen = 32, captionLen = 32;
  out.GetDetailData(0, name, caption, nameLen, captionLen);
  EXPECT_STREQ(caption, "客户.名称");
  // The length comes back as that of the text, 5 bytes for vName.
  EXPECT_EQ(nameLen, 5);

  ClientDataSet closed;
  // A failed attempt also drops the earlier copy: the count falls from 2 to 0, so rows of the old
  // dataset cannot be printed by mistake.
  EXPECT_FALSE(out.PrepareFClonedDataset(&closed));
  EXPECT_EQ(out.GetDetailDataCount(), 0);
}
