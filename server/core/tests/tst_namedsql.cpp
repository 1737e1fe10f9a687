/*
 * Exercises how a function name becomes a statement: NamedSqlCache reads the matching file of the
 * Sql folder, trims and joins its lines, and falls back to the given table when there is no file.
 * GetMacroSQL fills the user's placeholders in such a statement, and ExpandSQLMacro puts the
 * result in place of the first [$ ... $] block of a larger one. The tests write their files into a
 * scratch folder and compare the whole resulting text, blanks included, because a joined statement
 * ends in a blank.
 */
#include "server/core/namedsql.h"
#include "server/core/servererror.h"
#include "server/core/sqlmacro.h"

#include "platform/db/tsqltranslator.h"
#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace tarvix::server;
namespace fs = std::filesystem;

namespace {

// A program folder of its own per test, with an "Sql" folder (spelled as a person might).
class NamedSqlTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder_ / "Sql"); }

    void writeSql(const std::string& fileName, const std::string& utf8Text)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; that test goes on
        // and fails on the text it then gets.
        ASSERT_TRUE(tarvix::text::writeGb18030File(folder_ / "Sql" / fileName, utf8Text));
    }

    tarvix::test::ScratchFolder scratch_ {"tarvix_namedsql"};
    // A reference into scratch_, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    const fs::path& folder_ = scratch_.path;
};

TEST_F(NamedSqlTest, FileLinesAreTrimmedCommentsDroppedAndJoinedWithOneBlank)
{
    // Two of the five lines are comments and one is empty. The other two are trimmed and each is
    // followed by one blank, which is where the blank at the end of the result comes from.
    writeSql("CustList.sql",
        "-- customers the user may see\r\n"
        "   select iNo, vName   \r\n"
        "\r\n"
        "\t from Customer \t\r\n"
        "   -- indented comment\r\n");
    NamedSqlCache cache(folder_);
    EXPECT_EQ(cache.GetGlobalSQL("CustList", "Customer"), "select iNo, vName from Customer ");
}

TEST_F(NamedSqlTest, CommentAfterCodeRunsToTheEndOfTheJoinedStatement)
{
    // Only a line that begins with -- is dropped. Here the comment follows code and stays, and as
    // the line ends turn into blanks it now swallows the where clause too.
    writeSql("Inline.sql", "select iNo, vName -- who\r\nfrom Customer\r\nwhere vName like '%a--b%'\r\n");
    NamedSqlCache cache(folder_);
    const std::string joined = cache.GetGlobalSQL("Inline", "");
    EXPECT_EQ(joined, "select iNo, vName -- who from Customer where vName like '%a--b%' ");
    // What reaches the database: everything after the comment is gone (the README warns authors).
    EXPECT_EQ(tarvix::db::translateTsql(joined).text(), "select iNo, vName");
}

TEST_F(NamedSqlTest, FileNameMatchesWithoutRegardToCaseAndChineseNamesWork)
{
    // Written in upper case and asked for in lower case, so on a file system that tells them apart
    // simply opening the name would fail.
    writeSql("CUSTLIST.SQL", "select 1");
    writeSql("业务.跟进记录列表.sql", "select * from Cust_Record where vMemo like '%跟进%'");
    NamedSqlCache cache(folder_);
    EXPECT_EQ(cache.GetGlobalSQL("custlist", ""), "select 1 ");
    EXPECT_EQ(cache.GetGlobalSQL("业务.跟进记录列表", ""), "select * from Cust_Record where vMemo like '%跟进%' ");
}

TEST_F(NamedSqlTest, MissingFileFallsBackToTheTableAndIsNotKept)
{
    NamedSqlCache cache(folder_);
    EXPECT_EQ(cache.GetGlobalSQL("NoSuchFunction", "T"), "SELECT * FROM T");
    EXPECT_EQ(cache.GetGlobalSQL("NoSuchFunction", ""), "");
    EXPECT_EQ(cache.GetGlobalSQL("", "T"), "SELECT * FROM T");
    // The fallback must not be stored: a kept "SELECT * FROM T" would hide the file written next
    // until ClearMem.
    EXPECT_EQ(cache.size(), 0u);

    // A file that appears later is found at once.
    writeSql("NoSuchFunction.sql", "select 2");
    EXPECT_EQ(cache.GetGlobalSQL("NoSuchFunction", "T"), "select 2 ");
}

