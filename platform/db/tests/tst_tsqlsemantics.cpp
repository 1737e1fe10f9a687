// Translated statements run on a real SQLite file and return the rows SQL Server would return.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/executor.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace tarvix::db;
namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs T-SQL texts through an Executor on a SQLite file and compares the rows with those listed as
// SQL Server's. Before each test the fixture sets the time zone, creates a fresh database, loads
// semantics.sql and builds the executor over the connection, a translation cache and a procedure
// registry. Tests send T-SQL through rows() or executor_, and use connection_ directly for plain
// SQLite statements, enclosing transactions and transaction state. localTime() writes moments
// around now in the zone the fixture has set, so it must be called after SetUp.
std::string localTime(long secondsFromNow)
{
    std::time_t t = std::time(nullptr) + secondsFromNow;
    std::tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// gtest builds a new object of this class for each test, so database, cache and registered
// procedures start afresh and tests do not depend on their order.
class Semantics : public testing::Test {
protected:
    void SetUp() override
    {
        // Eight hours east of UTC, so local time and UTC differ whatever the machine's zone.
        setenv("TZ", "CST-8", 1);
        // Makes the C library take up the TZ value just set; localtime_r is not required to do so
        // by itself. In this notation the sign is reversed, so "CST-8" lies ahead of UTC.
        tzset();
        dir_ = fs::temp_directory_path()
            / ("tarvix_sem_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since the script
        // has to start on an empty database.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ConnectionSettings s;
        s.path = (dir_ / "fixture.db").string();
        connection_ = openConnection(s);
        std::ifstream in(std::string(TARVIX_TEST_DATA_DIR) + "/semantics.sql");
        std::stringstream sql;
        sql << in.rdbuf();
        // The whole script goes to the connection in one call, as SQLite text and not through the
        // executor.
        connection_->execute(sql.str());
        // The registry is passed by address, so procedures a test adds after SetUp are found as
        // well.
        executor_ = std::make_unique<Executor>(*connection_, cache_, &procedures_);
    }
    void TearDown() override
    {
        // The executor goes first because it works on the connection, and the connection is closed
        // before its files are deleted.
        executor_.reset();
        connection_.reset();
        fs::remove_all(dir_);
    }

    // Turns a result into texts for comparison. A null cell becomes "NULL", which looks the same
    // as that word stored as text. A statement without a result set gives no rows, just like an
    // empty result, so tests that must tell them apart, or need column names, call the executor
    // directly.
    Rows rows(const std::string& tsql, const NamedValues& parameters = {})
    {
        Rows r;
        auto rs = executor_->query(tsql, parameters);
        if (!rs)
            return r;
        for (const auto& row : rs->rows) {
            std::vector<std::string> cells;
            for (const auto& v : row)
                cells.push_back(v.isNull() ? "NULL" : v.asText());
            r.push_back(cells);
        }
        return r;
    }

    fs::path dir_;
    std::unique_ptr<Connection> connection_;
    TranslationCache cache_;
    ProcedureRegistry procedures_;
    // Declared last, so it is also destroyed before the members it was built from if TearDown is
    // not reached.
    std::unique_ptr<Executor> executor_;
};

// Row order counts in the comparison, so a query that returns several rows needs an ORDER BY. An
// empty list means that no row may come back.
struct Case {
    const char* what;
    const char* tsql;
    Rows expected; // as SQL Server returns them, in order
};

TEST_F(Semantics, QueriesReturnWhatSqlServerReturns)
{
    // The sales are 20 for 乙, 10 for 甲 and 5 for the NULL customer, so the total is 35 and the
    // shares are 57.14, 28.57 and 14.29, as in 5 * 100 / 35 = 14.2857. In the derived table, top 2
    // descending picks wang and lily, and the outer query then turns them round. "late" is found
    // because one midnight lies between it and 01:00 on 6 March.
    const Case cases[] = {
        // Case-insensitive collation: the default administrator is "admin".
        {"'ADMIN' finds admin", "SELECT iUserNo FROM sys_SystemUser WHERE vUserName = 'ADMIN'", {{"1"}}},
        {"LIKE ignores case", "select vUserName from Sys_SystemUser where vUserName like 'LI%' order by vUserName",
            {{"li"}, {"lily"}}},
        // Untranslated, '+' adds the texts as numbers (0) and nothing matches.
        {"name + extension", "Select vFileName from Sys_Filebase Where vFileName + vExt= 'a\\b.rpt'", {{"A\\B"}}},
        {"name + extension twice",
            "SELECT COUNT(*) FROM Sys_FileBase WHERE vFileName + vExt = 'A\\B.rpt' AND vFileName + vExt <> 'A\\C.rpt'",
            {{"1"}}},
        // instr('', 'C2') is 1: wang would get li's user-row actions.
        {"empty role code grants nothing",
            " SELECT vActions FROM Sys_ActionRight WHERE vFunctionName = '客户' and (charindex(vGroupID,'C2')>0  OR "
            "vUserName='wang')",
            {}},
        {"role and user rows",
            " SELECT vActions FROM Sys_ActionRight WHERE vFunctionName = '客户' and (charindex(vGroupID,'B1')>0  OR "
            "vUserName='li') order by iNo",
            {{"[Insert]"}, {"[Delete]"}}},
        {"report list",
            "Select vFileName, vDescription from Sys_FileBase where vExt='.rpt' and ( vOwner='wang' or bShare=1 or "
            "charindex(',wang,',vAllowedUsers)>0 ) order by vFileName",
            {{"A\\B", "NULL"}, {"A\\C", "NULL"}}},
        // DateDiff counts midnights crossed, not elapsed days.
        {"same day", "select vTopic from Cust_Record where DateDiff(d,dDate,'2024-03-06' )=0 order by iNo",
            {{"early"}, {"end of day"}}},
        {"across midnight", "select vTopic from Cust_Record where DateDiff(d,dDate,'2024-03-06 01:00:00' )=1",
            {{"late"}}},
        {"between with the day's last second",
            "select vTopic from Cust_Record where dDate between '2024-03-06' and '2024-03-06 23:59:59' order by iNo",
            {{"early"}, {"end of day"}}},
        // GROUP BY WITH ROLLUP: groups, the NULL group shown as 合计 by isnull, and the total.
        {"rollup summary",
            "Select isnull(客户,'合计') as 客户,sum(金额) as [金额.合计#金额] from (select * from View_SQLCube_Sales) "
            "v  where "
            "1=1 group by 客户 with rollup order by [金额.合计#金额]  desc",
            {{"合计", "35"}, {"乙", "20"}, {"甲", "10"}, {"合计", "5"}}},
        {"rollup percentage",
            "select isnull(客户,'合计') as 客户,sum(金额) as 金额,round(cast(sum(金额)*100 as float)/35,2) as 百分比 "
            "from "
            "(select * from View_SQLCube_Sales) v where 1=1 and abs(金额)>0 group by 客户 with rollup order by 百分比 "
            "desc",
            {{"合计", "35", "100"}, {"乙", "20", "57.14"}, {"甲", "10", "28.57"}, {"合计", "5", "14.29"}}},
        // GROUPING tells the total row from the group whose value is NULL, whatever the sums.
        {"rollup told by grouping",
            "Select case when grouping(客户)=1 then '合计' else 客户 end as 客户,sum(金额) as [金额.合计#金额] from "
            "(select * from View_SQLCube_Sales) v  where 1=1 group by 客户 with rollup order by grouping(客户) desc, "
            "[金额.合计#金额]  desc",
            {{"合计", "35"}, {"乙", "20"}, {"甲", "10"}, {"NULL", "5"}}},
        {"rollup of the NULL group alone",
            "Select case when grouping(客户)=1 then '合计' else 客户 end as 客户,sum(金额) as 金额 from "
            "(select * from View_SQLCube_Sales) v  where 客户 is null group by 客户 with rollup order by "
            "grouping(客户) desc, 金额 desc",
            {{"合计", "5"}, {"NULL", "5"}}},
        {"grouping in the list only",
            "select case when grouping(客户)=1 then '合计' else 客户 end as 客户,sum(金额) as 金额, grouping(客户) "
            "as g from (select * from View_SQLCube_Sales) v where abs(金额)>0 group by 客户 with rollup order by "
            "金额 desc",
            {{"合计", "35", "1"}, {"乙", "20", "0"}, {"甲", "10", "0"}, {"NULL", "5", "0"}}},
        {"top in a derived table",
            "select * from (select top 2 vUserName from Sys_SystemUser order by vUserName desc) a order by vUserName",
            {{"lily"}, {"wang"}}},
        {"scope_identity", "insert into Sys_Log(vOperation) values ('打开') SELECT SCOPE_IDENTITY() AS 'IDENTITY' ",
            {{"1"}}},
    };
    // All cases share one database. Only the last one writes, so the others can be reordered
    // freely, and its identity of 1 holds because Sys_Log starts empty.
    for (const auto& c : cases)
        EXPECT_EQ(rows(c.tsql), c.expected) << c.what;
}

TEST_F(Semantics, GetdateComparesInLocalTime)
{
    // bComplete is not given, so the query below, which asks for bComplete = 0, relies on the
    // column's default.
    auto insert = connection_->prepare("INSERT INTO Msg_Message(vMessage, dTime) VALUES (?, ?)");
    // An hour on either side is far more than the test takes to run, so no message changes sides
    // between insert and query. The null time tests the "dTime is NULL" branch.
    const std::pair<const char*, Value> messages[]
        = {{"at once", Value()}, {"an hour ago", Value(localTime(-3600))}, {"in an hour", Value(localTime(3600))}};
    for (const auto& [text, when] : messages) {
        // One prepared insert serves all three messages. SQLite refuses new bindings on a
        // statement that has been stepped and not reset, so the reset comes first.
        insert->reset();
        insert->bind(1, Value(text));
        insert->bind(2, when);
        insert->step();
    }
    // With UTC 'now' the message of an hour ago (local) would still lie eight hours ahead.
    EXPECT_EQ(rows(" SELECT vMessage FROM Msg_Message where bComplete = 0  AND (dTime is NULL OR GetDate() > dTime)"),
        (Rows {{"at once"}, {"an hour ago"}}));
}

TEST_F(Semantics, UpdateFromChangesOnlyTheRowsSqlServerChanges)
{
    // The expected rows list all seven functions, so a row changed by mistake shows up as clearly
    // as one left unchanged.
    struct UpdateCase {
        const char* what;
        const char* tsql;
        const char* column; // the column it rewrites
        Rows expected; // function name and column, in key order
    };
    // Passed through unchanged, T and C are two tables: every row of T would receive a B value.
    const UpdateCase cases[] = {
        {"rights save: li loses f only",
            " UPDATE Sys_Functions SET vAllowedUsers=B.vAllowedUsers  FROM Sys_Functions AS C,    (    SELECT "
            "A.vFunctionName,          Replace(A.vAllowedUsers, ',li,', ',') AS 'vAllowedUsers'     FROM "
            "Sys_Functions AS A     WHERE vAllowedUsers LIKE '%li%'   ) AS B  WHERE "
            "B.vFunctionName=C.vFunctionName   AND C.vAllowedUsers LIKE '%li%'  AND C.vFunctionName IN ('f')",
            "vAllowedUsers",
            {{"f", ",wang,"}, {"g", ",li,"}, {"h", ",wang,"}, {"i", "NULL"}, {"j", "NULL"}, {"k", "NULL"},
                {"l", "NULL"}}},
        // Role B1 deleted: only lists holding ",B1," change. Codes run together (f, g) are out of
        // the text's reach on SQL Server as well.
        {"role deletion: B1 leaves i and j",
            " UPDATE Sys_Functions SET vAllowedGroups=B.vAllowedGroups  FROM Sys_Functions AS C,    (    SELECT "
            "A.vFunctionName, Replace(A.vAllowedGroups, ',B1,', ',') AS 'vAllowedGroups'     FROM Sys_Functions AS A   "
            "  "
            "WHERE vAllowedGroups LIKE '%,B1,%'   ) AS B  WHERE B.vFunctionName=C.vFunctionName   AND C.vAllowedGroups "
            "LIKE '%,B1,%'",
            "vAllowedGroups",
            {{"f", "B1C2"}, {"g", "B1"}, {"h", "C2"}, {"i", ",A0,"}, {"j", ",C2,"}, {"k", ",C2,"}, {"l", "NULL"}}},
    };
    for (const auto& c : cases) {
        // Not committed, so the destructor undoes the update at the end of each round. The rows
        // must therefore be read inside this scope, and any transaction the executor opens has to
        // nest in this one.
        Transaction undo(*connection_, true); // each case starts from the fixture
        executor_->execute(c.tsql);
        EXPECT_EQ(
            rows(std::string("select vFunctionName, ") + c.column + " from Sys_Functions order by iNo"), c.expected)
            << c.what;
    }
}

TEST_F(Semantics, DeleteWithoutFromAndTruncateResettingTheIdentity)
{
    // execute() returns the number of rows changed. Exactly one row joins to "A\C.rpt"; the next
    // check shows that its neighbours are still there.
    EXPECT_EQ(executor_->execute("delete sys_FileBase where vFileName+vExt='A\\C.rpt'"), 1);
    EXPECT_EQ(rows("select vFileName from Sys_FileBase order by iNo"), (Rows {{"A\\B"}, {"A\\D"}}));

    // Two inserts with no separator between them must be split into two statements. They use up
    // the numbers 1 and 2.
    executor_->execute(
        "insert into Sys_Log(vOperation) values ('打开') insert into Sys_Log(vOperation) values ('关闭')");
    executor_->execute("truncate table Sys_Log");
    executor_->execute("insert into Sys_Log(vOperation) values ('打开')");
    // The row added after the truncate has number 1 again; if the count had carried on it would be
    // 3.
    EXPECT_EQ(rows("select iNo, vOperation from Sys_Log"), (Rows {{"1", "打开"}}));
}

TEST_F(Semantics, BatchRunsAllOrNothing)
{
    // The first two statements are valid and the third names an unknown column. Whether the error
    // is found before or during the run, the insert and the delete must leave no trace: the log
    // still has 0 rows and the file table 3.
    EXPECT_THROW(
        executor_->execute(" Insert into Sys_Log(vOperation) Values ('打开') Delete from Sys_FileBase where iNo = 1 "
                           "Insert into Sys_Log(vMissing) Values ('x')"),
        DbError);
    EXPECT_EQ(rows("select count(*) from Sys_Log"), (Rows {{"0"}}));
    EXPECT_EQ(rows("select count(*) from Sys_FileBase"), (Rows {{"3"}}));
    // A transaction left open after the error would silently take in whatever runs next on this
    // connection.
    EXPECT_FALSE(connection_->inTransaction());
}

TEST_F(Semantics, ParameterIsBoundByName)
{
    // The parameter is keyed "x", without the colon it has in the text. The condition also needs
    // '+' translated to text joining, or no row would match and the description would stay unset.
    executor_->execute(
        "Update Sys_Filebase set vDescription = :x where vFileName + vExt= 'A\\B.rpt'", {{"x", Value("说明")}});
    EXPECT_EQ(rows("select vDescription from Sys_FileBase where iNo = 1"), (Rows {{"说明"}}));
}

TEST_F(Semantics, ZeroRowProbeTypesComputedColumns)
{
    auto rs = executor_->query("select top 0 * from View_SQLCube_Sales");
    // An empty optional would mean no result set at all; a zero-row query must still return one,
    // with its columns described.
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->rows.empty());
    ASSERT_EQ(rs->columns.size(), 3u);
    EXPECT_EQ(rs->columns[0].name, "客户");
    EXPECT_EQ(rs->columns[0].type, FieldType::Text);
    // The view passes 客户 through from a table, so the declared length is still available without
    // rows.
    EXPECT_EQ(rs->columns[0].size, 40);
    EXPECT_EQ(rs->columns[1].type, FieldType::Float);
    EXPECT_EQ(rs->columns[2].type, FieldType::Float); // computed: typed by the one-row twin
}

TEST_F(Semantics, ProceduresAreDispatchedByNameWithoutRegardToCase)
{
    // Filled by copy inside the handler, so the arguments can still be checked after the call has
    // ended.
    std::vector<ProcedureArgument> seen;
    procedures_.add("CheckCanDelete", [&](Connection&, const std::vector<ProcedureArgument>& args) {
        seen = args;
        ResultSet rs;
        rs.columns.resize(2);
        rs.columns[0].name = "vMsg";
        rs.columns[1].name = "iResult";
        rs.rows = {{Value(""), Value(0)}};
        return std::optional<ResultSet>(rs);
    });
    // Returns its first argument as the only cell, so the result shows both that this handler ran
    // and what it was given.
    procedures_.add("NavSales", [&](Connection&, const std::vector<ProcedureArgument>& args) {
        ResultSet rs;
        rs.columns.resize(1);
        rs.columns[0].name = "用户";
        rs.rows = {{args.at(0).value}};
        return std::optional<ResultSet>(rs);
    });
    EXPECT_EQ(rows("Exec checkcandelete '客户',12"), (Rows {{"", "0"}}));
    ASSERT_EQ(seen.size(), 2u);
    // The unquoted 12 must arrive as a number, not as the text '12'.
    EXPECT_EQ(seen[1].value, Value(12));

    // Builds a batch that reads a procedure name into a variable and runs that procedure, or
    // selects a null 未设置 when there is no name. The variable is written both @p and @P, so its
    // name must match without regard to case.
    auto nav = [](const char* dept) {
        return std::string("declare  @p varchar (20)  select @P=MainData from sys_nav where vDep='") + dept
            + "' if (@p is null or @p='') select null as 未设置 else exec @p  @user='li' ,@name='李', @vDep='" + dept
            + "'";
    };
    // "li" can come only from the NavSales handler: the name was read from the table, and @user,
    // the first argument in the call, arrived at position 0.
    EXPECT_EQ(rows(nav("01")), (Rows {{"li"}}));
    EXPECT_EQ(rows(nav("04")), (Rows {{"li"}})); // several rows: the variable keeps the last
    // Without a matching row the variable stays null; an empty name meets the second half of the
    // condition. Both must take the select branch, without trying to run a procedure.
    for (const char* dept : {"02", "03"}) { // no row, empty name
        auto rs = executor_->query(nav(dept));
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->columns.size(), 1u);
        EXPECT_EQ(rs->columns[0].name, "未设置");
        // The batch runs a second time because rows() drops the column names checked above.
        EXPECT_EQ(rows(nav(dept)), (Rows {{"NULL"}}));
    }
    try {
        executor_->query("EXEC NoSuchProcedure 'a'");
        FAIL();
    } catch (const DbError& e) {
        // A kind of its own lets a caller tell an unknown procedure from a failed SQL statement.
        EXPECT_EQ(e.kind(), DbError::Kind::Procedure);
    }
}

} // namespace
