// The query functions over real HTTP on loopback against a real database file.

#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"
#include "platform/text/datetime.h"
#include "server/core/paging.h"
#include "server/core/remotedataset.h"
#include "server/testing/testserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>

using namespace tarvix;
using remote::Kind;
using remote::Outcome;
using remote::Record;
using remote::Value;
using server::test::TestServer;

namespace {

// Sends query, page, text, blob and exec calls over HTTP to a test server and compares the replies
// with expected rows, plain counts, encoded bytes or error texts. Many tests fill Sys_Log with
// addLogRows(), send a request through answer(), often built by pageEx(), and check one column
// against range(). answer() only insists that a reply arrived, so nulls and errors reach the test
// as values. Some tests also look behind the replies, at the log, the kept translations, the
// connection pool and the write gate. gtest builds the fixture anew for each test, and the tests
// rely on log keys starting at 1.
class QueryFunctionsTest : public testing::Test {
protected:
    // Sys_Log rows 1..60: user 用户<n>, operation 查询 for even n, 修改 for odd n.
    void addLogRows()
    {
        std::string sql;
        // The rows are inserted in order, so key iNo equals the number in the user name; the tests
        // use this to work out which rows a page must hold.
        for (int i = 1; i <= 60; ++i)
            sql += "insert into Sys_Log(vLogUserName, vOperation, dDate) values ('用户" + std::to_string(i) + "', '"
                + (i % 2 ? "修改" : "查询") + "', '2026-03-05 10:00:00');\n";
        server_.exec(sql);
    }

    Value answer(const std::string& function, const Record& params)
    {
        const remote::Reply reply = server_.call(function, params);
        EXPECT_EQ(reply.outcome, Outcome::Answered) << reply.detail;
        return reply.value;
    }

