// Options and receipt numbers against the real server through the real Brellin.

#include "zaru/core/systemoptions.h"

#include "platform/text/datetime.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/tests/serversession.h"
#include "zaru/core/tests/tracingconnection.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Adds a statement recorder to the server fixture. Tests that never call trace() keep talking to
// the server through the plain connection.
class SystemOptionsTest : public ServerTest {
 protected:
  // Statements sent from here on go through a tracer.
  TracingConnection& trace() {
    // Made on first use, so what a test sends before calling trace() is not in the record. Later
    // calls return the same tracer with its statements kept.
    if (!tracer_) {
      tracer_ = std::make_unique<TracingConnection>(connection_);
      global_.SetConnection(tracer_.get());
    }
    return *tracer_;
  }
  // Reads the table itself and not the cache, so a test can tell what was stored from what
  // TSystemOptions remembers. A missing row gives "(none)", which keeps it apart from a blank
  // value. The name goes into the SQL as it stands, so pass plain names without quotes.
  std::string option(const std::string& name) {
    const auto r = rows("select vKeyValue from Sys_Options where vKeyName = '" + name + "'");
    return r.rows.empty() ? "(none)" : r.rows[0][0].asText();
  }
  std::unique_ptr<TracingConnection> tracer_;
};

TEST_F(SystemOptionsTest, TheCacheAnswersDefaultsForMissingAndBlankOptions) {
  // These changes have to come before the first use of TSystemOptions, which loads the cache;
  // later ones would stay unseen until Refresh.
  server_.exec("delete from Sys_Options where vKeyName = 'CustomMenu'; "
               "update Sys_Options set vKeyValue = '   ' where vKeyName = 'ShowAlartMsg'; "
               "update Sys_Options set vKeyValue = ' 20 ' where vKeyName = 'PageSizeItems'");
  EXPECT_EQ(TSystemOptions::GetOptionValue("CustomMenu", "否"), "否");
  EXPECT_EQ(TSystemOptions::GetOptionValue("ShowAlartMsg", "否"), "否");
  // The name is matched without regard to case, and the stored ' 20 ' comes back trimmed.
  EXPECT_EQ(TSystemOptions::GetOptionValue("pagesizeitems", "10"), "20");
  EXPECT_EQ(TSystemOptions::GetInstance()->ProductName, "Tarvix");
  // The row exists again but holds only a blank, which must count as missing just as the deleted
  // row did.
  server_.exec("insert into Sys_Options (vKeyName, vKeyValue) values ('CustomMenu', ' ')");
  TSystemOptions::Refresh();
  EXPECT_EQ(TSystemOptions::GetOptionValue("CustomMenu", "否"), "否");

  // The cache changes only through Refresh.
  server_.exec("update Sys_Options set vKeyValue = '50' where vKeyName = 'PageSizeItems'");
  EXPECT_EQ(TSystemOptions::GetOptionValue("PageSizeItems", "10"), "20");
  TSystemOptions::Refresh();
  EXPECT_EQ(TSystemOptions::GetOptionValue("PageSizeItems", "10"), "50");
}

TEST_F(SystemOptionsTest, SetOptionvalueSendsOnlyARealChange) {
  // Loads the cache before the tracer is in place, so that its own query does not appear among the
  // statements compared below.
  TSystemOptions::GetInstance();
  TracingConnection& sent = trace();
  // An unknown name is looked up but not inserted, and 否 is already the stored value of
  // CustomMenu. Each call therefore sends its SELECT and no update.
  TSystemOptions::SetOptionvalue("NoSuchOption", "x", "admin");
  TSystemOptions::SetOptionvalue("CustomMenu", "否", "admin");
  EXPECT_EQ(sent.statements, (std::vector<std::string>{"SELECT * FROM Sys_Options", "SELECT * FROM Sys_Options"}));
  EXPECT_EQ(option("NoSuchOption"), "(none)");

  TSystemOptions::SetOptionvalue("CompanyName", "a'b", "admin");
  EXPECT_EQ(sent.statements.back(), " update sys_options set vKeyValue='a''b' where vKeyName='CompanyName'");
  EXPECT_EQ(option("CompanyName"), "a'b");
  // The cache is the caller's to refresh.
  EXPECT_EQ(TSystemOptions::GetOptionValue("CompanyName", "-"), "-");
  TSystemOptions::Refresh();
  EXPECT_EQ(TSystemOptions::GetOptionValue("CompanyName", "-"), "a'b");
}

