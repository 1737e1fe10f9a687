// The query page's pure parts: who it answers, the row limit and the table it draws.

#include "server/core/querypage.h"

#include <gtest/gtest.h>

using namespace tarvix;

TEST(QueryPage, AnswersTheServersOwnMachineUnlessAllowed)
{
    // Each row pairs an address with the answer expected while the second argument is false. The
    // 127 block counts as local as a whole, also in its IPv4-mapped form, but the name localhost
    // does not: the check wants numeric addresses.
    const struct {
        const char* address;
        bool admitted;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"192.168.1.20", false},
        {"10.0.0.1", false},
        {"::ffff:192.168.1.20", false},
        {"fe80::1", false},
        {"", false},
        {"localhost", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(server::QueryPageAdmits(c.address, false), c.admitted) << c.address;
        // With the second argument true the address no longer matters.
        EXPECT_TRUE(server::QueryPageAdmits(c.address, true)) << c.address;
    }
}

TEST(QueryPage, RowsDefaultToTwenty)
{
    EXPECT_EQ(server::QueryPageRows("5"), 5);
    EXPECT_EQ(server::QueryPageRows(""), 20);
    // Trailing text spoils the whole value: the leading 5 is not used.
    EXPECT_EQ(server::QueryPageRows("5x"), 20);
    EXPECT_EQ(server::QueryPageRows("abc"), 20);
}

TEST(QueryPage, TableColoursEvenRowsAndEscapesItsTexts)
{
    db::ResultSet result;
    for (std::string name : {"<名>", "count"}) {
        db::ColumnInfo column;
        column.name = std::move(name);
        result.columns.push_back(column);
    }
    int n = 0;
    for (const char* cell : {"a&b1", "a&b2", "a&b3", "a&b4"})
        result.rows.push_back({db::Value(std::string(cell)), db::Value(++n)});
    // A limit of 3 with four rows given, so the last must be left out.
    const std::string html = server::RenderHtmlTable(result, 3);
    EXPECT_NE(html.find("<caption>QUERY RESULTS</caption>"), std::string::npos);
    EXPECT_NE(html.find("bgcolor=\"#0000FF\""), std::string::npos);
    EXPECT_NE(html.find("<th bgcolor=\"White\">&lt;名&gt;</th>"), std::string::npos); // heading: row 0
    EXPECT_NE(html.find("<td>a&amp;b1</td>"), std::string::npos); // row 1
    // Row 2 is even, so its cells are white; row 1 above has a plain td.
    EXPECT_NE(html.find("<td bgcolor=\"White\">a&amp;b2</td>"), std::string::npos); // row 2
    EXPECT_EQ(html.find("a&amp;b4"), std::string::npos); // beyond Rows
    // No columns gives no markup, not an empty table.
    EXPECT_TRUE(server::RenderHtmlTable(db::ResultSet {}, 20).empty());
}
