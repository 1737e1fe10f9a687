/*
 * Runs the server's procedures through their T-SQL calls against a freshly seeded database. The
 * fixture opens the database, builds the registry from the Proc folder and a clock that reads
 * now_, and hands both to an Executor, so a call passes through dispatcher, procedure and SQL
 * alike. The rules for admitted computers and the date part of receipt numbers are also tested as
 * plain functions without a database. NavProcedures adds SQL files that run under the name stored
 * for a department. Calls within one test share its database and counters, so their order matters.
 */
#include "database/databasefile.h"
#include "database/procedures.h"
#include "database/receiptno.h"
#include "database/userlogin.h"

#include "platform/db/dberror.h"
#include "platform/db/executor.h"
#include "platform/db/translationcache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>

using namespace tarvix::database;
using tarvix::db::ResultSet;
using tarvix::db::Value;
using tarvix::text::encodeDateTime;

namespace {

// A server folder with a fresh database, its Proc folder and a clock the test sets.
class Procedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite name is included because the derived fixture NavProcedures uses this code too,
        // and test names are unique only within a suite.
        folder_ = std::filesystem::temp_directory_path()
            / ("tarvix_proc_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(folder_);
        // Creates the server folder itself along with Proc.
        std::filesystem::create_directories(folder_ / "Proc");
        settings_ = databaseSettings(folder_);
        connection_ = openDatabase(settings_);
        // The clock reads now_ at each call and keeps no copy, so a test moves time by assigning
        // now_ between two calls. The lambda holds this, so the registry may not be used after the
        // fixture is gone.
        registry_ = systemProcedures({folder_ / "Proc", [this] { return now_; }});
        // The executor gets the address of registry_, so the registry has to be filled first and
        // stay in place while the executor lives.
        executor_ = std::make_unique<tarvix::db::Executor>(*connection_, cache_, &registry_);
    }
    void TearDown() override
    {
        // The executor works on the connection and goes first. The connection goes before the
        // folder, so the database file is not removed while it is open.
        executor_.reset();
        connection_.reset();
        std::filesystem::remove_all(folder_);
    }

    // A call without a result set becomes an empty ResultSet here. Tests that must tell the two
    // apart call executor_->query and look at has_value.
    ResultSet run(const std::string& tsql)
    {
        auto r = executor_->query(tsql);
        return r ? *r : ResultSet {};
    }
    // A missing column fails the test, but a row past the end gives a null Value without a word. A
    // check for NULL therefore proves nothing until the row count is known.
    Value cell(const ResultSet& r, const std::string& column, std::size_t row = 0)
    {
        const int i = r.columnIndex(column);
        EXPECT_GE(i, 0) << column;
        return i < 0 || row >= r.rows.size() ? Value() : r.rows[row][i];
    }
    // Throws out_of_range if the statement gives no row, which fails the test.
    Value scalar(const std::string& tsql) { return run(tsql).rows.at(0).at(0); }

    std::filesystem::path folder_;
    tarvix::db::ConnectionSettings settings_;
    std::unique_ptr<tarvix::db::Connection> connection_;
    // The worker threads of the concurrency test share this cache and the registry, so both have
    // to bear use from several threads at once.
    tarvix::db::TranslationCache cache_;
    tarvix::db::ProcedureRegistry registry_;
    std::unique_ptr<tarvix::db::Executor> executor_;
    tarvix::text::DateTime now_ = encodeDateTime({2026, 12, 14, 10, 30, 0, 0}); // a Monday
};

// ---- login ---------------------------------------------------------------------------------

