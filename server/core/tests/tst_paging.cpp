/*
 * Checks the statements that cut one page out of a source query or count its rows, and the checks
 * on the sort field, sort type and bounds that go into them. The tests built on PagingTest run the
 * composed text on an in-memory SQLite database, so the SQL is judged by the rows it returns. The
 * others need no database and compare returned text, yes-or-no answers and exceptions.
 * PageStatement is also held against a row_number() statement for the same page, and walked page
 * by page to see that no row is lost or repeated.
 */
#include "server/core/paging.h"
#include "server/core/servererror.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace tarvix::server;

namespace {

// Runs the composed statements on a real engine: table Item(iNo 1..100, vName, iGroup = iNo % 3).
class PagingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        exec("CREATE TABLE Item(iNo INTEGER PRIMARY KEY, vName TEXT, iGroup INTEGER)");
        // vName falls as iNo rises, from n999 for row 1 to n900 for row 100. All names have the
        // same length, so their text order is exactly the reverse of iNo. Groups 0 and 2 get 33
        // rows each and group 1 gets 34.
        for (int i = 1; i <= 100; ++i)
            exec("INSERT INTO Item VALUES(" + std::to_string(i) + ", 'n" + std::to_string(1000 - i) + "', "
                + std::to_string(i % 3) + ")");
    }
    void TearDown() override { sqlite3_close(db_); }

    void exec(const std::string& sql)
    {
        // ASSERT needs a function that returns void. rows and columns return values, so they use
        // EXPECT and look at stmt themselves.
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // Rows of the first and last column as integers.
    std::vector<std::pair<long long, long long>> rows(const std::string& sql)
    {
        std::vector<std::pair<long long, long long>> out;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_);
        // A failed prepare leaves stmt null, and there is nothing to step through or finalize.
        if (!stmt)
            return out;
        // In a numbered statement the last column is Row_numberID; in a count, first and last are
        // the same column.
        const int last = sqlite3_column_count(stmt) - 1;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.emplace_back(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, last));
        sqlite3_finalize(stmt);
        return out;
    }

    std::vector<std::string> columns(const std::string& sql)
    {
        std::vector<std::string> names;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        // The null test stands in the loop condition, and sqlite3_finalize accepts null, so a
        // failed prepare simply gives no names.
        for (int i = 0; stmt && i < sqlite3_column_count(stmt); ++i)
            names.emplace_back(sqlite3_column_name(stmt, i));
        sqlite3_finalize(stmt);
        return names;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(PagingTest, StartTwentyCountTwentyGivesRowsTwentyOneToForty)
{
    // The start is the number of rows to skip, not a key: skipping 20 makes 21 the first row.
    const auto page = rows(PageStatement("select * from Item", "", "iNo", " ASC", 20, 20));
    ASSERT_EQ(page.size(), 20u);
    for (std::size_t i = 0; i < page.size(); ++i)
        EXPECT_EQ(page[i].first, static_cast<long long>(21 + i)); // iNo
    // The source's columns only: the reader numbers the rows.
    EXPECT_EQ(columns(PageStatement("select * from Item", "", "iNo", "", 0, 1)),
        (std::vector<std::string> {"iNo", "vName", "iGroup"}));
}

// The arguments of one PageStatement call and the iNo values it must return, in that order.
// startId counts skipped rows, and name becomes part of the test's name.
struct PageCase {
    const char* name;
    std::string condition;
    std::string orderField;
    std::string orderType;
    long long startId;
    long long recordCount;
    std::vector<long long> keys;
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageCompositionTest : public PagingTest, public testing::WithParamInterface<PageCase> { };

TEST_P(PageCompositionTest, PageHoldsExactlyTheRequestedRowsInOrder)
{
    const PageCase& c = GetParam();
    std::vector<long long> keys;
    for (const auto& r :
        rows(PageStatement("select * from Item", c.condition, c.orderField, c.orderType, c.startId, c.recordCount)))
        keys.push_back(r.first);
    EXPECT_EQ(keys, c.keys);
}

// ByOtherColumn starts at n900, which is row 100. WithCondition filters before it skips: group 0
// is 3, 6, 9, 12, 15 and so on, and skipping two leaves 9, 12, 15. PastTheEnd skips 98 rows, so
// only 99 and 100 remain of the ten asked for. In HugeBounds start and count add up to 4294967294,
// more than a 32-bit int holds.
INSTANTIATE_TEST_SUITE_P(Cases, PageCompositionTest,
    testing::Values(PageCase {"Descending", "", "iNo", " DESC", 0, 3, {100, 99, 98}},
        PageCase {"ByOtherColumn", "", "vName", " asc", 0, 2, {100, 99}},
        PageCase {"WithCondition", " 1=1  AND iGroup = 0", "iNo", " ASC", 2, 3, {9, 12, 15}},
        PageCase {"PastTheEnd", "", "iNo", "", 98, 10, {99, 100}}, PageCase {"BeyondAll", "", "iNo", "", 200, 10, {}},
        PageCase {"NoRowsAsked", "", "iNo", "", 0, 0, {}},
        PageCase {"ExpressionOrder", "", "iGroup, iNo DESC", "", 0, 3, {99, 96, 93}},
        PageCase {"HugeBounds", "", "iNo", "", 2147483647, 2147483647, {}}),
    [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// The row_number() statement the list windows were specified with: it numbers the whole source.
std::string numberedWhole(const std::string& source, const std::string& condition, const std::string& order,
    long long startId, long long recordCount)
{
    // The window is open below and closed above: start 40 and count 20 take the numbers 41 to 60.
    return "SELECT * FROM (SELECT a.*, row_number() OVER (ORDER BY " + order + ") AS Row_numberID FROM (" + source
        + ") a" + (condition.empty() ? "" : " WHERE " + condition) + ") t WHERE Row_numberID > "
        + std::to_string(startId) + " AND Row_numberID <= " + std::to_string(startId + recordCount)
        + " ORDER BY Row_numberID";
}

// The page's keys, each with the number its reader gives it: startId + 1 onward.
std::vector<std::pair<long long, long long>> numbered(
    const std::vector<std::pair<long long, long long>>& page, long long startId)
{
    std::vector<std::pair<long long, long long>> out;
    // out.size() is the number of rows already numbered, so with startId 40 the first row gets 41
    // and the second 42.
    for (const auto& row : page)
        out.emplace_back(row.first, startId + 1 + static_cast<long long>(out.size()));
    return out;
}

// Where the order is total, the page read with LIMIT and OFFSET and numbered as it is read is the
// numbered statement's page, row for row and number for number, the tie-breaker changing nothing.
TEST_F(PagingTest, PagesAreThoseOfTheNumberedSource)
{
    // Each order here is total, as iNo and vName are unique and "iGroup DESC, iNo" ends in the
    // key. With ties, both statements could be right and still differ. The last case asks for 20
    // rows where five are left.
    const struct {
        std::string condition, order, type;
        long long startId, recordCount;
    } cases[] = {
        {"", "iNo", " ASC", 0, 20},
        {"", "iNo", " DESC", 40, 20},
        {"", "vName", "", 13, 7},
        {"iGroup = 2", "vName", " DESC", 5, 10},
        {"", "iGroup DESC, iNo", "", 30, 30},
        {"", "iNo", "", 95, 20},
    };
    for (const auto& c : cases) {
        const std::string order = c.order + c.type;
        // The last argument, "iNo", is the key that breaks ties; the numbered statement gets none,
        // so equal pages show that adding it moves no row.
        EXPECT_EQ(numbered(rows(PageStatement(
                               "select * from Item", c.condition, c.order, c.type, c.startId, c.recordCount, "iNo")),
                      c.startId),
            rows(numberedWhole("select * from Item", c.condition, order, c.startId, c.recordCount)))
            << order << " from " << c.startId;
    }
}

// Walking every page of an order full of ties returns each row exactly once when the source's key
// breaks the ties, in either direction, whatever the page size.
TEST_F(PagingTest, PagesOfTiedRowsTile)
{
    // iGroup has three values for 100 rows. Without a key the engine may order equal rows
    // differently from one page to the next, so a row could turn up twice or not at all.
    for (const char* type : {"", " DESC"})
        for (long long size : {1, 7, 33}) {
            std::vector<long long> seen;
            // 100 divides by neither 7 nor 33, so the walk also ends in short pages: two rows from
            // start 98, one row from start 99.
            for (long long start = 0; start < 100; start += size)
                for (const auto& r : rows(PageStatement("select * from Item", "", "iGroup", type, start, size, "iNo")))
                    seen.push_back(r.first);
            // Sorting leaves only the question of which rows came: a lost or repeated one makes
            // the list differ from 1 to 100.
            std::sort(seen.begin(), seen.end());
            std::vector<long long> all(100);
            for (int i = 0; i < 100; ++i)
                all[i] = i + 1;
            EXPECT_EQ(seen, all) << "iGroup" << type << " by " << size;
        }
}

TEST(PagingSource, ReadsOneTableOnlyWhereItsKeyStaysUnique)
{
    // True means that a row of the table can come out at most once, so its key is still unique in
    // the result. The comma in "FROM T, U" does no harm because that subquery only filters, while
    // the one in "FROM (select * from A, B)" multiplies rows. Text that cannot be read to its end,
    // like the unclosed literal, counts as false.
    const struct {
        const char* source;
        bool one;
    } cases[] = {
        {"select * from Cust_Customer", true},
        {"SELECT c.* FROM Cust_Customer AS c WHERE c.bDeleted = 0 ORDER BY vCustomerName", true},
        {"SELECT * FROM (SELECT * FROM Cust_Customer WHERE iNo IN (SELECT iNo FROM T, U)) a WHERE a.iNo > 1", true},
        {"select * from main.\"Cust_Customer\" c", true},
        {"select * from A, B", false},
        {"select * from A join B on A.i = B.i", false},
        {"select * from A left outer join B on A.i = B.i", false},
        {"select vKind, count(*) from A group by vKind", false},
        {"select * from A union all select * from B", false},
        {"SELECT * FROM (select * from A, B) a", false},
        {"select 1", false},
        {"select * from A where 'unclosed", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadsOneTable(c.source), c.one) << c.source;
}

TEST_F(PagingTest, CountHonoursTheCondition)
{
    // Group 1 is 1, 4, 7 up to 100, which makes 34 rows.
    EXPECT_EQ(rows(CountStatement("select * from Item", " 1=1 AND iGroup = 1")).at(0).first, 34);
    EXPECT_EQ(rows(CountStatement("select * from Item", "")).at(0).first, 100);
}

TEST(PagingCount, ConditionsThatHoldForEveryRowAreRecognisedAndNoOther)
{
    // Only 1=1 itself is recognised, joined by AND, with any nesting of brackets and with blanks,
    // tabs or line ends between the parts.
    for (const char* condition : {"", "   ", " 1=1 ", "1=1", "\t1 = 1\r\n", " 1=1  AND 1=1", "(1=1)",
             "((1=1) and (1=1 AND 1=1))", " 1=1  AND ( 1=1 ) "})
        EXPECT_TRUE(ConditionAlwaysTrue(condition)) << '"' << condition << '"';
    // Some of these do hold for every row, such as 2=2 or 01=1, and are still turned down. Taking
    // a real filter for a true condition would count too many rows, while the reverse mistake
    // leaves the count right.
    for (const char* condition : {" 1=1  AND vCity = '北京'", " vCity = '北京' AND 1=1", "1=1 OR 1=0", "1=2", "2=2",
             "1=1 AND", "AND 1=1", "(1=1", "1=1)", "()", "1=1 -- x", "1=1 /* x */", "/**/1=1", "1=1\v", "'1'='1'",
             "1.0=1", "01=1", "1==1", "1=1;", " 1=1 ) a WHERE vCity = 'x' --", "NOT 1=1", "1=1 'open",
             "1=1 AND 1=1 AND iNo > 0", "iNo = iNo", "1=1 [%UserName%]"})
        EXPECT_FALSE(ConditionAlwaysTrue(condition)) << '"' << condition << '"';
    // Brackets cost no stack, however deep.
    const std::string deep = std::string(100000, '(') + "1=1" + std::string(100000, ')');
    EXPECT_TRUE(ConditionAlwaysTrue(deep));
    // One closing bracket too many, after 100000 that match, must still be noticed.
    EXPECT_FALSE(ConditionAlwaysTrue(deep + ")"));
}

TEST(PagingCount, OnlyAPlainSelectOfATableReadsItWhole)
{
    // table is the name as the source spells it, brackets and schema included; "" means that the
    // source is not a plain select of a whole table. TOP and DISTINCT would change the number of
    // rows. An alias or ORDER BY would not, but gives "" as well, since just the one plain form is
    // matched.
    const struct {
        const char* source;
        const char* table;
    } cases[] = {
        {"SELECT * FROM Cust_Customer", "Cust_Customer"},
        {"  select  *\r\n from  Cust_Customer  ", "Cust_Customer"},
        {"SELECT * FROM [Cust Customer] ", "[Cust Customer]"},
        {"SELECT * FROM dbo.Cust_Customer", "dbo.Cust_Customer"},
        {"SELECT * FROM Cust_Customer a", ""},
        {"SELECT * FROM Cust_Customer WHERE bDeleted = 0", ""},
        {"SELECT * FROM Cust_Customer ORDER BY iCustomerNo", ""},
        {"SELECT * FROM Cust_Customer WITH (NOLOCK)", ""},
        {"SELECT * FROM A, B", ""},
        {"SELECT * FROM A JOIN B ON A.i = B.i", ""},
        {"SELECT * FROM A UNION SELECT * FROM B", ""},
        {"SELECT * FROM (SELECT * FROM A) a", ""},
        {"SELECT TOP 10 * FROM A", ""},
        {"SELECT DISTINCT * FROM A", ""},
        {"SELECT iNo FROM A", ""},
        {"SELECT * FROM A;", ""},
        {"SELECT * FROM A -- all", ""},
        {"SELECT * FROM A.", ""},
        {"SELECT * FROM", ""},
        {"SELECT * FROM 'A'", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeTable(c.source), c.table) << c.source;
}

TEST(PagingCount, TheTableIsCountedAloneOnlyWhenNothingFilters)
{
    // Both halves have to agree: a filter in the condition or in the source is enough to give "",
    // which stands for no short count.
    EXPECT_EQ(WholeTableCount("SELECT * FROM Cust_Customer ", " 1=1 "), "SELECT COUNT(*) FROM Cust_Customer");
    EXPECT_EQ(WholeTableCount("SELECT * FROM [Cust Customer]", ""), "SELECT COUNT(*) FROM [Cust Customer]");
    EXPECT_EQ(WholeTableCount("SELECT * FROM Cust_Customer", " 1=1  AND vCity = '北京'"), "");
    EXPECT_EQ(WholeTableCount("SELECT * FROM Cust_Customer WHERE vOwner = 'sales'", " 1=1 "), "");
}

TEST(PagingValidation, OrderFieldsOfIdentifiersAreAccepted)
{
    // A sort field may be a list, carry its own DESC, or call a function whose brackets and commas
    // balance. The text comes back trimmed, otherwise as it was given.
    for (const char* field : {"iNo", " a.iNo ", "[v Name]", "vName, iNo", "isnull(dEditDate, dCreateDate)", "客户编号",
             "vName DESC, iNo", "t.[iNo]", "1", "getdate()"})
        EXPECT_NO_THROW(ValidateOrderField(field)) << field;
    EXPECT_EQ(ValidateOrderField("  iNo \t"), "iNo");
}

TEST(PagingValidation, OrderFieldsThatCouldChangeTheStatementAreRefused)
{
    // Among these are fields that would end the statement, comment out its tail, close the
    // surrounding bracket or open a subquery. "[a]b]" ends its bracketed name too early, and
    // operators are refused altogether.
    for (const char* field : {"", "  ", "iNo; drop table Customer", "iNo) a) t --", "iNo -- x", "iNo /* x */", "'x'",
             "\"iNo\"", "(select 1)", "iNo union select 1", "iNo)", "(iNo", "[a]b]", "[a'b]", "1a", "iNo = 1",
             "iNo + 1", "`iNo`", "iNo\x01"}) {
        // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
        try {
            ValidateOrderField(field);
            ADD_FAILURE() << "accepted: " << field;
        } catch (const ServerError& e) {
            EXPECT_NE(std::string(e.what()).find("排序字段无效"), std::string::npos);
        }
    }
}

TEST(PagingValidation, OrderTypeIsAscDescOrEmpty)
{
    // The result has one form, a leading blank and capitals, so it can be put straight behind the
    // field: "iNo" and "desc " make "iNo DESC". Blanks alone count as no type.
    EXPECT_EQ(ValidateOrderType(" ASC"), " ASC");
    EXPECT_EQ(ValidateOrderType("desc "), " DESC");
    EXPECT_EQ(ValidateOrderType(" DESC"), " DESC");
    EXPECT_EQ(ValidateOrderType(""), "");
    EXPECT_EQ(ValidateOrderType("  "), "");
    for (const char* type : {"DESC; drop table x", "DESCENDING", "ASC,", " DESC --", "1"})
        EXPECT_THROW(ValidateOrderType(type), ServerError) << type;
}

TEST(PagingValidation, NegativeBoundsAreRefused)
{
    // One bound is negative in each call, so each is proved by itself. Zero is allowed for both,
    // as the NoRowsAsked case shows.
    EXPECT_THROW(PageStatement("select 1", "", "iNo", "", -1, 10), ServerError);
    EXPECT_THROW(PageStatement("select 1", "", "iNo", "", 0, -10), ServerError);
}

} // namespace
