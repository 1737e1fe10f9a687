// The report source over a customer and its contacts, read through the real Brellin from the
// real server, captions from the field dictionary.

#include "zaru/core/reportsource.h"

#include "platform/text/streamstrings.h"
#include "zaru/core/tests/serversession.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Opens one customer as the master and that customer's contacts as the detail. The tests wrap
// these datasets in a source and read them back through its buffer-based interface.
class ReportSourceTest : public ServerTest {
 protected:
  // The dictionary is emptied so that a caption can come only from the three rows below or from
  // the fallback for a field without a row.
  ReportSourceTest() {
    // The test's own captions in place of the demo's.
    server_.exec("delete from Sys_TableDictionary");
    // vOwner gets bDisplay 0 to reach the hidden case. The contact added here joins the one
    // customer 1 already has, which makes two detail rows.
    server_.exec(
        "insert into Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay) values "
        "('Cust_Customer', 'vCustomerName', '客户名称', 1), ('Cust_Customer', 'vOwner', '所有者', 0), "
        "('Cust_Contacts', 'vContact', '联系人', 1); "
        "insert into Cust_Contacts (vType, iCustomerNo, vContact, vSex, bFirst) values ('客户', 1, '李强', '男', 0)");
    master = connection_->OpenQuery("select * from Cust_Customer where iCustomerNo = 1");
    detail = connection_->OpenQuery("select * from Cust_Contacts where iCustomerNo = 1 order by iContactNo");
  }

  struct Named {
    std::string name, caption;
  };
  // Each length goes in as the size of its buffer and comes back as the length of the text,
  // without the terminator. The helper therefore suits only texts that fit in 127 bytes.
  static Named masterField(ICanReportOut& source, int index) {
    char name[128], caption[128];
    std::int32_t nameLen = sizeof name, captionLen = sizeof caption;
    source.GetMasterData(index, name, caption, nameLen, captionLen);
    EXPECT_EQ(nameLen, static_cast<std::int32_t>(std::strlen(name)));
    return {name, caption};
  }
  // A detail value is read from the row the source currently stands on, so the caller positions it
  // with FirstDetail and NextDetail first.
  static std::string value(ICanReportOut& source, const char* field, bool detailRow = false) {
    char buffer[256];
    std::int32_t len = sizeof buffer;
    if (detailRow)
      source.GetDetailDataValue(field, buffer, len);
    else
      source.GetMasterDataValue(field, buffer, len);
    EXPECT_EQ(len, static_cast<std::int32_t>(std::strlen(buffer)));
    return buffer;
  }

  // The sources receive raw pointers to these, and each test's source is a local that is gone
  // before the fixture destroys the datasets.
  std::unique_ptr<TClientDataSet> master, detail;
};

TEST_F(ReportSourceTest, MasterFieldsWithCaptionsAndValues) {
  InterfacePtr<ICanReportOutEx> source(new TDataSetCanReportOutObject(master.get(), detail.get()));
  ASSERT_EQ(source->GetMasterDataCount(), static_cast<std::int32_t>(master->fieldCount()));
  // The source numbers its fields as the dataset does, so the positions are looked up by name
  // instead of relying on the table's column order.
  const int nameIndex = master->fieldByName("vCustomerName").index();
  const int ownerIndex = master->fieldByName("vOwner").index();
  const int telIndex = master->fieldByName("vTel").index();
  EXPECT_EQ(masterField(*source, nameIndex).caption, "客户名称");
  EXPECT_EQ(masterField(*source, nameIndex).name, "vCustomerName");
  // A dictionary row with bDisplay 0 gives this fixed caption, whereas vTel, which has no row at
  // all, falls back to its field name.
  EXPECT_EQ(masterField(*source, ownerIndex).caption, "NotVisible");
  EXPECT_EQ(masterField(*source, telIndex).caption, "vTel");
  // An index past the last field answers with an empty name and length 0 instead of an error.
  EXPECT_EQ(masterField(*source, 999).name, "");

  EXPECT_EQ(value(*source, "vCustomerName"), "北京华天科技有限公司");
  EXPECT_EQ(value(*source, "vOwner"), "sales");
  EXPECT_TRUE(source->FindMainDataItem("vTel"));
  // A field the master lacks answers nothing, and nothing escapes the interface.
  EXPECT_FALSE(source->FindMainDataItem("vNoSuchField"));
  EXPECT_EQ(value(*source, "vNoSuchField"), "");

  // The buffer starts with text so that an empty result proves the call wrote the terminator.
  char title[8] = "x";
  std::int32_t len = sizeof title;
  source->GetReportTitle(title, len);
  EXPECT_STREQ(title, "");
  EXPECT_EQ(len, 0);
}

TEST_F(ReportSourceTest, DetailRowsAreWalkedInOrder) {
  InterfacePtr<ICanReportOut> source = Supports<ICanReportOut>(new TDataSetCanReportOutObject(master.get(), detail.get()));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetDetailDataCount(), 2);
  EXPECT_EQ(source->GetDetailItemCount(), static_cast<std::int32_t>(detail->fieldCount()));
  char name[64], caption[64];
  std::int32_t nameLen = sizeof name, captionLen = sizeof caption;
  source->GetDetailData(detail->fieldByName("vContact").index(), name, caption, nameLen, captionLen);
  EXPECT_STREQ(caption, "联系人");
  EXPECT_TRUE(source->FindDetailDataItem("vSex"));
  EXPECT_FALSE(source->FindDetailDataItem("vCustomerName"));
  EXPECT_TRUE(source->IsDetailValid(0));
  EXPECT_EQ(source->GetDetailWidth(3), 64);

  std::vector<std::string> contacts;
  // The walk starts with FirstDetail, and NextDetail follows each read. The count is asked again
  // on every pass, so it has to stay 2 while the current row moves.
  source->FirstDetail();
  for (int i = 0; i < source->GetDetailDataCount(); ++i, source->NextDetail())
    contacts.push_back(value(*source, "vContact", true));
  EXPECT_EQ(contacts, (std::vector<std::string>{"王明", "李强"}));
  // The datasets stay their owner's.
  source.reset();
  EXPECT_EQ(detail->recordCount(), 2);
}