TEST_F(Procedures, LoginTable)
{
    // Setting the flag to 1 freezes the account.
    executor_->execute("update Sys_SystemUser set bIsUse = 1 where vUserName = 'manager'");
    // The doubled quote stands for one, so the stored password is it's "x". One case below sends
    // exactly that and is accepted; another leaves out the double quotes and must be refused,
    // which shows that quote characters are neither stripped nor skipped.
    executor_->execute("insert into Sys_SystemUser (vUserName, vName, vPassword, vGroup) values "
                       "('quote', 'Q', 'it''s \"x\"', 'B1')");
    struct Case {
        const char* call;
        bool accepted;
        const char* message; // part of Msg
    } cases[] = {
        {"exec SP_Sys_UserLogin 'admin','admin','PC1','00-11-22-33-44-55'", true, ""},
        {"exec SP_Sys_UserLogin 'ADMIN','admin','PC1','00-11-22-33-44-55'", true, ""},
        {"exec SP_Sys_UserLogin 'admin','ADMIN','PC1','00-11-22-33-44-55'", false, "密码错误"},
        {"exec SP_Sys_UserLogin 'admin','','PC1',''", false, "密码错误"},
        {"exec SP_Sys_UserLogin 'nobody','x','PC1',''", false, "不存在"},
        {"exec SP_Sys_UserLogin 'manager','manager','PC1',''", false, "冻结"},
        {"exec SP_Sys_UserLogin 'quote','it''s \"x\"','PC1',''", true, ""},
        {"exec SP_Sys_UserLogin 'quote','it''s x','PC1',''", false, "密码错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const ResultSet r = run(c.call);
        // Accepted or refused, a login answers with exactly one row. Without this check a missing
        // row would pass the NULL test for vPassword.
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.columns[0].name, "Result");
        EXPECT_EQ(r.columns[0].type, tarvix::db::FieldType::Boolean);
        EXPECT_EQ(r.columns[1].name, "Msg");
        EXPECT_EQ(cell(r, "Result").asInteger(), c.accepted ? 1 : 0);
        // An accepted case has an empty message, and an empty text is found in any string, so this
        // line says nothing there. The equality check below covers it.
        EXPECT_NE(cell(r, "Msg").asText().find(c.message), std::string::npos) << cell(r, "Msg").asText();
        if (c.accepted)
            EXPECT_EQ(cell(r, "Msg").asText(), "");
        else
            EXPECT_TRUE(cell(r, "vPassword").isNull()) << "a refusal shows nothing of the account";
    }
}

TEST_F(Procedures, LoginAnswersTheUserColumnsTheClientReads)
{
    const ResultSet r = run("exec SP_Sys_UserLogin 'Admin','admin','PC1','00-11-22-33-44-55'");
    // A refusal leaves the account columns NULL, so going on would only repeat one failure many
    // times.
    ASSERT_EQ(cell(r, "Result").asInteger(), 1);
    EXPECT_EQ(cell(r, "iUserNo").asInteger(), 1);
    // The call said 'Admin'; the answer carries the stored spelling.
    EXPECT_EQ(cell(r, "vUserName").asText(), "admin");
    EXPECT_EQ(cell(r, "vName").asText(), "系统管理员");
    EXPECT_EQ(cell(r, "vPassword").asText(), "admin");
    EXPECT_EQ(cell(r, "vDepartCode").asText(), "01");
    EXPECT_EQ(cell(r, "vDepartment").asText(), "总经办");
    EXPECT_EQ(cell(r, "vGroup").asText(), "A0");
    EXPECT_EQ(cell(r, "vControlDepart").asText(), "01;02;03");
    // Only the presence of the column is checked; its content is left open.
    EXPECT_GE(r.columnIndex("vKey"), 0);
}

TEST_F(Procedures, LoginRefusesAComputerNoRuleAdmits)
{
    // The seeded rules admit every computer, so they have to go before a narrower rule can refuse
    // one.
    executor_->execute("delete from Sys_Computer");
    executor_->execute("insert into Sys_Computer (vComputerName, vMacAddress, bRegistered, bAllUsers) "
                       "values ('PC1', '00-11-22-33-44-55', 1, 1)");
    const ResultSet other = run("exec SP_Sys_UserLogin 'admin','admin','PC2','66-77-88-99-AA-BB'");
    EXPECT_EQ(cell(other, "Result").asInteger(), 0);
    EXPECT_NE(cell(other, "Msg").asText().find("未注册"), std::string::npos);
    // Computer name and adapter address are compared loosely: pc1 equals PC1, and colons count the
    // same as hyphens.
    const ResultSet same = run("exec SP_Sys_UserLogin 'admin','admin','pc1','00:11:22:33:44:55'");
    EXPECT_EQ(cell(same, "Result").asInteger(), 1) << cell(same, "Msg").asText();
}