TEST_F(SystemOptionsTest, OptionsStraightFromAndToTheDatabase) {
  TSystemOptions::SetOptionValueEx("sales", "NewOption", "值'1");
  auto r = rows("select vKeyValue, vUserID from Sys_Options where vKeyName = 'NewOption'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].asText(), "值'1");
  EXPECT_EQ(r.rows[0][1].asText(), "sales");
  // The second call finds the row and changes only the value: vUserID stays with sales, who
  // created it, although admin is passed.
  TSystemOptions::SetOptionValueEx("admin", "NewOption", "值2");
  r = rows("select vKeyValue, vUserID from Sys_Options where vKeyName = 'NewOption'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].asText(), "值2");
  EXPECT_EQ(r.rows[0][1].asText(), "sales");

  char buffer[64];
  // The count is the buffer's capacity going in and the value's length in bytes coming out, so it
  // must be set again before each call. 值2 takes three bytes and one, hence 4.
  std::int32_t count = sizeof buffer;
  TSystemOptions::GetOptionValueEx("admin", "NewOption", buffer, count);
  EXPECT_STREQ(buffer, "值2");
  EXPECT_EQ(count, 4);
  count = sizeof buffer;
  TSystemOptions::GetOptionValueEx("admin", "Missing", buffer, count);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(count, 0);
  // A buffer too small gets what fits and the full length.
  count = 4;
  TSystemOptions::GetOptionValueEx("admin", "NewOption", buffer, count);
  EXPECT_STREQ(buffer, "值");
  EXPECT_EQ(count, 4);
}

TEST_F(SystemOptionsTest, ReceiptNumbersFollowTheSeededRule) {
  // The seeded rule puts together the mark, the year and month, a hyphen and a counter of three
  // digits. Each call uses up a number, so the second one gives 002.
  const std::string prefix = "KH" + tarvix::text::formatDateTime("yyyymm", tarvix::text::now()) + "-";
  EXPECT_EQ(TSystemOptions::GetReceiptNo("客户"), prefix + "001");
  EXPECT_EQ(TSystemOptions::GetReceiptNo("客户"), prefix + "002");
  EXPECT_EQ(TSystemOptions::GetReceiptNo("没有的规则"), "");
}

TEST_F(SystemOptionsTest, CheckReceiptNoLooksAtOtherRecordsOfAPlainTable) {
  // The customer tables key on iCustomerNo; a table of the test's own has iNo and vReceiptNo.
  server_.exec("create table T_Receipt (iNo integer primary key, vReceiptNo varchar(20)); "
               "insert into T_Receipt values (5, 'C001'), (6, 'C002')");
  // True means that no other record holds the number. Record 5 may keep its own C001, but record 6
  // may not take it.
  EXPECT_TRUE(TSystemOptions::CheckReceiptNo(5, "T_Receipt", "C001"));
  EXPECT_FALSE(TSystemOptions::CheckReceiptNo(6, "T_Receipt", "C001"));
  // A schema prefix and square brackets are accepted around a plain table name, and a quote in the
  // number does not break the statement.
  EXPECT_TRUE(TSystemOptions::CheckReceiptNo(6, "dbo.T_Receipt", "C009"));
  EXPECT_TRUE(TSystemOptions::CheckReceiptNo(0, "[T_Receipt]", "C'001"));

  TracingConnection& sent = trace();
  // The table name becomes part of the SQL text, where quoting cannot help, so anything beyond a
  // single name is refused, even a harmless alias.
  for (const char* table : {"T_Receipt; delete from T_Receipt", "T_Receipt where 1=1 --", "", "T_Receipt t"})
    EXPECT_THROW(TSystemOptions::CheckReceiptNo(5, table, "C001"), std::invalid_argument) << table;
  // The refusal has to come before anything is sent, not as an error from the server.
  EXPECT_TRUE(sent.statements.empty());
  EXPECT_EQ(scalar("select count(*) from T_Receipt").asInteger(), 2);
}

TEST_F(SystemOptionsTest, ReceiptRulesAreReadAndWritten) {
  char mark[16], time[16], length[16], current[16];
  std::int32_t c1 = 16, c2 = 16, c3 = 16, c4 = 16;
  TSystemOptions::GetReceiptNoSetting("客户", mark, time, length, current, c1, c2, c3, c4);
  EXPECT_STREQ(mark, "KH");
  EXPECT_STREQ(time, "YYYYMM");
  EXPECT_STREQ(length, "3");
  EXPECT_STREQ(current, "0");
  // Folds the four returned lengths into one number, a digit for each: KH has 2, YYYYMM 6, and "3"
  // and "0" have 1 each, giving 2611.
  EXPECT_EQ(c1 * 1000 + c2 * 100 + c3 * 10 + c4, 2000 + 600 + 10 + 1);

  // The length is passed as text and may have a leading blank: " 4" is stored as the integer 4.
  TSystemOptions::SetReceiptNoSetting("客户", "KH'", "YYMM", " 4", "7");
  auto r = rows("select vMark, vTime, iLength, iCurrentValue from Sys_ReceiptNoSetting where vReceiptName = '客户'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].asText(), "KH'");
  EXPECT_EQ(r.rows[0][1].asText(), "YYMM");
  EXPECT_EQ(r.rows[0][2].asInteger(), 4);
  EXPECT_EQ(r.rows[0][3].asInteger(), 7);

  TSystemOptions::SetReceiptNoSetting("合同", "HT", "YYYYMMDD", "5", "0");
  r = rows("select vMark, iLength, vGenDate from Sys_ReceiptNoSetting where vReceiptName = '合同'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].asText(), "HT");
  EXPECT_EQ(r.rows[0][1].asInteger(), 5);

  // The earlier call left text lengths in the counters, so the capacities are set again. An
  // unknown rule then turns them all to 0.
  c1 = c2 = c3 = c4 = 16;
  TSystemOptions::GetReceiptNoSetting("没有", mark, time, length, current, c1, c2, c3, c4);
  EXPECT_STREQ(mark, "");
  EXPECT_EQ(c1 + c2 + c3 + c4, 0);
}

TEST_F(SystemOptionsTest, ReceiptRuleNumbersMustBeIntegers) {
  // Creating the instance before tracing keeps its loading query out of the record, which must end
  // up empty.
  TSystemOptions::GetInstance();
  TracingConnection& sent = trace();
  // Either number may be the bad one: trailing text, an empty string, a letter, or a value too
  // large for 32 bits.
  const struct {
    const char* length;
    const char* current;
  } cases[] = {{"3;drop", "0"}, {"3", "0 or 1=1"}, {"", "0"}, {"3", "x"}, {"99999999999", "0"}};
  for (const auto& c : cases)
    EXPECT_THROW(TSystemOptions::SetReceiptNoSetting("客户", "KH", "YYYYMM", c.length, c.current),
                 std::invalid_argument)
        << c.length << " / " << c.current;
  EXPECT_TRUE(sent.statements.empty());
  EXPECT_EQ(scalar("select iLength from Sys_ReceiptNoSetting where vReceiptName = '客户'").asInteger(), 3);
}

TEST_F(SystemOptionsTest, TheHostServicesReachTheOptionsOnlyWhileTheyLive) {
  IServicesInterface* services = TCRMFunctions::GetInstance();
  // The marker text shows whether a call wrote to the buffer at all; an empty result would
  // overwrite it.
  char buffer[32] = "untouched";
  std::int32_t count = sizeof buffer;
  // No TSystemOptions instance exists yet, so the call returns quietly and leaves the buffer
  // alone.
  services->GetOptionValueEx("admin", "CustomMenu", buffer, count);
  EXPECT_STREQ(buffer, "untouched");

  TSystemOptions::GetInstance();
  services->GetOptionValueEx("admin", "CustomMenu", buffer, count);
  EXPECT_STREQ(buffer, "否");
  services->SetReceiptNoSetting("客户", "KX", "YYMM", "2", "1");
  EXPECT_EQ(scalar("select vMark from Sys_ReceiptNoSetting where vReceiptName = '客户'").asText(), "KX");

  // From here the services must behave as they did before the instance was created: reads leave
  // the buffer alone and writes do not reach the table.
  TSystemOptions::ReleaseInstance();
  std::strcpy(buffer, "untouched");
  count = sizeof buffer;
  services->GetOptionValueEx("admin", "CustomMenu", buffer, count);
  EXPECT_STREQ(buffer, "untouched");
  services->SetOptionValueEx("admin", "CustomMenu", "是");
  EXPECT_EQ(scalar("select vKeyValue from Sys_Options where vKeyName = 'CustomMenu'").asText(), "否");
}

}  // namespace
