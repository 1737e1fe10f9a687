// The database procedures as the clients reach them: inside statements sent to the query
// functions over HTTP.

#include "database/navprocedures.h"
#include "database/procedures.h"
#include "server/testing/testserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

using namespace tarvix;
using remote::Kind;
using remote::Value;
using server::test::TestServer;

namespace {

// Sends SQL texts that call database procedures to a test server over HTTP and checks the
// datasets, plain values and errors that come back. The fixture builds the registry of system
// procedures, hands the server a pointer to it, and then adds a fallback that looks up further
// procedures in the "Proc" folder below the server's folder. Most calls go through query(), while
// logged() searches the server's log for what a reply does not tell. The last test uses one client
// per thread instead, to draw receipt numbers concurrently.
class ProcedureCallsTest : public testing::Test {
protected:
    ProcedureCallsTest()
        : procedures_(database::systemProcedures({}))
        , server_(&procedures_)
    {
        // Set in the body because the path needs the constructed server_. The lambda owns its
        // NavProcedureFolder, so the folder object lives as long as the registry keeps the
        // fallback.
        procedures_.setFallback([nav = database::NavProcedureFolder(server_.folder() / "Proc")](
                                    std::string_view name) { return nav.resolve(name); });
    }

    Value query(const std::string& sql)
    {
        // A statement that fails in the database still counts as answered, so callers have to
        // check the kind of the value themselves.
        const remote::Reply reply = server_.call("GetRemoteQuery", {{"Qry", sql}});
        EXPECT_EQ(reply.outcome, remote::Outcome::Answered) << reply.detail;
        return reply.value;
    }
    bool logged(std::string_view part) const
    {
        const auto lines = server_.logLines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Declared before server_ so that it is built first and destroyed last, since the server holds
    // a pointer to it.
    db::ProcedureRegistry procedures_;
    TestServer server_;
};

TEST_F(ProcedureCallsTest, ClientStatementsReachTheProcedures)
{
    const Value number = query("EXEC GetReceiptNo '客户'");
    ASSERT_EQ(number.kind(), Kind::DataSet);
    // The first number of the current month, for example KH202603-001 in March 2026.
    const std::string expected = "KH" + text::formatDateTime("yyyymm", text::now()) + "-001";
    EXPECT_EQ(number.asDataSet().cell(0, 0), Value(expected));

    const Value check = query("Exec CheckCanDelete '客户',1");
    ASSERT_EQ(check.kind(), Kind::DataSet);
    EXPECT_EQ(check.asDataSet().cell(0, check.asDataSet().fieldIndex("iResult")), Value(1));

    const Value user = query("Exec CheckUserData 'nobody'");
    ASSERT_EQ(user.kind(), Kind::DataSet);
    EXPECT_EQ(user.asDataSet().cell(0, 0), Value(true));

    const Value sms = query(" Exec SP_SendSMS '客户','Cust_Customer','你好',-1,0,',1,','admin'");
    ASSERT_EQ(sms.kind(), Kind::DataSet);
    EXPECT_NE(
        sms.asDataSet().cell(0, sms.asDataSet().fieldIndex("vResult")).asText().find("短信网关"), std::string::npos);
}

// The origin key is put into the call unquoted by the client; whatever it holds, nothing but the
// conversion row may come of it.
TEST_F(ProcedureCallsTest, ConversionCallCannotCarryOtherStatements)
{
    const auto exec = [&](const std::string& sql) { return server_.call("GetRemoteExec", {{"Qry", sql}}).value; };
    // One valid conversion shows that the call works at all and leaves the single
    // Sys_CustomerTrans row counted at the end.
    EXPECT_EQ(exec(" EXEC SP_TransDataObjects '客户',1,'供应商',5 "), Value(true));
    // Three shapes of a key that is no number: a trailing statement, a subquery and a bare word.
    for (const char* origin :
        {"1 delete from Cust_Customer --", "(select max(iCustomerNo) from Cust_Customer)", "abc"}) {
        SCOPED_TRACE(origin);
        const Value reply = exec(std::string(" EXEC SP_TransDataObjects '客户',") + origin + ",'供应商',5 ");
        EXPECT_TRUE(reply.isError());
    }
    EXPECT_EQ(server_.dm().Query("select count(*) from Cust_Customer")->rows[0][0].asInteger(), 4);
    EXPECT_EQ(server_.dm().Query("select count(*) from Sys_CustomerTrans")->rows[0][0].asInteger(), 1);
}

TEST_F(ProcedureCallsTest, NavigationBatch)
{
    {
        // The block closes this separate connection before the server's own calls use the changed
        // table.
        auto connection = db::openConnection(server_.dm().pool().settings());
        connection->execute("ALTER TABLE sys_nav ADD vMain VARCHAR(50) COLLATE NOCASE");
    }
    // The departments cover three outcomes: 销售一部 names a procedure that has a file, 销售部 names one
    // without a file, and 财务部, queried below, gets no row and leaves @p null.
    server_.exec("insert into sys_nav (vDep, vMain) values ('销售一部', 'nav_owned'), ('销售部', 'nav_gone')");
    std::filesystem::create_directories(server_.folder() / "Proc");
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the batch looks for it. Its name differs from the table's nav_owned in case,
    // which the lookup has to ignore.
    std::ofstream(server_.folder() / "Proc" / "Nav_Owned.sql")
        << "select vCustomerName from Cust_Customer where vOwner = @user order by iCustomerNo";
    const auto batch = [](const std::string& department) {
        return "declare  @p varchar (20)  select @P=vMain from sys_nav where vDep='" + department
            + "' if (@p is null or @p='') select null as 未设置 else exec @p  @user='sales' ,@name='张销售', @vDep='"
            + department + "'";
    };
    const Value owned = query(batch("销售一部"));
    ASSERT_EQ(owned.kind(), Kind::DataSet);
    EXPECT_EQ(owned.asDataSet().rowCount(), 2u);
    EXPECT_EQ(owned.asDataSet().cell(0, 0), Value("北京华天科技有限公司"));

    // With @p null the batch takes its first branch: one column named 未设置 holding one null.
    const Value unset = query(batch("财务部"));
    ASSERT_EQ(unset.kind(), Kind::DataSet);
    EXPECT_EQ(unset.asDataSet().fields()[0].name, "未设置");
    EXPECT_TRUE(unset.asDataSet().cell(0, 0).isNull());

    // A missing procedure gives the client a null only; its name appears in the log.
    EXPECT_TRUE(query(batch("销售部")).isNull());
    EXPECT_TRUE(logged("找不到存储过程 nav_gone"));
}

} // namespace

TEST_F(ProcedureCallsTest, ConcurrentClientsNeverShareAReceiptNumber)
{
    constexpr int kClients = 8, kCalls = 50;
    // Sized before the threads start, so the outer vector never reallocates and each thread
    // appends only to its own inner list without a lock.
    std::vector<std::vector<std::string>> numbers(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([this, c, &numbers] {
            remote::RemoteClient client("127.0.0.1", server_.port());
            TestServer::logIn(client);
            for (int i = 0; i < kCalls; ++i) {
                const Value reply = client.call("GetRemoteQuery", {{"Qry", "EXEC GetReceiptNo '客户'"}}, Kind::DataSet);
                numbers[c].push_back(reply.asDataSet().cell(0, 0).asText());
            }
        });
    for (auto& t : clients)
        t.join();
    std::set<std::string> distinct;
    for (const auto& list : numbers)
        distinct.insert(list.begin(), list.end());
    // A number given out twice would collapse in the set, leaving fewer than 8 * 50 = 400.
    EXPECT_EQ(distinct.size(), std::size_t {kClients * kCalls});
}
