// Global recordsets from a GlobRS.ini over the real server: the lookup rule, the history each
// reopen leaves, the rights condition of a reopen by filter, and the tree of at most 11 states.

#include "client/globalrecordset.h"
#include "client/subjects.h"
#include "client/tests/clientroot.h"
#include "platform/dataset/clientdataset.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/utils.h"

namespace {

class GlobalRecordsetsTest : public ClientRootTest {
 protected:
  GlobalRecordsetsTest() {
    connection_ = tarvix::test::connectThroughBrellin(*TGlobal::GetInstance(), server_.port(), bin().string());
    EXPECT_TRUE(tarvix::test::loginThroughBrellin(*TGlobal::GetInstance(), connection_, "admin", "admin"));
    std::filesystem::create_directories(root() / "REDav");
    EXPECT_TRUE(tarvix::text::writeGb18030File(
        root() / "REDav" / "GlobRS.ini",
        "[客户]\r\nSubject=客户变化\r\nLinkField=客\r\nKeyField=iCustomerNo\r\n"
        "CommandText=select * from Cust_Customer where [FILTER] and [AUTHORSTRING]\r\n"
        "[供应商]\r\nLinkField=供\r\nCommandText=select * from Cust_Customer where [AUTHORSTRING]\r\n"));
    recordsets_.Load(root() / "REDav" / "GlobRS.ini", TUtils::GetConnectionInterface());
  }

  TGlobalRecordsets recordsets_;
};

}  // namespace

TEST_F(GlobalRecordsetsTest, LookupByNameByCustomerNumberAndByFirstCharacter) {
  ASSERT_EQ(recordsets_.Count(), 2);
  EXPECT_EQ(recordsets_.Lookup("客户编号")->Name(), "客户");
  EXPECT_EQ(recordsets_.Lookup("供应商")->Name(), "供应商");
  EXPECT_EQ(recordsets_.Lookup("供应商编号")->Name(), "供应商");  // its first character is a LinkField
  EXPECT_EQ(recordsets_.Lookup("产品"), nullptr);
  EXPECT_EQ(recordsets_.Lookup(""), nullptr);
  EXPECT_EQ(recordsets_.Find("客户编号"), nullptr);
  EXPECT_THROW(recordsets_.Required("产品"), std::invalid_argument);
}

TEST_F(GlobalRecordsetsTest, ReopensLeaveHistoryAndAFilterGetsTheWholeRightsCondition) {
  TGlobalRecordset& customers = *recordsets_.Lookup("客户编号");
  EXPECT_FALSE(customers.DataSet()->active());
  customers.Reopen("全部", "select * from Cust_Customer order by iCustomerNo");
  EXPECT_TRUE(customers.History().empty());
  const std::string firstKey = customers.DataSet()->fieldByName("iCustomerNo").asString();

  std::vector<std::string> notified;
  QObject owner;
  TSubjects::GetInstance()->RegisterObserver("客户变化", &owner, [&] { notified.push_back("客户变化"); });
  customers.ReopenByFilter("北京", "vCity = '北京'");
  TSubjects::GetInstance()->UnRegisterObserver("客户变化", &owner);
  ASSERT_EQ(customers.History().size(), 1u);
  EXPECT_EQ(customers.History()[0].Caption, "全部");
  EXPECT_EQ(customers.History()[0].History->CommandText(), "select * from Cust_Customer order by iCustomerNo");
  EXPECT_EQ(customers.History()[0].History->KeyValue(), firstKey);
  const std::string condition = TClientUtils::GetAuthorityString(TUtils::GetConnectionInterface());
  EXPECT_EQ(customers.LastCommand(), "select * from Cust_Customer where vCity = '北京' and " + condition);
  EXPECT_FALSE(notified.empty());  // the reopen moved the current record

  // Without "[FILTER]" only the rights condition goes in.
  TGlobalRecordset& suppliers = *recordsets_.Lookup("供应商");
  suppliers.ReopenByFilter("x", "vCity = '上海'");
  EXPECT_EQ(suppliers.LastCommand(), "select * from Cust_Customer where " + condition);

  // Going back restores the command and the key, and leaves the history as it was.
  customers.DataSet()->last();
  customers.OpenHistory(0);
  EXPECT_EQ(customers.DataSet()->fieldByName("iCustomerNo").asString(), firstKey);
  EXPECT_EQ(customers.History().size(), 1u);
  customers.OpenHistory(5);  // beyond the list: nothing
  EXPECT_EQ(customers.DataSet()->fieldByName("iCustomerNo").asString(), firstKey);
}

TEST_F(GlobalRecordsetsTest, TheTreeListsAtMostElevenStates) {
  TGlobalRecordset& customers = *recordsets_.Find("客户");
  for (int i = 0; i < 16; ++i)
    customers.Reopen(i % 2 ? "第" + std::to_string(i) + "次" : "", "select * from Cust_Customer where iCustomerNo > " + std::to_string(i));
  ASSERT_EQ(customers.History().size(), 15u);
  const std::vector<std::string> captions = TGlobalRecordsets::HistoryCaptions(customers);
  ASSERT_EQ(captions.size(), 11u);
  EXPECT_EQ(captions[0], "客户集1");  // the state of the 15th reopen had no caption
  EXPECT_EQ(captions[1], "第13次");
}