TEST_F(Procedures, LoginReadsTheApprovedComputersFromTheTableItsFunctionNames)
{
    // Sys_Computer still admits everyone; the function now names a table admitting only PC1.
    executor_->execute("create table Sys_Mac (iNo INTEGER PRIMARY KEY AUTOINCREMENT, vComputerName VARCHAR(50), "
                       "vMacAddress VARCHAR(50), vUserName VARCHAR(200), vLimitTime VARCHAR(50), "
                       "vLimitWeek VARCHAR(50), bRegistered INTEGER, bAllUsers INTEGER)");
    executor_->execute("insert into Sys_Mac (vComputerName, vMacAddress, bRegistered, bAllUsers) "
                       "values ('PC1', '', 1, 1)");
    // The table name is looked up at each login, so the change takes effect with the next call.
    executor_->execute("update Sys_Functions set vTableName = 'Sys_Mac' where vFunctionName = '系统管理.计算机注册'");
    EXPECT_EQ(cell(run("exec SP_Sys_UserLogin 'admin','admin','PC1',''"), "Result").asInteger(), 1);
    // Sys_Computer would still admit PC2, so this refusal proves that Sys_Mac was read.
    EXPECT_EQ(cell(run("exec SP_Sys_UserLogin 'admin','admin','PC2',''"), "Result").asInteger(), 0);

    // A name that is no plain table name is refused, not put into the statement.
    executor_->execute("update Sys_Functions set vTableName = 'Sys_Mac; drop table Sys_Log' "
                       "where vFunctionName = '系统管理.计算机注册'");
    // A bad table name ends in an exception, unlike a refused login, which answers with a row.
    EXPECT_THROW(run("exec SP_Sys_UserLogin 'admin','admin','PC1',''"), tarvix::db::DbError);

    // Without the function's row the schema's own table holds them.
    executor_->execute("delete from Sys_Functions where vFunctionName = '系统管理.计算机注册'");
    // PC2 gets in again, which shows that the login has gone back to Sys_Computer.
    EXPECT_EQ(cell(run("exec SP_Sys_UserLogin 'admin','admin','PC2',''"), "Result").asInteger(), 1);
}