    bool logged(std::string_view part) const
    {
        const auto lines = server_.logLines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // startId is the number of rows to skip, not the first row to return: 5 with a recordCount of
    // 3 asks for rows 6 to 8. The user 张三 is also what replaces [%UserName%] in a named statement.
    static Record pageEx(const std::string& function, int startId, int recordCount, const std::string& params = " 1=1 ")
    {
        return Record {{"FunctionName", function}, {"TableName", "Sys_Log"}, {"UserName", "张三"}, {"Group", "A1"},
            {"DepartCode", "01"}, {"ControlDepart", "01"}, {"OrderField", "iNo"}, {"OrderType", " ASC"},
            {"Params", params}, {"StartID", startId}, {"RecordCount", recordCount}};
    }

    static std::vector<std::int64_t> column(const remote::DataSet& data, std::string_view name)
    {
        std::vector<std::int64_t> out;
        const int index = data.fieldIndex(name);
        // A missing column gives an empty vector, so the comparison in the test fails instead of a
        // cell being read at index -1.
        for (std::size_t r = 0; index >= 0 && r < data.rowCount(); ++r)
            out.push_back(data.cell(r, index).asInteger());
        return out;
    }

    // Both ends are included; from greater than to gives an empty vector.
    static std::vector<std::int64_t> range(std::int64_t from, std::int64_t to)
    {
        std::vector<std::int64_t> out;
        for (std::int64_t i = from; i <= to; ++i)
            out.push_back(i);
        return out;
    }

    TestServer server_;
};

TEST_F(QueryFunctionsTest, PageQueryReturnsRowsTwentyOneToForty)
{
    addLogRows();
    const Value page = answer("GetPageQuery",
        {{"Qry", "select iNo, vLogUserName, dDate from Sys_Log"}, {"OrderField", "iNo"}, {"OrderType", " DESC"},
            {"StartID", 20}, {"RecordCount", 20}});
    ASSERT_EQ(page.kind(), Kind::DataSet);
    const remote::DataSet& data = page.asDataSet();
    std::vector<std::int64_t> descending = range(21, 40);
    // In descending order of 60 keys, row n holds key 61 - n: row 21 holds 40 and row 40 holds 21.
    for (auto& v : descending)
        v = 61 - v;
    EXPECT_EQ(column(data, "iNo"), descending);
    EXPECT_EQ(column(data, "Row_numberID"), range(21, 40));
    // The row number comes after the statement's own columns, so their positions do not shift.
    EXPECT_EQ(data.fields().back().name, "Row_numberID");
    EXPECT_EQ(data.cell(0, data.fieldIndex("vLogUserName")).asText(), "用户40");
    EXPECT_EQ(data.cell(0, data.fieldIndex("dDate")).kind(), Kind::DateTime);
}

TEST_F(QueryFunctionsTest, PageQueryWithNamedSqlCountsOnlyOnTheFirstPage)
{
    addLogRows();
    // A comment line and blank-padded lines, as people write them.
    server_.addSqlFile("系统.操作日志",
        "-- operations of everybody but the caller\r\n"
        "   select iNo, vLogUserName, vOperation   \r\n"
        "\r\n"
        "  from Sys_Log where vLogUserName <> '[%UserName%]'  \r\n");
    // This row has the wanted operation, so only the user name filled into the file's text keeps
    // it out; otherwise the total would be 31.
    server_.exec("insert into Sys_Log(vLogUserName, vOperation) values ('张三', '查询')");

    const Value first = answer("GetPageQueryEx", pageEx("系统.操作日志", 0, 10, " 1=1  AND vOperation = '查询'"));
    ASSERT_EQ(first.kind(), Kind::Record);
    EXPECT_EQ(first.asRecord()["2"].asInteger(), 30); // 张三's own row is not counted
    EXPECT_EQ(column(first.asRecord()["1"].asDataSet(), "iNo"),
        (std::vector<std::int64_t> {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));

    // Five matching rows are skipped, the keys 2 to 10, so the page starts at 12.
    const Value later = answer("GetPageQueryEx", pageEx("系统.操作日志", 5, 3, " 1=1  AND vOperation = '查询'"));
    ASSERT_EQ(later.kind(), Kind::Record);
    // A later page reports 0 instead of counting again, so a caller has to keep the total of its
    // first page.
    EXPECT_EQ(later.asRecord()["2"].asInteger(), 0);
    EXPECT_EQ(column(later.asRecord()["1"].asDataSet(), "iNo"), (std::vector<std::int64_t> {12, 14, 16}));

    const auto users = server_.dm().onlineUsers().entries();
    // Two calls under the same name leave one entry, not two.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].userName, "张三");
}

// A page is the page of the statement that numbers the whole source with row_number(): the same
// fields, rows and numbers, also where the page is empty or runs past the end.
TEST_F(QueryFunctionsTest, PagesAreThoseOfTheRowNumberStatement)
{
    addLogRows();
    // nTriple is computed, so it has no declared column type and the comparison covers that case
    // as well.
    const std::string source = "select iNo, vLogUserName, vOperation, dDate, iNo * 3 as nTriple from Sys_Log";
    // Besides ordinary pages, the cases include one that runs past the end (55 skipped, 10 asked,
    // 5 left), one that starts after the last row, and one that asks for no rows.
    const struct {
        const char* order;
        const char* type;
        int startId, recordCount;
    } cases[] = {
        {"iNo", " ASC", 0, 20},
        {"iNo", " DESC", 20, 20},
        {"vOperation, iNo", "", 7, 9},
        {"vLogUserName", " DESC", 55, 10},
        {"iNo", "", 60, 5},
        {"iNo", "", 0, 0},
    };
    for (const auto& c : cases) {
        // With 20 skipped and 20 asked, the inner select numbers the first 40 rows and the outer
        // one keeps those above 20, rows 21 to 40.
        const std::string numbered = "Select * from ( Select Top " + std::to_string(c.startId + c.recordCount)
            + " *,row_number() over (order by " + c.order + " " + c.type + ") Row_numberID From (" + source
            + ") a ) t  Where Row_numberID > " + std::to_string(c.startId);
        // The expected dataset is encoded and decoded once, so that it has the form a value has
        // after travelling and can be compared with the reply.
        const Value expected = remote::decodeMsgPackValue(
            remote::encodeMsgPackValue(*server_.dm().QueryToRemote(numbered, remote::Encoding::MsgPack)));
        EXPECT_EQ(answer("GetPageQuery",
                      {{"Qry", source}, {"OrderField", c.order}, {"OrderType", c.type}, {"StartID", c.startId},
                          {"RecordCount", c.recordCount}}),
            expected)
            << c.order << c.type << " from " << c.startId;
    }
}

// A list ordered by a column full of equal values: walking its pages gives every row once, and the
// numbers run on from page to page.
TEST_F(QueryFunctionsTest, PagesOfTiedRowsTileAndNumberOnward)
{
    addLogRows();
    for (const char* type : {" ASC", " DESC"}) {
        std::vector<std::int64_t> keys, numbers;
        // The starts run 0, 7, ... 56, so the ninth and last page holds only the four rows that
        // are left.
        for (int start = 0; start < 60; start += 7) {
            Record params = pageEx("没有文件的功能", start, 7, " 1=1 AND iNo > 0");
            // vOperation has two values with 30 rows each, so nearly every page boundary falls
            // between equal rows. If the order among them could change from call to call, a row
            // could appear on two pages and another on none.
            params.set("OrderField", "vOperation");
            params.set("OrderType", type);
            const Value reply = answer("GetPageQueryEx", params);
            ASSERT_EQ(reply.kind(), Kind::Record);
            const remote::DataSet& page = reply.asRecord()["1"].asDataSet();
            for (std::int64_t k : column(page, "iNo"))
                keys.push_back(k);
            for (std::int64_t n : column(page, "Row_numberID"))
                numbers.push_back(n);
        }
        // Only the keys are sorted, because the order among equal rows is not prescribed. The
        // numbers are compared in the order they arrived, which must be 1 to 60 across the pages.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, range(1, 60)) << type;
        EXPECT_EQ(numbers, range(1, 60)) << type;
    }
}

// The rows a query streams into the caller's encoding make the very bytes the whole remote
// dataset made: typed columns, columns typed by their values, blobs, dates, NULLs, no rows, pages.
TEST_F(QueryFunctionsTest, StreamedRepliesAreTheBytesOfTheWholeDataset)
{
    addLogRows();
    server_.exec("create table Doc_Mixed (iNo int primary key, vText varchar(20), dWhen datetime, bFlag bit, "
                 "nAmount float, imgData image)");
    // The rows mix what the column types promise with what they do not: the third holds the text
    // 'no date' in a datetime column and a whole number in a float column, and the second is null
    // in all but its key.
    server_.exec("insert into Doc_Mixed values (1, 'a<&>', '2026-03-05 10:00:00', 1, 2.5, 0x00ff10), "
                 "(2, null, null, null, null, null), (3, '中文', 'no date', 0, 3, null)");
    // The text is translated here once; the pages built from it are then run with native set, as
    // text that is already in the database's own form.
    const std::string native = server_.dm().NativeSource("select * from Sys_Log where iNo < 45");
    // The third query yields computed columns, among them a product beyond 32 bits and a column of
    // nothing but nulls; the fourth yields fields without rows.
    const char* queries[] = {
        "select * from Sys_Log",
        "select * from Doc_Mixed",
        "select iNo * 2 as x, vText + '!' as y, iNo * 4000000000 as wide, null as vNone from Doc_Mixed",
        "select * from Doc_Mixed where 1 = 0",
        "select max(dWhen) as dLast, count(*) from Doc_Mixed",
    };
    auto compare = [&](const std::string& sql, const server::RunOptions& options) {
        db::ResultSet whole = *server_.dm().Query(sql, options);
        // The streaming side numbers its rows itself when numberAfter is set, so the whole result
        // has to be numbered by hand before the bytes can agree.
        if (options.numberAfter)
            server::NumberRows(whole, *options.numberAfter);
        const Value expected(server::ToRemoteDataSet(whole));
        EXPECT_EQ(remote::encodeMsgPackValue(*server_.dm().QueryToRemote(sql, remote::Encoding::MsgPack, options)),
            remote::encodeMsgPackValue(expected))
            << sql;
        // The same comparison for the second encoding, as each call writes the rows straight into
        // the encoding it is given.
        EXPECT_EQ(remote::encodeXmlRpcResponse(*server_.dm().QueryToRemote(sql, remote::Encoding::XmlRpc, options)),
            remote::encodeXmlRpcResponse(expected))
            << sql;
    };
    for (const char* sql : queries)
        compare(sql, {});
    // The source has 44 rows, so the three pages are a full one, one of four rows (41 to 44) and
    // an empty one.
    for (const auto& [start, count] : {std::pair {0, 20}, {40, 20}, {100, 5}})
        compare(server::PageStatement(native, "", "vLogUserName", " DESC", start, count, "iNo"),
            {.native = true, .numberAfter = start});
}

TEST_F(QueryFunctionsTest, PageQueryExWithoutNamedFileUsesTheTable)
{
    addLogRows();
    // No file carries this function name, so the rows come from the table in TableName.
    const Value reply = answer("GetPageQueryEx", pageEx("没有文件的功能", 0, 5));
    ASSERT_EQ(reply.kind(), Kind::Record);
    EXPECT_EQ(reply.asRecord()["2"].asInteger(), 60);
    EXPECT_EQ(column(reply.asRecord()["1"].asDataSet(), "iNo"), range(1, 5));
}

// The total of a first page is the plain count of what the list shows, whatever the condition
// and whatever the named source: a table, a plain file, a join, a filter, an empty table.
TEST_F(QueryFunctionsTest, FirstPageTotalsAreThePlainCounts)
{
    addLogRows();
    // 查询 gets two kinds and 修改 one, so a join on the operation returns more rows than Sys_Log has.
    server_.exec("create table T_Kind (iNo integer identity primary key, vOperation varchar(10), vKind varchar(10));"
                 "insert into T_Kind (vOperation, vKind) values ('查询', '读');"
                 "insert into T_Kind (vOperation, vKind) values ('查询', '看');"
                 "insert into T_Kind (vOperation, vKind) values ('修改', '写');"
                 "create table T_Empty (iNo integer identity primary key, vName varchar(10))");
    // The bracketed name, the line break and the trailing blanks leave this a plain select of the
    // whole table, and its total must be the table's count.
    server_.addSqlFile("日志.整表", "SELECT *\r\n  FROM [Sys_Log]  \r\n");
    server_.addSqlFile(
        "日志.联表", "select l.iNo, l.vOperation, k.vKind from Sys_Log l join T_Kind k on k.vOperation = l.vOperation");
    // This source filters by itself, so its total has to respect the file's own condition as well
    // as the caller's.
    server_.addSqlFile("日志.筛选", "select * from Sys_Log where iNo > 10 and vLogUserName <> '[%UserName%]'");
    // Each case pairs a page request with an independent count written out by hand. Conditions
    // that are always true appear in several spellings, all of which must give the full count.
    const struct {
        const char* function;
        const char* table;
        const char* condition;
        const char* plain;
    } cases[] = {
        {"没有文件的功能", "Sys_Log", " 1=1 ", "select count(*) from Sys_Log"},
        {"没有文件的功能", "Sys_Log", "", "select count(*) from Sys_Log"},
        {"没有文件的功能", "Sys_Log", " (1=1) AND ( 1 = 1 ) ", "select count(*) from Sys_Log"},
        {"没有文件的功能", "Sys_Log", " 1=1  AND vOperation = '查询'",
            "select count(*) from Sys_Log where vOperation = '查询'"},
        {"没有文件的功能", "Sys_Log", " 1=1 OR 1=1 ", "select count(*) from Sys_Log"},
        {"日志.整表", "", " 1=1 ", "select count(*) from Sys_Log"},
        {"日志.整表", "", " 1=1  AND iNo <= 7", "select count(*) from Sys_Log where iNo <= 7"},
        {"日志.联表", "Sys_Log", " 1=1 ",
            "select count(*) from Sys_Log l join T_Kind k on k.vOperation = l.vOperation"},
        {"日志.联表", "Sys_Log", " 1=1  AND vKind = '看'",
            "select count(*) from Sys_Log l join T_Kind k on k.vOperation = l.vOperation where vKind = '看'"},
        {"日志.筛选", "Sys_Log", " 1=1 ", "select count(*) from Sys_Log where iNo > 10 and vLogUserName <> '张三'"},
        {"没有文件的功能", "T_Empty", " 1=1 ", "select count(*) from T_Empty"},
        {"没有文件的功能", "T_Empty", " 1=1  AND vName = 'x'", "select count(*) from T_Empty"},
    };
    for (const auto& c : cases) {
        // Runs directly in the data module, past the paging code, so an error in the paging totals
        // cannot cancel itself out.
        const std::int64_t plain = server_.dm().Query(c.plain)->rows.at(0).at(0).asInteger();
        Record params = pageEx(c.function, 0, 5, c.condition);
        params.set("TableName", Value(c.table));
        const Value reply = answer("GetPageQueryEx", params);
        ASSERT_EQ(reply.kind(), Kind::Record) << c.function << c.condition;
        // An empty table still sends its page, without rows; a missing "1" means that the page
        // failed.
        EXPECT_TRUE(reply.asRecord().contains("1")) << c.function << c.condition;
        EXPECT_EQ(reply.asRecord()["2"].asInteger(), plain) << c.function << c.condition;
    }
    // The cases count what they mean to: rows of their own, joins that repeat rows, a filter.
    EXPECT_GE(server_.dm().Query("select count(*) from Sys_Log")->rows.at(0).at(0).asInteger(), 60);
    // The 30 查询 rows match two kinds each and the 30 修改 rows one: 30 * 2 + 30 = 90. At 60 the join
    // cases could not tell a total of the join from a total of Sys_Log.
    EXPECT_EQ(server_.dm()
                  .Query("select count(*) from Sys_Log l join T_Kind k on k.vOperation = l.vOperation")
                  ->rows.at(0)
                  .at(0)
                  .asInteger(),
        90);
}

TEST_F(QueryFunctionsTest, FailingPageLeavesOutThePageAndLogsTheDatabaseMessage)
{
    // The condition names an unknown column, so the statement fails in the database. The caller
    // still gets a record, with a total of 0 and no "1".
    const Value reply = answer("GetPageQueryEx", pageEx("没有文件的功能", 0, 5, " NoSuchColumn = 1 "));
    ASSERT_EQ(reply.kind(), Kind::Record);
    EXPECT_FALSE(reply.asRecord().contains("1"));
    EXPECT_EQ(reply.asRecord()["2"].asInteger(), 0);
    EXPECT_TRUE(logged("NoSuchColumn"));

    // GetPageQuery answers the bare dataset with no record around it, so its failure shows as
    // null.
    EXPECT_TRUE(answer("GetPageQuery",
        {{"Qry", "select * from NoSuchTable"}, {"OrderField", "iNo"}, {"StartID", 0}, {"RecordCount", 5}})
                    .isNull());
}

TEST_F(QueryFunctionsTest, SortOrderThatCouldChangeTheStatementIsRefused)
{
    Record bad = pageEx("x", 0, 5);
    // Pasted into the numbering statement, this text would close the over clause and the subquery
    // and start a delete, so it has to be refused before any statement is built.
    bad.set("OrderField", "iNo) a) t; delete from Sys_Log --");
    const Value reply = answer("GetPageQueryEx", bad);
    ASSERT_TRUE(reply.isError());
    EXPECT_NE(reply.errorMessage().find("排序字段无效"), std::string::npos);

    // The sort direction is checked separately from the field and has its own message.
    const Value type = answer("GetPageQuery",
        {{"Qry", "select * from Sys_Log"}, {"OrderField", "iNo"}, {"OrderType", " DESC; drop table Sys_Log"},
            {"RecordCount", 5}});
    ASSERT_TRUE(type.isError());
    EXPECT_NE(type.errorMessage().find("排序方式无效"), std::string::npos);
}

TEST_F(QueryFunctionsTest, DoubleQuotesAreRemovedOutsideLiteralsOnly)
{
    server_.exec("insert into Sys_Log(vLogUserName, vOperation) values ('李四', 'say \"hi\"')");
    // The quotes around the two names have to go, while those inside the literal have to stay:
    // stripped there too, the condition would look for 'say hi' and find no row.
    const Value reply = answer("GetRemoteQuery",
        {{"Qry", "select \"vLogUserName\", vOperation from \"Sys_Log\" where vOperation = 'say \"hi\"'"}});
    ASSERT_EQ(reply.kind(), Kind::DataSet);
    ASSERT_EQ(reply.asDataSet().rowCount(), 1u);
    EXPECT_EQ(reply.asDataSet().cell(0, 0).asText(), "李四");
    EXPECT_EQ(reply.asDataSet().cell(0, 1).asText(), "say \"hi\"");
}

TEST_F(QueryFunctionsTest, MacroBlockWithoutNamedFileBecomesSelectFromTable)
{
    addLogRows();
    // The block gives six lines of name and value between [$ and $]. With no file for the function
    // it stands for a select from Sys_Log, and the outer condition leaves the 30 even rows.
    const Value reply = answer("GetRemoteQuery",
        {{"Qry",
            "select count(*) as n from ([$FunctionName=没有文件的功能\r\nTable=Sys_Log\r\nUserName=张三\r\nGroup=A1\r\n"
            "DepartCode=01\r\nControlDepart=01$]) a where vOperation = '查询'"}});
    ASSERT_EQ(reply.kind(), Kind::DataSet);
    EXPECT_EQ(reply.asDataSet().cell(0, 0).asInteger(), 30);

    // A block with only two of the six lines is answered with an error instead of blanks being
    // assumed for the rest.
    const Value shortBlock
        = answer("GetRemoteQuery", {{"Qry", "select * from ([$FunctionName=x\r\nTable=Sys_Log$]) a"}});
    EXPECT_TRUE(shortBlock.isError());
}

TEST_F(QueryFunctionsTest, NamedStatementIsKeptUntilClearMem)
{
    // The lines are all present though most values are empty, which is accepted, unlike a block
    // that leaves lines out. The name differs in case from the file added below, so the lookup
    // must ignore case.
    const std::string qry
        = "select * from ([$FunctionName=Numbers\r\nTable=\r\nUserName=\r\nGroup=\r\nDepartCode=\r\nControlDepart=$]) "
          "a";
    server_.addSqlFile("NUMBERS", "select 1 as n");
    EXPECT_EQ(answer("GetRemoteQuery", {{"Qry", qry}}).asDataSet().cell(0, 0).asInteger(), 1);
    server_.addSqlFile("NUMBERS", "select 2 as n");
    // The file already says 2, but the statement read by the first call is still in use.
    EXPECT_EQ(answer("GetRemoteQuery", {{"Qry", qry}}).asDataSet().cell(0, 0).asInteger(), 1);
    EXPECT_EQ(answer("ClearMem", {}), Value(true));
    EXPECT_EQ(answer("GetRemoteQuery", {{"Qry", qry}}).asDataSet().cell(0, 0).asInteger(), 2);
}

TEST_F(QueryFunctionsTest, AccountSetAndServerDate)
{
    EXPECT_EQ(answer("GetRemoteCasher", {}), Value("DBName=Tarvix_Express;Casher=测试账套"));
    // Changed while the server runs; the next reply has to show it without a restart.
    server_.core().setCasher("新账套");
    EXPECT_EQ(answer("GetRemoteCasher", {}), Value("DBName=Tarvix_Express;Casher=新账套"));

    const double before = text::now();
    const Value date = answer("GetServerDate", {});
    ASSERT_EQ(date.kind(), Kind::DateTime);
    // The date travels as days, and 1e-6 of a day is about 0.09 seconds, enough for rounding on
    // the way.
    EXPECT_GE(date.asDateTime().toDays(), before - 1e-6);
    EXPECT_LE(date.asDateTime().toDays(), text::now() + 1e-6);
}

TEST_F(QueryFunctionsTest, TheLoanAfterTheLastFreeConnectionIsRefused)
{
    answer("GetServerDate", {}); // the login needs a connection too
    std::vector<database::TDemoConnectionPool::Loan> loans;
    // The vector keeps every loan alive, so after the loop the pool has none left to lend.
    for (int i = 0; i < database::TDemoConnectionPool::MaxConnCount; ++i)
        loans.push_back(server_.dm().pool().LockConnection());
    // The refused loan is not a failing statement: both functions answer the Error.
    const Value query = answer("GetRemoteQuery", {{"Qry", "select 1"}});
    ASSERT_TRUE(query.isError());
    EXPECT_NE(query.errorMessage().find("超出连接数量限制"), std::string::npos);
    const Value exec = answer("GetRemoteExec", {{"Qry", "delete from Sys_Log"}});
    ASSERT_TRUE(exec.isError());
    EXPECT_NE(exec.errorMessage().find("超出连接数量限制"), std::string::npos);

    // Destroying one loan returns its connection, and one is enough for the next call to succeed.
    loans.pop_back();
    EXPECT_EQ(answer("GetRemoteQuery", {{"Qry", "select 1"}}).asDataSet().cell(0, 0).asInteger(), 1);
}

TEST_F(QueryFunctionsTest, FailingQueryAnswersNullAndLogsTheDatabaseMessage)
{
    // Reading functions answer a failed statement with null, so the reason has to be looked up in
    // the log; GetRemoteExec answers it with an Error.
    EXPECT_TRUE(answer("GetRemoteQuery", {{"Qry", "select * from NoSuchTable"}}).isNull());
    EXPECT_TRUE(logged("NoSuchTable"));
    EXPECT_TRUE(answer("GetText", {{"Qry", "select * from NoSuchTable"}}).isNull());
}

TEST_F(QueryFunctionsTest, BytesAndNullsTravelAsTheyAre)
{
    // Zero bytes would cut the value short if it were handled as a C string, and 0xFF and 0x80 are
    // not valid text on their own here.
    const remote::Bytes bytes {0x00, 0xFF, 0x00, 0x41, 0x80};
    server_.exec("delete from Sys_FileBase"); // the demo's report aside
    server_.exec("insert into Sys_FileBase(vFileName, vExt, vOwner) values ('报表', '.rpt', null)");
    // The parameter :x in the statement takes the bytes passed as sImgField.
    EXPECT_EQ(answer("SaveStreamComm",
                  {{"Qry", "update Sys_FileBase set imgFileData = :x where vFileName = '报表'"}, {"sImgField", bytes}}),
        Value(true));
    EXPECT_EQ(answer("LoadStreamComm", {{"Qry", "select imgFileData from Sys_FileBase where vFileName = '报表'"}}),
        Value(bytes));

    const Value reply = answer("GetRemoteQuery",
        {{"Qry",
            "select iNo, vFileName, vOwner, vDescription, bShare, imgFileData from Sys_FileBase where vExt = '.rpt'"}});
    ASSERT_EQ(reply.kind(), Kind::DataSet);
    const remote::DataSet& data = reply.asDataSet();
    ASSERT_EQ(data.rowCount(), 1u);
    EXPECT_TRUE(data.cell(0, data.fieldIndex("vOwner")).isNull());
    EXPECT_EQ(data.cell(0, data.fieldIndex("imgFileData")), Value(bytes));
    // bShare was left out of the insert, so this is the column's default, and it arrives as a
    // Boolean, not as the number 0.
    EXPECT_EQ(data.cell(0, data.fieldIndex("bShare")), Value(false));

    const remote::FieldDef& name = data.fields().at(data.fieldIndex("vFileName"));
    EXPECT_EQ(name.type, remote::FieldType::String);
    // The size is that of the column's declaration, not of the two characters stored.
    EXPECT_EQ(name.size, 255);
    EXPECT_TRUE(name.required);
    EXPECT_EQ(data.fields().at(data.fieldIndex("imgFileData")).type, remote::FieldType::Blob);
    EXPECT_EQ(data.fields().at(data.fieldIndex("bShare")).type, remote::FieldType::Boolean);
}

TEST_F(QueryFunctionsTest, ExecAndTextReplies)
{
    EXPECT_EQ(answer("GetRemoteExec", {{"Qry", "insert into Sys_Log(vLogUserName) values ('王五')"}}), Value(true));
    EXPECT_EQ(
        answer("GetText", {{"Qry", "select vLogUserName from Sys_Log where vLogUserName = '王五'"}}), Value("王五"));
    // GetText answers with text whatever the type of the cell, so the count of the one inserted
    // row is "1".
    EXPECT_EQ(answer("GetText", {{"Qry", "select count(*) from Sys_Log"}}), Value("1"));

    const Value failed = answer("GetRemoteExec", {{"Qry", "insert into NoSuchTable values (1)"}});
    ASSERT_TRUE(failed.isError());
    EXPECT_NE(failed.errorMessage().find("NoSuchTable"), std::string::npos);
}

TEST_F(QueryFunctionsTest, FailuresTellTheDatabaseMessageAndTheLogKeepsTheStatementOnce)
{
    // bShare is declared as Integer here so that the 7 travels unchanged and reaches the CHECK
    // constraint of the table, which allows 0 and 1.
    remote::DataSet badShare({{"iCustomerNo", remote::FieldType::AutoInc},
        {"vCustomerName", remote::FieldType::String, 200}, {"bShare", remote::FieldType::Integer}});
    badShare.appendRow({Value(), "共享标志错", 7});
    struct Case {
        const char* function;
        Record params;
        const char* message; // the reply, exactly
        const char* statement; // found once in the log
    } cases[] = {
        {"GetRemoteExec", {{"Qry", "insert into NoSuchTable values (1)"}}, "no such table: NoSuchTable",
            "insert into NoSuchTable values (1)"},
        {"LoadStreamComm", {{"Qry", "select imgFileData from NoBlobTable"}}, "no such table: NoBlobTable",
            "select imgFileData from NoBlobTable"},
        {"DoPost",
            {{"Dataset", badShare}, {"TableName", "Cust_Customer"}, {"KeyField", "iCustomerNo"}, {"Editor", "sales"}},
            "CHECK constraint failed: bShare IN (0, 1)", "insert into Cust_Customer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        const Value reply = answer(c.function, c.params);
        ASSERT_TRUE(reply.isError());
        EXPECT_EQ(reply.errorMessage(), c.message);
        std::vector<std::string> lines;
        for (const std::string& line : server_.logLines())
            if (line.find(c.statement) != std::string::npos)
                lines.push_back(line);
        // Exactly one line: a failure logged both where it happens and where it is answered would
        // show up twice.
        ASSERT_EQ(lines.size(), 1u);
        // "yyyy-mm-dd hh:nn:ss 语句执行失败：<message>；语句：<statement>"
        EXPECT_TRUE(text::tryParseDateTime(lines[0].substr(0, 19))) << lines[0];
        EXPECT_NE(lines[0].find(std::string("语句执行失败：") + c.message + "；语句："), std::string::npos) << lines[0];
    }
}

// Every window writes its values into the text: looking up one row after another costs one
// translation, not one per key, and each reply is the row of its own key.
TEST_F(QueryFunctionsTest, TextsDifferingInTheirKeysShareOneTranslation)
{
    addLogRows();
    // Run first so that whatever the first call adds to the translations is counted before the
    // loop; its text has a different shape from those below.
    answer("GetText", {{"Qry", "select vLogUserName from Sys_Log where iNo = 1"}});
    const std::size_t before = server_.dm().translations().size();
    for (int key = 2; key <= 30; ++key) {
        // The 29 texts differ in a number and in a string, so both kinds of literal have to be
        // left out of what identifies a translation.
        const Value row = answer("GetRemoteQuery",
            {{"Qry",
                "select vLogUserName from Sys_Log where iNo = " + std::to_string(key) + " and vOperation = '"
                    + (key % 2 ? "修改" : "查询") + "'"}});
        ASSERT_EQ(row.kind(), Kind::DataSet);
        ASSERT_EQ(row.asDataSet().rowCount(), 1u) << key;
        // The translation is shared but the values must not be: each reply has to belong to its
        // own key.
        EXPECT_EQ(row.asDataSet().cell(0, 0), Value("用户" + std::to_string(key)));
    }
    EXPECT_EQ(server_.dm().translations().size(), before + 1);
    // Row 2 is a 查询 row, so this pair matches nothing. A value left over from an earlier text of
    // the same shape could return a row here.
    const Value none
        = answer("GetRemoteQuery", {{"Qry", "select vLogUserName from Sys_Log where iNo = 2 and vOperation = '修改'"}});
    ASSERT_EQ(none.kind(), Kind::DataSet);
    EXPECT_EQ(none.asDataSet().rowCount(), 0u);
}

// A text is translated before its call waits for the write gate: one the translator refuses is
// answered while a writer still holds the gate, and a long one keeps no writer waiting meanwhile.
TEST_F(QueryFunctionsTest, TextsAreTranslatedBeforeTheWriteGate)
{
    answer("GetServerDate", {}); // the test's own client logs in before the gate is taken
    // Held by this thread until the test ends. If the refused text had to wait for the gate, the
    // call below could not be answered while the test waits for it.
    auto gate = server_.dm().LockWrites();
    const Value refused = answer("GetRemoteExec", {{"Qry", "select @@version"}});
    ASSERT_TRUE(refused.isError());
    EXPECT_NE(refused.errorMessage().find("@@version"), std::string::npos);
}

// A query's text that can give no rows is refused before it runs, so the failure the caller hears
// changed nothing; a batch that writes and then reads (the identity of an insert) still runs.
TEST_F(QueryFunctionsTest, QueryFunctionsRunNoTextThatGivesNoRows)
{
    addLogRows();
    for (const char* function : {"GetRemoteQuery", "GetText"}) {
        SCOPED_TRACE(function);
        EXPECT_TRUE(answer(function, {{"Qry", "delete from Sys_Log"}}).isNull());
        // Several statements do not help a text that yields no rows; neither the update nor the
        // delete may have run.
        EXPECT_TRUE(answer(function, {{"Qry", "update Sys_Log set vOperation = 'x'; delete from Sys_Log"}}).isNull());
    }
    // One count covers both kinds of change: a delete would leave fewer rows, and the update would
    // make all of them fail the condition.
    EXPECT_EQ(answer("GetText", {{"Qry", "select count(*) from Sys_Log where vOperation <> 'x'"}}), Value("60"));
    const Value identity = answer(
        "GetRemoteQuery", {{"Qry", "insert into Sys_Log (vLogUserName) values ('新') select SCOPE_IDENTITY()"}});
    ASSERT_EQ(identity.kind(), Kind::DataSet);
    // The insert follows 60 rows, so the identity is 61.
    EXPECT_EQ(identity.asDataSet().cell(0, 0).asInteger(), 61);
}

// A query asked to only read is refused unrun, with an Error saying so, only when a statement of
// its text compiles and the database judges it may write (a procedure call may). A text that does
// not compile fails as any read does, logged, and its Error carries the database's message; reads
// run. Nothing changes whatever the text.
TEST_F(QueryFunctionsTest, AReadOnlyQueryRefusesOnlyWhatMayWrite)
{
    addLogRows();
    const std::string refusal = "语句可能修改数据，不能作为只读查询执行";
    // The cases fall into three groups: reads that run, texts with a statement that may write, and
    // texts that only fail to compile. A select from a missing table followed by a delete belongs
    // to the second, because the delete compiles; the missing table decides only when nothing else
    // could write.
    const struct {
        const char* text;
        std::string error; // empty: rows, the first cell of the last result set being `value`
        std::int64_t value = 0;
    } cases[] = {
        {"select count(*) from Sys_Log where vOperation = '修改'", "", 30},
        {"select count(*) from ([$FunctionName=没有文件的功能\r\nTable=Sys_Log\r\nUserName=张三\r\nGroup=A1\r\n"
         "DepartCode=01\r\nControlDepart=01$]) a where vOperation = '修改'",
            "", 30},
        {"select 1 select count(*) from Sys_Log", "", 60},
        {"delete from Sys_Log", refusal},
        {"delete from Sys_Log where iNo > 10 select count(*) from Sys_Log", refusal},
        {"update Sys_Log set vOperation = 'x'; select 1", refusal},
        {"insert into Sys_Log (vLogUserName) values ('新') select SCOPE_IDENTITY()", refusal},
        {"exec GetReceiptNo '客户'", refusal},
        {"select * from NoSuchTable delete from Sys_Log", refusal},
        {"select * from NoSuchTable", "no such table: NoSuchTable"},
        {"select vNoSuchColumn from Sys_Log", "no such column: vNoSuchColumn"},
        {"select 1 from Sys_Log where", "incomplete input"},
        {"select count(*) from Sys_Log select * from NoSuchTable", "no such table: NoSuchTable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Value reply = answer("GetRemoteQuery", {{"Qry", c.text}, {"ReadOnly", true}});
        // A reply with rows is compared as empty text, which matches the empty error of the cases
        // that must succeed.
        EXPECT_EQ(reply.isError() ? reply.errorMessage() : "", c.error);
        if (c.error.empty()) {
            ASSERT_EQ(reply.kind(), Kind::DataSet);
            EXPECT_EQ(reply.asDataSet().cell(0, 0).asInteger(), c.value);
            continue;
        }
        // A refusal is no failure of the database; a failure is logged as every failing read is.
        EXPECT_EQ(logged("语句执行失败：" + c.error + "；语句：" + c.text), c.error != refusal);
    }
    EXPECT_EQ(answer("GetText", {{"Qry", "select count(*) from Sys_Log where vOperation <> 'x'"}}), Value("60"));
    // The counter still stands at 0, so the refused GetReceiptNo call was not run and used up no
    // number.
    EXPECT_EQ(
        answer("GetText", {{"Qry", "select iCurrentValue from Sys_ReceiptNoSetting where vReceiptName = '客户'"}}),
        Value("0"));
}

// An Error reply quotes at most a short start of a hostile text, cut between characters.
TEST_F(QueryFunctionsTest, ErrorRepliesQuoteOnlyAShortStartOfTheText)
{
    std::string name = "不存在的表";
    // Grows the name to at least 1 MiB, so an error message that quoted it in full would be about
    // as large.
    while (name.size() < (1u << 20))
        name += "表";
    const Value reply = answer("GetRemoteExec", {{"Qry", "select * from " + name}});
    ASSERT_TRUE(reply.isError());
    const std::string& message = reply.errorMessage();
    EXPECT_LE(message.size(), 1100u);
    EXPECT_NE(message.find("不存在的表"), std::string::npos);
    // "表" and "…" take three bytes each in UTF-8, so the last six bytes show both the whole final
    // character and the mark of the cut.
    EXPECT_EQ(message.substr(message.size() - 6), "表…");
}

TEST_F(QueryFunctionsTest, UnregisteredFunctionsAnswerAnError)
{
    EXPECT_TRUE(answer("SendSMS", {}).isError());
}

TEST_F(QueryFunctionsTest, ReadersRunWhileAWriterHoldsTheGate)
{
    addLogRows();
    answer("GetServerDate", {}); // the test's own client logs in before the gate is taken
    remote::RemoteClient writer("127.0.0.1", server_.port());
    ASSERT_TRUE(TestServer::logIn(writer));
    // Declared outside the block that holds the gate. The destructor of a future from std::async
    // waits for its task, so inside, after the gate, it would wait for a write that cannot finish
    // until the gate is released.
    std::future<remote::Reply> write;
    {
        auto gate = server_.dm().LockWrites();
        write = std::async(std::launch::async, [&writer] {
            return writer.post("GetRemoteExec", {{"Qry", "delete from Sys_Log"}});
        });
        const Value read = answer("GetRemoteQuery", {{"Qry", "select count(*) from Sys_Log"}});
        ASSERT_EQ(read.kind(), Kind::DataSet);
        EXPECT_EQ(read.asDataSet().cell(0, 0).asInteger(), 60);
        // A wait of zero seconds only polls: the delete must still be pending after the read has
        // been answered.
        EXPECT_NE(write.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
    // The gate is released at the end of the block, so the write can now finish, and get() waits
    // for it.
    EXPECT_EQ(write.get().value, Value(true));
    EXPECT_EQ(answer("GetText", {{"Qry", "select count(*) from Sys_Log"}}), Value("0"));
}

} // namespace

namespace {

// A user name the calls record as online is at most what a user's name can be, in characters.
TEST_F(QueryFunctionsTest, UserNamesLongerThanAnyUsersAreRefused)
{
    std::string longest;
    // Fifty characters of three bytes each make 150 bytes, so a limit counted in bytes would
    // refuse this name.
    for (int i = 0; i < 50; ++i)
        longest += "名";
    // One character more, 51 in all, is the shortest name that must be refused.
    const std::string tooLong = longest + "x";
    const auto calls = [](const std::string& user) {
        // The dataset has no rows, so DoPost with an accepted name has nothing to store and only
        // the name is tested.
        remote::DataSet none({{"iCustomerNo", remote::FieldType::AutoInc}});
        return std::vector<std::pair<const char*, Record>> {
            {"GetPageQueryEx",
                {{"FunctionName", "系统.操作日志"}, {"TableName", "Sys_Log"}, {"UserName", user}, {"OrderField", "iNo"},
                    {"OrderType", "ASC"}, {"Params", "1=1"}, {"RecordCount", 1}}},
            {"DoPost",
                {{"Dataset", none}, {"TableName", "Cust_Customer"}, {"KeyField", "iCustomerNo"}, {"Editor", user}}},
            {"GetUserMsg", {{"UserName", user}, {"iNo", 0}}},
        };
    };
    for (const auto& [function, params] : calls(tooLong)) {
        SCOPED_TRACE(function);
        const Value reply = answer(function, params);
        ASSERT_TRUE(reply.isError());
        EXPECT_EQ(reply.errorMessage(), "用户名超过50个字符，不能使用");
    }
    // The name has to be checked before it is recorded, or a refused call would still leave an
    // entry.
    EXPECT_TRUE(server_.dm().onlineUsers().empty());
    for (const auto& [function, params] : calls(longest))
        EXPECT_FALSE(answer(function, params).isError()) << function;
    const auto users = server_.dm().onlineUsers().entries();
    // Three accepted calls under one name make a single entry, and the name is kept at full
    // length.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].userName, longest);
}

} // namespace