// Folders untouched for long: a function without a file is not looked for again, yet a file
// added, or a whole SQL folder made, is found at once.
TEST_F(NamedSqlTest, FilesAddedToOldFoldersAreFoundAtOnce)
{
    // An hour back, so that adding a file is sure to change the folder's time, even where file
    // times are coarse.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(folder_ / "Sql", longAgo);
    fs::last_write_time(folder_, longAgo);
    NamedSqlCache cache(folder_);
    EXPECT_EQ(cache.GetGlobalSQL("Later", "T"), "SELECT * FROM T");
    EXPECT_EQ(cache.GetGlobalSQL("Later", "T"), "SELECT * FROM T");
    writeSql("Later.sql", "select 3");
    EXPECT_EQ(cache.GetGlobalSQL("Later", "T"), "select 3 ");

    fs::remove_all(folder_ / "Sql");
    // Removing the Sql folder has just renewed the time of its parent, so it is set back again
    // before the new cache looks at it.
    fs::last_write_time(folder_, longAgo);
    NamedSqlCache fresh(folder_);
    EXPECT_EQ(fresh.GetGlobalSQL("Made", "T"), "SELECT * FROM T");
    fs::create_directories(folder_ / "SQL");
    ASSERT_TRUE(tarvix::text::writeGb18030File(folder_ / "SQL" / "Made.sql", "select 4"));
    EXPECT_EQ(fresh.GetGlobalSQL("Made", "T"), "select 4 ");
}

TEST_F(NamedSqlTest, EmptyFileIsKeptAsEmptyStatement)
{
    // An empty file is not a missing one: the answer is "" rather than the select on T, and it
    // takes up an entry in the cache.
    writeSql("Blank.sql", "\r\n  \r\n-- nothing\r\n");
    NamedSqlCache cache(folder_);
    EXPECT_EQ(cache.GetGlobalSQL("Blank", "T"), "");
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(NamedSqlTest, StatementIsKeptUntilClearMem)
{
    writeSql("Stock.sql", "select 1");
    NamedSqlCache cache(folder_);
    EXPECT_EQ(cache.GetGlobalSQL("Stock", ""), "select 1 ");
    // The change on disk goes unnoticed, also when the name is asked for in another letter case,
    // because STOCK and Stock share one entry.
    writeSql("Stock.sql", "select 2");
    EXPECT_EQ(cache.GetGlobalSQL("STOCK", ""), "select 1 ");
    cache.ClearMem();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.GetGlobalSQL("Stock", ""), "select 2 ");
}

TEST_F(NamedSqlTest, NamesThatWouldLeaveTheSqlFolderAreRefused)
{
    fs::create_directories(folder_ / "Secret");
    // The file really exists, so "../Secret/x" would find it if the name were joined to the folder
    // unchecked. Falling back to table T would not do either: the name must throw.
    std::ofstream(folder_ / "Secret" / "x.sql") << "select secret";
    NamedSqlCache cache(folder_);
    for (const char* name : {"../Secret/x", "..\\Secret\\x", "/etc/passwd", "a:b", ".."})
        EXPECT_THROW(cache.GetGlobalSQL(name, "T"), ServerError) << name;
}