TEST(ComputerRefusal, Table)
{
    const auto monday1030 = encodeDateTime({2026, 12, 14, 10, 30, 0, 0});
    const auto sunday2300 = encodeDateTime({2026, 12, 20, 23, 0, 0, 0});
    // The flags come last and in the opposite order to ComputerRule, so a case can set "all" and
    // leave "registered" at true.
    auto rule = [](std::string name, std::string mac, std::string users, std::string time, std::string week,
                    bool all = false, bool registered = true) {
        return ComputerRule {name, mac, users, time, week, registered, all};
    };
    // An empty field sets no limit. A range whose start is later than its end runs over midnight,
    // so 22:00-06:00 covers 23:00. Several ranges are alternatives: 10:30 misses 06:00-07:00 but
    // falls into 10:00-11:00. Sunday counts as day 7. A limit that cannot be read, or that names
    // no time or day at all, refuses the login and does not count as no limit.
    struct Case {
        const char* what;
        ComputerRule rule;
        tarvix::text::DateTime at;
        const char* refusal; // part of the text; "" = admitted
    } cases[] = {
        {"every computer, every user", rule("", "", "", "", "", true), monday1030, ""},
        {"no rule registered", rule("", "", "", "", "", true, false), monday1030, "未注册"},
        {"other computer name", rule("PC9", "", "", "", "", true), monday1030, "未注册"},
        {"other adapter", rule("", "AA-BB", "", "", "", true), monday1030, "未注册"},
        {"adapter written another way", rule("", "0011.2233.4455", "", "", "", true), monday1030, ""},
        {"user listed", rule("PC1", "", ",admin,sales,", "", ""), monday1030, ""},
        {"user listed other case", rule("PC1", "", "Sales; ADMIN", "", ""), monday1030, ""},
        {"user not listed", rule("PC1", "", "sales", "", ""), monday1030, "不允许在计算机"},
        {"inside working hours", rule("", "", "", "08:00-18:00", "", true), monday1030, ""},
        {"outside working hours", rule("", "", "", "08:00-10:00", "", true), monday1030, "当前时间不允许"},
        {"night shift past midnight", rule("", "", "", "22:00-06:00", "", true), sunday2300, ""},
        {"second range", rule("", "", "", "06:00-07:00;10:00-11:00", "", true), monday1030, ""},
        {"bad time text", rule("", "", "", "morning", "", true), monday1030, "时间限制格式错误"},
        {"weekdays by digits", rule("", "", "", "", "1,2,3,4,5", true), monday1030, ""},
        {"weekdays span", rule("", "", "", "", "1-5", true), sunday2300, "今天不允许"},
        {"sunday as 7", rule("", "", "", "", "6,7", true), sunday2300, ""},
        {"chinese days", rule("", "", "", "", "星期一至星期五", true), monday1030, ""},
        {"chinese sunday", rule("", "", "", "", "周六、周日", true), monday1030, "今天不允许"},
        {"bad week text", rule("", "", "", "", "weekdays", true), monday1030, "星期限制格式错误"},
        {"hours past the day", rule("", "", "", "25:00-99:00", "", true), monday1030, "时间限制格式错误"},
        {"days past the week", rule("", "", "", "", "8-9", true), monday1030, "星期限制格式错误"},
        {"separators naming no time", rule("", "", "", " ; ", "", true), monday1030, "时间限制格式错误"},
        {"words naming no day", rule("", "", "", "", "星期", true), monday1030, "星期限制格式错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = computerRefusal({c.rule}, "admin", "PC1", "00-11-22-33-44-55", c.at);
        // Admission needs an exact comparison, because searching for an empty text would succeed
        // in any refusal.
        if (*c.refusal == 0)
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
}

TEST(ComputerRefusal, TheClosestRuleNamesTheReason)
{
    // Monday at 20:00, two hours after the second rule's range has ended.
    const auto at = encodeDateTime({2026, 12, 14, 20, 0, 0, 0});
    const std::vector<ComputerRule> rules {
        {"PC9", "", "", "", "", true, true},
        {"PC1", "", "", "08:00-18:00", "", true, true},
    };
    // The first rule fails on the computer name, while the second fits PC1 and fails on the hours.
    // The message comes from the rule that got further, which tells the user more than "not
    // registered" would.
    EXPECT_NE(computerRefusal(rules, "admin", "PC1", "", at).find("当前时间不允许"), std::string::npos);
    // One admitting rule is enough: the first has no time limit, so PC9 gets in at the same hour.
    EXPECT_EQ(computerRefusal(rules, "admin", "PC9", "", at), "");
}

// ---- receipt numbers -----------------------------------------------------------------------

TEST(ReceiptDatePart, Formats)
{
    // Month 10 and day 07 differ, so swapped parts would show, and the day needs its leading zero.
    const auto date = encodeDateTime({2013, 10, 7, 0, 0, 0, 0});
    const std::pair<const char*, const char*> cases[] = {
        {"YYYYMMDD", "20131007"},
        {"YYMMDD", "131007"},
        {"YYYYMM", "201310"},
        {"YYMM", "1310"},
        {"YY-MM-DD", "13-10-07"},
        {"YYYY-MM", "2013-10"},
        {"yy-mm", "13-10"},
        {"", ""},
    };
    // Letters are replaced whatever their case, other characters such as '-' stay, and an empty
    // format gives no date part.
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(receiptDatePart(format, date), expected) << format;
}

TEST_F(Procedures, ReceiptNumbersRunOnAndStartAgainWithANewDatePart)
{
    // The number is made of the mark KH, the date part 202612 taken from now_, the link '-' and
    // the counter padded to three digits.
    EXPECT_EQ(scalar("exec GetReceiptNo '客户'").asText(), "KH202612-001");
    EXPECT_EQ(scalar("exec GetReceiptNo N'客户'").asText(), "KH202612-002");
    now_ = encodeDateTime({2026, 12, 31, 23, 59, 0, 0});
    // The last minute of December has the same date part, so the counter runs on. The call also
    // shows that the keyword's long form, a procedure name in small letters and a named parameter
    // are accepted.
    EXPECT_EQ(scalar("EXECUTE getreceiptno @ReceiptName = '客户'").asText(), "KH202612-003");
    now_ = encodeDateTime({2027, 1, 1, 0, 0, 1, 0});
    // The date part has changed from 202612 to 202701, so the counter starts again at 1.
    EXPECT_EQ(scalar("exec GetReceiptNo '客户'").asText(), "KH202701-001");
    EXPECT_EQ(scalar("exec GetReceiptNo '客户'").asText(), "KH202701-002");
    // The table holds the next number and not the last one issued: after 001 and 002 it says 3.
    // The cast is needed because + with an integer would add in T-SQL.
    EXPECT_EQ(scalar("select vGenDate + '/' + cast(iCurrentValue as varchar(10)) from Sys_ReceiptNoSetting "
                     "where vReceiptName = '客户'")
                  .asText(),
        "202701/3");
    // The rule as the administration window creates it: next number 1 for today.
    executor_->execute("insert into Sys_ReceiptNoSetting (vReceiptName, vMark, vTime, vLink, iLength, vGenDate, "
                       "iCurrentValue) values ('联系人', 'LX', 'YY-MM-DD', '/', 2, '27-01-01', 1)");
    // The stored date part matches today's, so the stored 1 is issued as it is, padded to the
    // rule's length of 2.
    EXPECT_EQ(scalar("exec GetReceiptNo '联系人'").asText(), "LX27-01-01/01");
    // An unknown name is no error: the answer keeps its column but has no row, so a caller has to
    // be ready for an empty result.
    const ResultSet unknown = run("exec GetReceiptNo 'nothing'");
    EXPECT_EQ(unknown.columns.size(), 1u);
    EXPECT_TRUE(unknown.rows.empty());
}

TEST_F(Procedures, ConcurrentCallersNeverShareAReceiptNumber)
{
    constexpr int threads = 8, calls = 50;
    // Each worker writes to its own slot and the outer vectors do not grow while the threads run,
    // so no lock is needed.
    std::vector<std::vector<std::string>> issued(threads);
    std::vector<std::string> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // An exception that leaves a thread's function ends the whole program, so its text is
            // kept and checked after the join.
            try {
                // Each worker opens its own connection to the file that SetUp has created, so the
                // callers compete in the database and not over one connection.
                auto connection = tarvix::db::openConnection(settings_);
                tarvix::db::Executor executor(*connection, cache_, &registry_);
                for (int i = 0; i < calls; ++i)
                    issued[t].push_back(executor.query("exec GetReceiptNo '客户'")->rows.at(0).at(0).asText());
            } catch (const std::exception& e) {
                failures[t] = e.what();
            }
        });
    // The slots may be read only after all workers have ended.
    for (auto& w : workers)
        w.join();
    std::set<std::string> distinct;
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], "");
        distinct.insert(issued[t].begin(), issued[t].end());
    }
    // A number issued twice would collapse in the set and leave fewer than 8 * 50 = 400 entries.
    EXPECT_EQ(distinct.size(), std::size_t(threads * calls));
    // With 400 different numbers counted from 001, a greatest one of 400 means that none was
    // skipped. Padding to three digits makes the set's text order agree with the number order
    // here.
    EXPECT_EQ(*distinct.rbegin(), "KH202612-400");
}

