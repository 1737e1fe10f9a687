// Chinese texts order on the server as the client dataset orders them: list pages, MIN and MAX,
// comparisons, tables made through the server; and an ordered page still reads its index.

#include "database/databasefile.h"
#include "platform/dataset/clientdataset.h"
#include "server/core/paging.h"
#include "server/testing/testserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tarvix;
using remote::Record;
using remote::Value;
using server::test::TestServer;

namespace {

// No two of these names are equal when case is ignored, so their sorted order is unique and no tie
// can make a comparison fail. The pages of five in the list test split the twelve names into 5, 5
// and 2.
const std::vector<std::string> kNames
    = {"上海贸易", "中国制造", "代理商甲", "北京科技", "安徽物流", "阿里", "abc", "ABD", "Abb", "_x", "z", "1号"};

// The names in the order a client dataset's case-blind index shows them.
std::vector<std::string> clientOrder(const std::vector<std::string>& names, bool descending)
{
    // An in-memory dataset with this one text field serves as the reference, so the expected order
    // comes from the client's own index code and not from a list typed in here.
    dataset::ClientDataSet data;
    data.fieldDefs().push_back({"vCustomerName", FieldType::String, 200});
    data.createDataSet();
    for (const std::string& name : names)
        data.appendRecord({dataset::Variant(name)});
    // Walking the rows follows the index only once it is made current by name; direction and case
    // handling come from the index options.
    data.addIndex("byName", "vCustomerName", {.descending = descending, .caseInsensitive = true});
    data.setIndexName("byName");
    std::vector<std::string> ordered;
    for (data.first(); !data.eof(); data.next())
        ordered.push_back(data.fieldByName("vCustomerName").asString());
    return ordered;
}

// The framework builds a new fixture for each test, so every test has a server and a database of
// its own and a table made in one is not seen by another.
class TextOrderTest : public testing::Test {
protected:
    TextOrderTest()
    {
        // Customer rows already in the database would turn up in the pages and in MIN and MAX, so
        // the table is emptied first. Names go between single quotes as they are, so a name added
        // to kNames must not contain one.
        std::string sql = "delete from Cust_Customer;";
        for (const std::string& name : kNames)
            sql += "insert into Cust_Customer (vCustomerName, vOwner) values ('" + name + "', 'admin');";
        server_.exec(sql);
    }

    remote::DataSet query(const std::string& sql)
    {
        // A reply of another kind fails the test with the SQL and the server's detail, then yields
        // an empty dataset, so the caller's comparison still runs without reading a wrong kind.
        const remote::Reply reply = server_.call("GetRemoteQuery", {{"Qry", sql}});
        EXPECT_EQ(reply.value.kind(), remote::Kind::DataSet) << sql << ": " << reply.detail;
        return reply.value.kind() == remote::Kind::DataSet ? reply.value.asDataSet() : remote::DataSet();
    }

    // Takes column 0 only, so the text under test must come first in the select list.
    static std::vector<std::string> texts(const remote::DataSet& data)
    {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < data.rowCount(); ++r)
            out.push_back(data.cell(r, 0).asText());
        return out;
    }

    TestServer server_;
};

TEST_F(TextOrderTest, ListPagesFollowTheClientsOrder)
{
    for (const char* direction : {" ASC", " DESC"}) {
        SCOPED_TRACE(direction);
        std::vector<std::string> paged;
        // StartID counts the rows before the page: 0, 5 and 10 here. The last request asks for
        // five rows and gets the two that are left.
        for (int start = 0; start < static_cast<int>(kNames.size()); start += 5) {
            const Record params {{"FunctionName", "客户管理.客户"}, {"TableName", "Cust_Customer"},
                {"UserName", "admin"}, {"Group", "A0"}, {"DepartCode", "01"}, {"ControlDepart", ""},
                {"OrderField", "vCustomerName"}, {"OrderType", direction}, {"Params", " 1=1 "}, {"StartID", start},
                {"RecordCount", 5}};
            const remote::Reply reply = server_.call("GetPageQueryEx", params);
            // A fatal check, because the next line reads the reply as a record.
            ASSERT_EQ(reply.value.kind(), remote::Kind::Record) << reply.detail;
            const remote::DataSet& page = reply.value.asRecord()["1"].asDataSet();
            const int column = page.fieldIndex("vCustomerName");
            for (std::size_t r = 0; r < page.rowCount(); ++r)
                paged.push_back(page.cell(r, column).asText());
        }
        // Comparing the joined pages also catches a row repeated or lost where two pages meet,
        // which a check within each page would miss.
        EXPECT_EQ(paged, clientOrder(kNames, std::string(direction) == " DESC"));
    }
}

