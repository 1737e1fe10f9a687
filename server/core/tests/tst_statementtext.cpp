/*
 * Feeds statements to RemoveDoubleQuotes and compares the whole result. Double quotes around names
 * go, while those in string literals, bracketed names and comments stay; an apostrophe in a
 * comment or a bracketed name must not open a literal.
 */
#include "server/core/statementtext.h"

#include <gtest/gtest.h>

using tarvix::server::RemoveDoubleQuotes;

namespace {

struct QuoteCase {
    // Becomes the suffix of the test's name, so it must be unique and hold just letters, digits or
    // underscores.
    const char* name;
    std::string statement;
    std::string opened;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes.
void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class RemoveDoubleQuotesTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(RemoveDoubleQuotesTest, QuotesGoOnlyOutsideLiteralsNamesAndComments)
{
    EXPECT_EQ(RemoveDoubleQuotes(GetParam().statement), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveDoubleQuotesTest,
    testing::Values(
        QuoteCase{"QuotedNames", R"(select "iNo", "vName" from "Customer")", "select iNo, vName from Customer"},
        QuoteCase{"LiteralKeepsQuotes", R"(select * from T where v = 'say "hi"' and "x" = 1)",
                  R"(select * from T where v = 'say "hi"' and x = 1)"},
        QuoteCase{"DoubledApostrophe", R"(select 'it''s "ok"', "a")", R"(select 'it''s "ok"', a)"},
        QuoteCase{"NationalLiteral", R"(select N'"中文"' "b")", R"(select N'"中文"' b)"},
        QuoteCase{"BracketName", R"(select [it's "x"], "y" from t)", R"(select [it's "x"], y from t)"},
        QuoteCase{"LineComment", "select \"a\" -- don't \"keep\"\n, \"b\"", "select a -- don't \"keep\"\n, b"},
        QuoteCase{"BlockComment", "select /* don't */ \"a\"", "select /* don't */ a"},
        QuoteCase{"UnterminatedLiteral", R"(select 'abc "d)", R"(select 'abc "d)"},
        QuoteCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<QuoteCase>& info) { return info.param.name; });

} // namespace
