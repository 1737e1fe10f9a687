/*
 * Checks how text becomes an SQL string literal and which names isTableName accepts.
 */
#include "platform/text/sqlquote.h"

#include <gtest/gtest.h>

using tarvix::text::isTableName;
using tarvix::text::quoted;
using tarvix::text::quotesDoubled;

TEST(SqlQuote, DoublesEveryInnerQuote)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "''"},
        {"a'b", "'a''b'"},
        {"'", "''''"},
        {"''x'", "'''''x'''"},
        {"客户'名", "'客户''名'"},
        {"a\"b;--", "'a\"b;--'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoted(c.in), c.out) << c.in;
        const std::string inside(c.out);
        // quotesDoubled gives the same text without the outer pair, so the expected value is the
        // literal less its first and last character.
        EXPECT_EQ(quotesDoubled(c.in), inside.substr(1, inside.size() - 2)) << c.in;
    }
}

TEST(SqlQuote, KeepsEmbeddedNul)
{
    using namespace std::string_literals;
    EXPECT_EQ(quoted("a\0'b"s), "'a\0''b'"s);
}

TEST(SqlQuote, UnqualifiedCallsNeverReachStdQuoted)
{
    const std::string s = "O'Brien";
    std::string m = s;
    const std::string_view v = s;
    // Arguments of std types bring std::quoted into overload lookup if <iomanip> is included, and
    // for a non-const string it could be the closer match. Hence one call for each kind of
    // argument.
    EXPECT_EQ(quoted(m), "'O''Brien'");
    EXPECT_EQ(quoted(s), "'O''Brien'");
    EXPECT_EQ(quoted(v), "'O''Brien'");
    EXPECT_EQ(quoted(s.c_str()), "'O''Brien'");
}

TEST(SqlQuote, TableNamesThatCannotChangeAStatement)
{
    for (const char* name :
        {"Cust_Customer", "T1", "_x", "dbo.Cust_Customer", "DBO.t", "[Cust_Customer]", "dbo.[T_1]", "[dbo].[T_1]"})
        EXPECT_TRUE(isTableName(name)) << name;
    // Brackets must enclose a whole part and do not make a blank acceptable; sys is refused as a
    // schema where dbo passes.
    for (const char* name : {"", "1abc", "Cust Customer", "t;drop table x", "t--", "t'", "sys.t", "dbo.", "a.b.c",
             "[a]b", "[]", "客户表", "[a]]", "[Order Lines]"})
        EXPECT_FALSE(isTableName(name)) << name;
}