// ---- record and user checks ----------------------------------------------------------------

TEST_F(Procedures, CheckCanDeleteKeepsPartiesWithDependents)
{
    // The message names only the kinds of dependents that exist: customer 3 has no contacts, so
    // its text goes straight to the 14 records. The last case passes the key as quoted text, which
    // is accepted for a number.
    struct Case {
        const char* call;
        int result;
        const char* text;
    } cases[] = {
        {"Exec CheckCanDelete '客户',1", 1, "1 个联系人、 14 条跟进记录"},
        {"Exec CheckCanDelete '客户',2", 1, "1 个联系人、 14 条跟进记录"},
        {"Exec CheckCanDelete '客户',3", 1, "该记录还有 14 条跟进记录，"},
        {"Exec CheckCanDelete '供应商',1", 1, "该记录还有 9 条跟进记录，"},
        {"Exec CheckCanDelete '客户','4'", 1, " 13 条跟进记录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const ResultSet r = run(c.call);
        EXPECT_EQ(r.columns[0].name, "vMessage");
        EXPECT_EQ(cell(r, "iResult").asInteger(), c.result);
        EXPECT_NE(r.rows.at(0).at(0).asText().find(c.text), std::string::npos) << r.rows[0][0].asText();
    }
    // Rows marked bDeleted do not count as dependents. Contacts and records both have to be
    // marked, since either kind alone keeps the customer.
    executor_->execute("update Cust_Contacts set bDeleted = 1 where iCustomerNo = 2");
    executor_->execute("update Cust_Record set bDeleted = 1 where iCustomerNo = 2");
    EXPECT_EQ(cell(run("Exec CheckCanDelete '客户',2"), "iResult").asInteger(), 0);
}

TEST_F(Procedures, CheckUserDataRefusesOwnersOfRecords)
{
    const ResultSet sales = run("Exec CheckUserData 'SALES'");
    EXPECT_EQ(sales.columns[0].type, tarvix::db::FieldType::Boolean);
    // The sense is opposite to CheckCanDelete: here 0 refuses and 1 allows, there an iResult of 1
    // refuses.
    EXPECT_EQ(sales.rows.at(0).at(0).asInteger(), 0);
    // The records are found although they are stored under 'sales', and the message repeats the
    // name as the caller wrote it.
    EXPECT_EQ(sales.rows[0][1].asText(),
        "用户 SALES 名下还有客户 2 条、联系人 2 条、跟进记录 33 条，不允许修改用户名或删除！");
    const ResultSet free = run("Exec CheckUserData 'nobody'");
    EXPECT_EQ(free.rows.at(0).at(0).asInteger(), 1);
    EXPECT_EQ(free.rows[0][1].asText(), "");
}

// ---- the small procedures and the dispatcher ------------------------------------------------

TEST_F(Procedures, ConversionIsRecorded)
{
    // The procedure writes its row and answers without a result set, which is not the same as an
    // empty one.
    EXPECT_FALSE(executor_->query(" EXEC SP_TransDataObjects '客户',3,'供应商',1 ").has_value());
    const ResultSet r = run("select vCustomerType1, iCustomerNo1, vCustomerType2, iCustomerNo2, dDate from "
                            "Sys_CustomerTrans");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asText(), "客户");
    EXPECT_EQ(r.rows[0][1].asInteger(), 3);
    EXPECT_EQ(r.rows[0][2].asText(), "供应商");
    EXPECT_EQ(r.rows[0][3].asInteger(), 1);
    // The call passes no date, so the time of the conversion has to be filled in on the server
    // side.
    EXPECT_FALSE(r.rows[0][4].isNull());
}