TEST_F(NamedSqlTest, ParallelReadersAndClearMemAgree)
{
    writeSql("Par.sql", "select 1");
    NamedSqlCache cache(folder_);
    std::vector<std::thread> threads;
    std::atomic<int> wrong {0};
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop changes it while the threads run; the rest is shared by
        // reference and outlives the join.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Thread 0 empties the cache ten times in its 200 rounds while seven others read,
                // so lookups keep meeting a cache that has just been cleared.
                if (t == 0 && i % 20 == 0)
                    cache.ClearMem();
                if (cache.GetGlobalSQL("par", "") != "select 1 ")
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(NamedSqlTest, UserPlaceholdersAreReplacedInExactCaseOnly)
{
    // The value for [%ControlDepart%] brings its own quotes, 'D01','D02', so its placeholder
    // stands bare in the list while the others are quoted here. The lower-case [%username%] and
    // the unclosed "[% " at the end have to survive unchanged.
    writeSql("Rights.sql",
        "select * from Customer where vOwner = '[%UserName%]' or '[%Group%]' like '%,' + vGroup + ',%'\r\n"
        "or vDepart = '[%DepartCode%]' or vDepart in ([%ControlDepart%]) or x = '[%username%]' [% ");
    NamedSqlCache cache(folder_);
    // The user name holds a placeholder text: it is not replaced a second time.
    const std::string sql
        = GetMacroSQL(cache, {"Rights", "Customer", "张三[%Group%]", ",sales,", "D01", "'D01','D02'"});
    EXPECT_EQ(sql,
        "select * from Customer where vOwner = '张三[%Group%]' or ',sales,' like '%,' + vGroup + ',%' "
        "or vDepart = 'D01' or vDepart in ('D01','D02') or x = '[%username%]' [% ");
}

// One statement with a macro block and what becomes of it. The name ends up in the test's name, so
// it has to be unique and made of letters and digits. Where expanded is false, result repeats the
// statement.
struct MacroCase {
    const char* name;
    std::string statement;
    bool expanded;
    std::string result;
};

// Without this, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const MacroCase& c, std::ostream* os)
{
    *os << c.name;
}

class MacroBlockTest : public NamedSqlTest, public testing::WithParamInterface<MacroCase> { };

TEST_P(MacroBlockTest, FirstBlockIsReplacedAndTheRestKept)
{
    writeSql("Cust.sql", "select iNo from Customer where vOwner = '[%UserName%]'");
    NamedSqlCache cache(folder_);
    std::string statement = GetParam().statement;
    // The statement is rewritten in place and the return value says whether a block was found, so
    // both are checked.
    EXPECT_EQ(ExpandSQLMacro(cache, statement), GetParam().expanded);
    EXPECT_EQ(statement, GetParam().result);
}

// A block is six lines read by position: in "A=cust, B=X, C=王五" the first value is the function,
// the second the table and the third the user, whatever the keys say. Quotes depend on where the
// block stands. In the SP_SendSMS case seven quotes come before it, so a literal is open and 'li'
// has to go in as ''li''; after 'x''y' there are four, so it stays 'li'.
INSTANTIATE_TEST_SUITE_P(Cases, MacroBlockTest,
    testing::Values(MacroCase {"MissingFileUsesTable",
                        "select iNo from "
                        "([$FunctionName=Nothing\r\nTable=T\r\nUserName=u\r\nGroup=g\r\nDepartCode=d\r\nControlDepart="
                        "c$]) a where 1=1",
                        true, "select iNo from (SELECT * FROM T) a where 1=1"},
        MacroCase {"NamedFileWithUser",
            "([$FunctionName=cust\r\nTable=Customer\r\nUserName=李四\r\nGroup=\r\nDepartCode=\r\nControlDepart=$]) a",
            true, "(select iNo from Customer where vOwner = '李四' ) a"},
        MacroCase {"ValuesTakenByPositionNotName", "[$A=cust\nB=X\nC=王五\nD=\nE=\nF=$]", true,
            "select iNo from Customer where vOwner = '王五' "},
        MacroCase {"OnlyFirstBlock",
            "[$FunctionName=x\nTable=T1\nUserName=\nGroup=\nDepartCode=\nControlDepart=$] union "
            "[$FunctionName=x\nTable=T2\nUserName=\nGroup=\nDepartCode=\nControlDepart=$]",
            true,
            "SELECT * FROM T1 union [$FunctionName=x\nTable=T2\nUserName=\nGroup=\nDepartCode=\nControlDepart=$]"},
        MacroCase {"InsideALiteralQuotesDoubled",
            "Exec SP_SendSMS 'a','it''s',' Select iNo From ([$FunctionName=cust\r\nTable=Customer\r\nUserName=li\r\n"
            "Group=\r\nDepartCode=\r\nControlDepart=$]) a where 1=1 ','li'",
            true,
            "Exec SP_SendSMS 'a','it''s',' Select iNo From (select iNo from Customer where vOwner = ''li'' ) a where "
            "1=1 ','li'"},
        MacroCase {"AfterALiteralKept",
            "select 'x''y' from ([$FunctionName=cust\nTable=C\nUserName=li\nGroup=\nDepartCode=\nControlDepart=$]) a",
            true, "select 'x''y' from (select iNo from Customer where vOwner = 'li' ) a"},
        MacroCase {"NoBlock", "select 1", false, "select 1"},
        MacroCase {"UnclosedBlock", "select [$FunctionName=x", false, "select [$FunctionName=x"},
        MacroCase {"CloseBeforeOpen", "select '$]' [$ x", false, "select '$]' [$ x"}),
    [](const testing::TestParamInfo<MacroCase>& info) { return info.param.name; });

TEST_F(NamedSqlTest, MacroBlockWithFewerThanSixLinesIsAnError)
{
    NamedSqlCache cache(folder_);
    // Five lines, with ControlDepart left out. The copy shows that the caller's statement is
    // untouched when the expansion throws.
    std::string statement = "select * from ([$FunctionName=x\r\nTable=T\r\nUserName=u\r\nGroup=g\r\nDepartCode=d$]) a";
    const std::string before = statement;
    EXPECT_THROW(ExpandSQLMacro(cache, statement), ServerError);
    EXPECT_EQ(statement, before);
}

} // namespace