TEST_F(ReportSourceTest, WithoutDetailNothingIsOffered) {
  // A null detail is accepted, and every detail call below must then answer empty, zero or false
  // without failing.
  InterfacePtr<ICanReportOutEx> source(new TDataSetCanReportOutObject(master.get(), nullptr));
  EXPECT_EQ(source->GetDetailDataCount(), 0);
  EXPECT_EQ(source->GetDetailItemCount(), 0);
  char name[16] = "x", caption[16] = "x";
  std::int32_t nameLen = sizeof name, captionLen = sizeof caption;
  source->GetDetailData(0, name, caption, nameLen, captionLen);
  EXPECT_STREQ(name, "");
  // Both lengths went in as 16, so the zero sum shows that each was reset.
  EXPECT_EQ(nameLen + captionLen, 0);
  EXPECT_EQ(value(*source, "vContact", true), "");
  EXPECT_FALSE(source->FindDetailDataItem("vContact"));
  source->FirstDetail();
  source->NextDetail();
  TStream stream;
  EXPECT_FALSE(source->GetDetailDataStream("vContact", stream));
}

TEST_F(ReportSourceTest, BlobsAsStreamsFromPositionZero) {
  // Row 1 keeps a NULL image and row 2 receives the picture, so both cases come from the same
  // column.
  server_.exec("create table T_Picture (iNo integer primary key, imgPhoto image); "
               "insert into T_Picture (iNo) values (1), (2)");
  // The length is given because the bytes contain a zero: without it the string would end after
  // the first four of the seven.
  TStream picture(std::string("\x89PNG\0\x01\xff", 7));
  connection_->SaveStreamComm("T_Picture", "imgPhoto", "iNo=2", picture);

  auto withNull = connection_->OpenQuery("select * from T_Picture where iNo = 1");
  InterfacePtr<ICanReportOutEx> source(new TDataSetCanReportOutObject(withNull.get(), nullptr));
  TStream stream;
  // A NULL image counts as no data: the answer is false and the stream stays empty at position 0.
  EXPECT_FALSE(source->GetMasterDataStream("imgPhoto", stream));
  EXPECT_EQ(stream.size(), 0u);
  EXPECT_EQ(stream.position(), 0u);

  auto withData = connection_->OpenQuery("select * from T_Picture where iNo = 2");
  // One dataset serves as both master and detail, so the two stream calls must return the same
  // bytes.
  source = InterfacePtr<ICanReportOutEx>(new TDataSetCanReportOutObject(withData.get(), withData.get()));
  // Old content with the position at its end shows that the picture replaces what the stream held
  // and is not appended to it.
  TStream filled(std::string("old"));
  filled.seek(3);
  EXPECT_TRUE(source->GetMasterDataStream("imgPhoto", filled));
  EXPECT_EQ(filled.bytes(), picture.bytes());
  TStream fromDetail;
  EXPECT_TRUE(source->GetDetailDataStream("imgPhoto", fromDetail));
  EXPECT_EQ(fromDetail.bytes(), picture.bytes());
  EXPECT_FALSE(source->GetMasterDataStream("imgNoSuch", fromDetail));

  // No row has number 3, so the master has fields but no current record; streams then answer false
  // and values come back empty.
  auto none = connection_->OpenQuery("select * from T_Picture where iNo = 3");
  source = InterfacePtr<ICanReportOutEx>(new TDataSetCanReportOutObject(none.get(), nullptr));
  EXPECT_FALSE(source->GetMasterDataStream("imgPhoto", fromDetail));
  EXPECT_EQ(value(*source, "iNo"), "");
}

TEST_F(ReportSourceTest, LongCaptionsFollowTheBufferRule) {
  std::string longCaption;
  // Fifty characters take 100 bytes in GBK, but 150 in the UTF-8 text used here, at three bytes
  // each.
  for (int i = 0; i < 50; ++i) longCaption += "名";  // the column holds 100 GBK bytes
  server_.exec("update Sys_TableDictionary set vFieldDescribe = '" + longCaption + "' where vFieldName = 'vCustomerName'");
  InterfacePtr<ICanReportOutEx> source(new TDataSetCanReportOutObject(master.get(), nullptr));
  char name[64], caption[64];
  std::int32_t nameLen = sizeof name, captionLen = sizeof caption;
  source->GetMasterData(master->fieldByName("vCustomerName").index(), name, caption, nameLen, captionLen);
  // The length returned is that of the whole caption, not of the part that fitted, so the caller
  // learns how much room to provide. Of the 64 bytes one holds the terminator, and the other 63
  // take 21 characters of three bytes.
  EXPECT_EQ(captionLen, 150);
  EXPECT_EQ(std::string(caption), longCaption.substr(0, 63));  // 21 whole characters
  // Asked again with room for all of it.
  std::vector<char> whole(static_cast<std::size_t>(captionLen) + 1);
  // The first call overwrote both lengths with text lengths, so they must be set to the buffer
  // sizes again. The caption's is now 151, the 150 bytes plus the terminator.
  nameLen = sizeof name;
  captionLen = static_cast<std::int32_t>(whole.size());
  source->GetMasterData(master->fieldByName("vCustomerName").index(), name, whole.data(), nameLen, captionLen);
  EXPECT_EQ(std::string(whole.data()), longCaption);
}

}  // namespace