TEST_F(Procedures, SmsAndTaskCount)
{
    // SP_SendSMS answers with a row whose vResult speaks of the SMS gateway, whereas AutoTaskCount
    // gives no result set.
    const ResultSet sms = run(" Exec SP_SendSMS '客户','Cust_Customer','你好',-1,0,',1,2,','admin'");
    EXPECT_NE(cell(sms, "vResult").asText().find("短信网关"), std::string::npos);
    EXPECT_FALSE(executor_->query(" Exec AutoTaskCount 'admin','客户','Cust_Customer' ").has_value());
}

// Arguments that are no literals or that a procedure does not take are refused before anything
// runs; a refused call inside a batch takes the batch's other statements back with it.
TEST_F(Procedures, RefusedCalls)
{
    // The list covers an expression, a column name, text and a fraction where a whole number is
    // needed, a second statement inside an argument, one argument too many, an unknown parameter
    // name, a parameter given both by position and by name, and an unknown procedure.
    const char* calls[] = {
        "exec SP_TransDataObjects '客户', (select 1), '供应商', 5",
        "exec SP_TransDataObjects '客户', iCustomerNo, '供应商', 5",
        "exec SP_TransDataObjects '客户', 'abc', '供应商', 5",
        "exec SP_TransDataObjects '客户', 1 delete from Cust_Customer --, '供应商', 5",
        "exec GetReceiptNo '客户', 'extra'",
        "exec GetReceiptNo @Receipt = '客户'",
        "exec GetReceiptNo '客户', @ReceiptName = '客户'",
        "exec CheckCanDelete '客户', 1.5",
        "exec NoSuchProcedure 1",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        EXPECT_THROW(executor_->query(call), tarvix::db::DbError);
    }
    // Four customers are still there, so the delete hidden in one of the calls did not run. The
    // two checks below show that no conversion was recorded and no receipt number used up.
    EXPECT_EQ(scalar("select count(*) from Cust_Customer").asInteger(), 4);
    EXPECT_EQ(scalar("select count(*) from Sys_CustomerTrans").asInteger(), 0);
    EXPECT_EQ(scalar("select iCurrentValue from Sys_ReceiptNoSetting").asInteger(), 0);
}

