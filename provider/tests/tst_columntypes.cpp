// Column types of query results as the client dataset receives them: the real server over a real
// database file, the remote dataset on the wire, the provider's conversion into the client dataset.

#include "platform/dataset/clientdataset.h"
#include "provider/zelvoconnection.h"
#include "server/testing/testserver.h"
#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvix;
using server::test::TestServer;

namespace {

// gtest constructs the fixture anew for each test, so a test starts with its own server, its own
// Doc_TypeCase of three rows and a logged-in connection.
class ColumnTypesTest : public testing::Test {
protected:
    ColumnTypesTest()
    {
        tarvix::test::testApplication();
        // Row 1 holds no null, while row 3 has null in vName, dWhen and nRate. The cases below
        // that need a null in the first row have to make it with an expression.
        server_.exec("create table Doc_TypeCase (iNo int primary key, vName varchar(20), bDone bit, dWhen datetime, "
                     "nRate float)");
        server_.exec("insert into Doc_TypeCase values (1, '甲', 1, '2026-03-05 10:00:00', 1.5), "
                     "(2, '乙', 0, '2026-03-06 11:30:00', 2), (3, null, 1, null, null)");
        // The pointer starts as null, so the delete after the login is harmless even if no data
        // set comes back in it.
        TDataSet* login = nullptr;
        connection_.RemoteLogin(login, "127.0.0.1", "admin", "admin", "PC1", "", "2026-03-05");
        delete login;
    }

    // The order of these two members matters: connection_ reads server_.port() in its initializer,
    // so the server must be built first. Destruction runs in reverse, so the connection goes
    // before the server it talks to.
    TestServer server_;
    TZelvoConnection connection_ {"127.0.0.1", std::to_string(server_.port())};
};

// The size defaults to 0 and is compared in each case, so a case that leaves it out also checks
// that its column reports no size.
struct TypeCase {
    const char* what;
    const char* column; // one column of a query over Doc_TypeCase in key order
    FieldType expected;
    int size = 0; // of a text field
};

TEST_F(ColumnTypesTest, ExpressionColumnsTakeTheTypeOfAllTheirValuesOrOfTheColumnTheyRead)
{
    // With the key order of the query, "iNo = 1 then null" puts the null ahead of the values, so
    // typing by the first row would fail. The nRate case yields null, 2, null and must still be
    // Float although its one value is whole. In row 1, iNo * 10000000000 already exceeds
    // 2147483647, the largest 32-bit integer.
    const TypeCase cases[] = {
        {"integers and fractions", "case when iNo = 1 then 2 else iNo * 1.5 end", FieldType::Float},
        {"integers only", "iNo * 2", FieldType::Integer},
        {"NULL before integers", "case when iNo = 1 then null else iNo end", FieldType::Integer},
        {"NULL before fractions", "case when iNo = 1 then null else nRate end", FieldType::Float},
        {"NULL before a date-time column", "case when iNo = 1 then null else dWhen end", FieldType::DateTime},
        {"a date-time or now", "isnull(dWhen, getdate())", FieldType::DateTime},
        {"a text or a default", "isnull(vName, '无')", FieldType::String, 20},
        {"beyond 32 bits", "iNo * 10000000000", FieldType::LargeInt},
        {"joined texts", "vName + '号'", FieldType::Memo},
        {"NULL only, date-time by name", "null as dNothing", FieldType::DateTime},
        {"NULL only, no type letter", "null as 备注", FieldType::Memo},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto data = connection_.OpenQuery(std::string("select ") + c.column + " from Doc_TypeCase order by iNo");
        // This has to be an ASSERT, because the lines after it read field 0.
        ASSERT_EQ(data->fieldCount(), 1u);
        EXPECT_EQ(data->field(0).dataType(), c.expected) << fieldTypeName(data->field(0).dataType());
        EXPECT_EQ(data->field(0).size(), c.size);
        EXPECT_EQ(data->recordCount(), 3);
    }
    // The fraction survives the trip instead of being rounded to a whole number.
    const auto data = connection_.OpenQuery("select case when iNo = 1 then 2 else iNo * 1.5 end from Doc_TypeCase "
                                            "order by iNo");
    // The last row has iNo 3, so the expression gives 3 * 1.5 = 4.5, a value that shows any
    // rounding.
    data->last();
    EXPECT_DOUBLE_EQ(data->field(0).asFloat(), 4.5);
}

TEST_F(ColumnTypesTest, AggregatesOverAColumnKeepItsType)
{
    const TypeCase cases[] = {
        {"latest date-time", "max(dWhen)", FieldType::DateTime},
        {"first text", "min(vName)", FieldType::String, 20},
        {"any flag set", "max(bDone)", FieldType::Boolean},
        {"flags counted", "sum(bDone)", FieldType::Integer},
        {"sum of integers", "sum(iNo)", FieldType::Integer},
        {"rows", "count(*)", FieldType::Integer},
    };
    // The keys end at 3, so the second condition matches no row. An aggregate without grouping
    // still returns one row then, with null for max, min and sum, and the type must not change for
    // lack of a value.
    for (const char* where : {"", " where iNo > 3"}) {
        for (const TypeCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + where);
            const auto data = connection_.OpenQuery(std::string("select ") + c.column + " from Doc_TypeCase" + where);
            ASSERT_EQ(data->fieldCount(), 1u);
            EXPECT_EQ(data->field(0).dataType(), c.expected) << fieldTypeName(data->field(0).dataType());
            EXPECT_EQ(data->field(0).size(), c.size);
        }
    }
    // The average of 1, 2 and 3 is the whole number 2, yet the column has to be Float.
    EXPECT_EQ(connection_.OpenQuery("select avg(iNo) from Doc_TypeCase")->field(0).dataType(), FieldType::Float);
    // Grouped, and wrapped in a derived table as a list's named statement is.
    const auto grouped = connection_.OpenQuery("select * from (select bDone, max(dWhen) as 最近, count(*) as 次数 "
                                               "from Doc_TypeCase group by bDone) a");
    // The outer select sees just the names given inside the derived table, so the types must be
    // carried through it.
    EXPECT_EQ(grouped->fieldByName("最近").dataType(), FieldType::DateTime);
    EXPECT_EQ(grouped->fieldByName("次数").dataType(), FieldType::Integer);
}

TEST_F(ColumnTypesTest, PagesTypeTheirColumnsAsAQueryDoes)
{
    TClientDataSet page;
    // The page holds two of the three rows. For iNo 1 and 2 the ratio is 2 and then 3, both whole,
    // and the column is still expected as Float, as the unpaged query types it.
    ASSERT_TRUE(connection_.OpenPageQuery(&page,
        "select iNo, case when iNo = 1 then null else dWhen end as 时间, "
        "case when iNo = 1 then 2 else iNo * 1.5 end as 比率 from Doc_TypeCase",
        "iNo", "ASC", 0, 2));
    EXPECT_EQ(page.recordCount(), 2);
    EXPECT_EQ(page.fieldByName("时间").dataType(), FieldType::DateTime);
    EXPECT_EQ(page.fieldByName("比率").dataType(), FieldType::Float);
}

} // namespace