TEST_F(TextOrderTest, MinMaxAndComparisonsUseTheSameOrder)
{
    // The ascending client order supplies the expected minimum at its front and the maximum at its
    // back.
    const std::vector<std::string> ordered = clientOrder(kNames, false);
    EXPECT_EQ(texts(query("select min(vCustomerName) from Cust_Customer")), std::vector<std::string> {ordered.front()});
    EXPECT_EQ(texts(query("select max(vCustomerName) from Cust_Customer")), std::vector<std::string> {ordered.back()});
    // 阿里 (a) and 安徽 (an) before 北京 (bei), after every ASCII text.
    EXPECT_EQ(
        texts(query("select vCustomerName from Cust_Customer where vCustomerName < '北京' and vCustomerName > '_x' "
                    "order by vCustomerName")),
        (std::vector<std::string> {"阿里", "安徽物流"}));
    // Equality ignores case as well: 'ABC' finds the stored "abc", while "ABD" and "Abb" differ in
    // their last letter and stay out.
    EXPECT_EQ(texts(query("select vCustomerName from Cust_Customer where vCustomerName = 'ABC'")),
        std::vector<std::string> {"abc"});
    // A joined text and a table made through the server compare the same way.
    EXPECT_EQ(texts(query("select vCustomerName + '' from Cust_Customer order by 1")), ordered);
    // The column names no collation, so the order seen below is what a plain varchar column gets
    // when its table is created through the server.
    server_.exec("create table Doc_Area (iNo int primary key, vArea varchar(20))");
    server_.exec("insert into Doc_Area values (1, '上海'), (2, '中国'), (3, '北京'), (4, '安徽'), (5, 'Anhui')");
    // The rows went in as 上海, 中国, 北京, 安徽, Anhui, so reading them in insertion order would fail.
    // Expected is the ASCII text first, then an, bei, shang, zhong.
    EXPECT_EQ(texts(query("select vArea from Doc_Area order by vArea")),
        (std::vector<std::string> {"Anhui", "安徽", "北京", "上海", "中国"}));
    EXPECT_EQ(texts(query("select vArea from Doc_Area where vArea = 'ANHUI'")), std::vector<std::string> {"Anhui"});
}

// The rows of the page a list asks for are read off the name index, not sorted whole first (the
// page alone may be sorted again by its row number).
TEST_F(TextOrderTest, OrderedPageOnAnIndexedTextColumnUsesItsIndex)
{
    // The statement is only explained, never run, so it does not matter that the table holds just
    // twelve rows.
    const std::string page = server::PageStatement(
        server_.dm().NativeSource("select * from Cust_Customer"), " 1=1 ", "vCustomerName", " ASC", 40, 20);
    auto connection = db::openConnection(database::databaseSettings(server_.folder()));
    auto explain = connection->prepare("EXPLAIN QUERY PLAN " + page);
    struct Step {
        std::int64_t parent;
        std::string detail;
    };
    std::vector<Step> plan;
    std::string text;
    while (explain->step()) {
        // SQLite's plan rows are id, parent, an unused column and detail, hence columns 1 and 3.
        // The joined details serve as the failure message.
        plan.push_back({explain->value(1).asInteger(), explain->value(3).asText()});
        text += plan.back().detail + "; ";
    }
    // The first step that names the table is taken as the one reading its rows; its parent tells
    // which part of the plan it belongs to.
    const auto scan = std::find_if(
        plan.begin(), plan.end(), [](const Step& s) { return s.detail.find("Cust_Customer") != std::string::npos; });
    ASSERT_NE(scan, plan.end()) << text;
    EXPECT_NE(scan->detail.find("USING INDEX IX_Cust_Customer_Name"), std::string::npos) << text;
    // A sort of the rows as they are read shares its parent with the scan. With the scan under
    // parent 3, a temporary B-tree under 3 fails the test, while one under 0 sorts only the
    // finished page and passes.
    for (const Step& s : plan)
        EXPECT_FALSE(s.parent == scan->parent && s.detail.find("TEMP B-TREE") != std::string::npos) << text;
}

} // namespace