// ---- navigation procedures -----------------------------------------------------------------

class NavProcedures : public Procedures {
protected:
    void SetUp() override
    {
        Procedures::SetUp();
        // Goes straight to the connection because COLLATE NOCASE is SQLite's own wording; the
        // inserts below take the T-SQL way.
        connection_->execute("ALTER TABLE sys_nav ADD vMain VARCHAR(50) COLLATE NOCASE");
        // Each department stands for one outcome: a usable file, an empty name, a name without a
        // file, a file that writes, and a name that is a path.
        executor_->execute("insert into sys_nav (vDep, vMain) values ('销售一部', 'Nav_MyCustomers'), "
                           "('总经办', ''), ('销售部', 'Nav_Missing'), ('财务部', 'Nav_Write'), "
                           "('销售二部', '../Proc/Nav_MyCustomers')");
        // The file name is in capitals while the table says Nav_MyCustomers, so the lookup has to
        // ignore case even where the file system does not. The @name in the comment line must not
        // upset the binding of the real parameters.
        write("NAV_MYCUSTOMERS.SQL",
            "-- customers of the user; @name only shows\n"
            "select vCustomerName, @name as vSeller, @vDep as vDep from Cust_Customer\n"
            " where vOwner = @user order by iCustomerNo");
        write("Nav_Write.sql", "delete from Cust_Customer");
    }
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // before a call reads it.
    void write(const std::string& file, const std::string& text) { std::ofstream(folder_ / "Proc" / file) << text; }
    static std::string batch(const std::string& department)
    {
        // The variable is declared as @p and filled as @P, since T-SQL names ignore case. Without
        // a name the batch selects one NULL under the heading 未设置; otherwise it runs the procedure
        // named in the variable. The department goes into the text as it is and must hold no
        // quote.
        return "declare  @p varchar (20)  select @P=vMain from sys_nav where vDep='" + department
            + "' if (@p is null or @p='') select null as 未设置 else exec @p  @user='sales' ,@name='张销售', "
              "@vDep='"
            + department + "'";
    }
};

TEST_F(NavProcedures, RunsTheFileNamedForTheDepartment)
{
    const ResultSet r = run(batch("销售一部"));
    // The file filters by @user, and 'sales' owns two of the four customers.
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].asText(), "北京华天科技有限公司");
    // The file selects @name and @vDep as columns, so the values passed by the batch come back in
    // the rows.
    EXPECT_EQ(r.rows[1][1].asText(), "张销售");
    EXPECT_EQ(r.rows[1][2].asText(), "销售一部");
}

TEST_F(NavProcedures, NoNameGivesTheUnsetColumn)
{
    // The first department has a row with an empty name, the second has no row at all and leaves
    // @p NULL. Both must take the same branch.
    for (const char* department : {"总经办", "没有的部门"}) {
        const ResultSet r = run(batch(department));
        ASSERT_EQ(r.columns.size(), 1u);
        EXPECT_EQ(r.columns[0].name, "未设置");
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_TRUE(r.rows[0][0].isNull());
    }
}

TEST_F(NavProcedures, RefusedFiles)
{
    // The path in the last case would lead back to a file that exists, so the name has to be
    // refused for its form and not because nothing was found.
    const std::pair<const char*, const char*> cases[] = {
        {"销售部", "找不到存储过程 Nav_Missing"},
        {"财务部", "只能含一条 SELECT 语句"},
        {"销售二部", "存储过程名不合法"},
    };
    for (const auto& [department, message] : cases) {
        SCOPED_TRACE(department);
        try {
            run(batch(department));
            // Unlike FAIL, this does not leave the test, so the remaining departments are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const tarvix::db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // Nav_Write.sql would empty the table, so the full count shows that the file was refused
    // before it ran.
    EXPECT_EQ(scalar("select count(*) from Cust_Customer").asInteger(), 4);
}

} // namespace
