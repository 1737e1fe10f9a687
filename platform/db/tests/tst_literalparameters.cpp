// Texts that differ only in the values they compare with share one translation, and what they
// return is exactly what the texts return translated as they are written.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/executor.h"
#include "platform/db/literalparameters.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tarvix::db;

namespace {

// Everything a caller can see of a result: the columns as typed and every cell with its kind.
std::string describe(const ResultSet& rs)
{
    // The columns come first, so two results without rows still differ when a column's name, type
    // or flags differ. That is what the zero-row probe pair relies on.
    std::ostringstream out;
    for (const ColumnInfo& c : rs.columns)
        out << c.name << ':' << static_cast<int>(c.type) << '/' << c.size << (c.required ? "r" : "")
            << (c.autoIncrement ? "a" : "") << (c.typeDeclared ? "d" : "") << (c.wide ? "w" : "") << '/'
            << c.declaredType << '/' << c.table << ' ';
    // The bar ends the columns and each row then starts a new line, so a result set without rows
    // ends at the bar.
    out << '|';
    for (const auto& row : rs.rows) {
        out << '\n';
        for (const Value& v : row) {
            // The prefix keeps kinds apart that would print alike: the integer 2 becomes i2, the
            // float 2 becomes f2 and the text '2' becomes t'2', so a literal that changes kind
            // when it is bound shows up as a difference. NULL has no prefix and stays distinct
            // from the empty text t''. A blob counts by its length, so x'0102' prints as b2.
            if (v.isNull())
                out << "NULL";
            else if (v.isInteger())
                out << "i" << v.asInteger();
            else if (v.isFloat())
                out << "f" << v.asFloat();
            else if (v.isText())
                out << "t'" << v.asText() << "'";
            else
                out << "b" << v.asBlob().size();
            out << ' ';
        }
    }
    return out.str();
}

// A result or the failure it ended in, as the caller receives them.
std::string outcome(const std::function<std::optional<ResultSet>()>& run)
{
    // Failures are turned into texts too, so one EXPECT_EQ can compare a failure with a failure or
    // with a result. Both prefixes contain the word "error", which the failure test searches for.
    // Other exceptions pass through and fail the test.
    try {
        const auto rs = run();
        // An empty optional is not the same as a result set with zero rows: the first gives "no
        // rows", the second still lists its columns.
        return rs ? describe(*rs) : "no rows";
    } catch (const TranslationError& e) {
        // The offset is part of the comparison, so a text run with bound literals has to report
        // the same position as the text run as written.
        return "translation error: " + std::string(e.what()) + " at " + std::to_string(e.offset());
    } catch (const DbError& e) {
        return "error " + std::to_string(static_cast<int>(e.kind())) + ": " + e.what();
    }
}

// Runs one T-SQL text along two paths against the same small database and turns both outcomes into
// comparable texts. GoogleTest builds a new fixture object for each test, so translations cached
// in one test are not seen by the next.
class LiteralParametersTest : public testing::Test {
protected:
    // The key is assigned on insertion into a new table, so the five rows get iNo 1 to 5 in the
    // order listed; the tests pick rows by these numbers, for example 2 for the Shanghai row and 4
    // for 'ABD'.
    void SetUp() override
    {
        ConnectionSettings s;
        s.path = (scratch_.path / "fixture.db").string();
        connection_ = openConnection(s);
        // Texts in the system's text order, numbers, dates kept as texts, flags, blobs and NULLs.
        connection_->execute(R"(
            CREATE TABLE Cust(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vName VARCHAR(40) COLLATE GBKNOCASE,
                vCity VARCHAR(20) COLLATE GBKNOCASE, vCode VARCHAR(10) COLLATE GBKNOCASE, nAmount REAL,
                dDate DATETIME, bShare FLAG NOT NULL DEFAULT 0, vNote VARCHAR(100) COLLATE GBKNOCASE, imgLogo BLOB);
            INSERT INTO Cust(vName, vCity, vCode, nAmount, dDate, bShare, vNote, imgLogo) VALUES
                ('北京华天', '北京', '1', 10.5, '2024-03-05 23:00:00', 1, NULL, x'0102'),
                ('上海东方', '上海', '2', 20, '2024-03-06 00:30:00', 0, '', NULL),
                ('abc', '安徽', '3', NULL, '2024-03-06 23:59:59', 1, 'x', NULL),
                ('ABD', '北京', '10', -1, NULL, 0, 'O''Brien', NULL),
                ('_x', '中国', '2', 3000000000, '2024-03-07 00:00:00', 1, 'y', NULL);
        )");
        // The executor is given the same cache that the tests question directly.
        executor_ = std::make_unique<Executor>(*connection_, cache_);
    }
    void TearDown() override
    {
        // The executor goes before the connection it was built on, and the connection goes before
        // scratch_, whose folder holds the database file.
        executor_.reset();
        connection_.reset();
    }

    std::string asWritten(const std::string& tsql)
    {
        return outcome([&] { return executor_->query(tsql); });
    }
    // The translation happens inside the lambda, so a text that cannot be translated ends as an
    // outcome text just as it does in asWritten(), instead of leaving the test as an exception.
    std::string shared(const std::string& tsql)
    {
        return outcome([&] { return executor_->query(cache_.translateBound(tsql)); });
    }

    // Declared first and so destroyed last, after the connection to the file inside it.
    tarvix::test::ScratchFolder scratch_ {"tarvix_literals"};
    std::unique_ptr<Connection> connection_;
    TranslationCache cache_;
    std::unique_ptr<Executor> executor_;
};

// Two texts of the same shape with the expectation whether one translation serves both. The
// results must be right in either case; shares concerns the translation alone.
struct Pair {
    const char* what;
    const char* text;
    const char* other; // the same text with other literals
    bool shares; // whether the two share a translation
};

// Checks two things for a pair: that both texts return the same with bound literals as they do
// written out, and that they share a translation exactly where expected. Either check alone would
// miss something, since a cache that never shares returns correct rows and one that shares too
// much passes the sharing checks of the true cases.
TEST_F(LiteralParametersTest, PairsReturnWhatTheTextsReturnAsWritten)
{
    // Sharing is expected where the differing literals are values in a condition, including
    // subqueries, join conditions and HAVING. It is not expected for literals in the select list
    // or GROUP BY, operands of + between texts, fractions, negative numbers, or a literal written
    // without a space before the next word. A literal that stays in the text does no harm when
    // both texts have the same one: vName + 'x' = 'abcx' and vName + 'x' = 'ABDx' still share,
    // because only the compared text differs.
    const Pair pairs[] = {
        {"key", "select * from Cust where iNo = 2", "select * from Cust where iNo = 4", true},
        {"text order", "select vName from Cust where vCity > '北京' order by vCity, vName",
            "select vName from Cust where vCity > '安徽' order by vCity, vName", true},
        {"text order, same comparison", "select iNo from Cust where vName >= '_' order by vName",
            "select iNo from Cust where vName >= 'ABC' order by vName", true},
        {"letter case", "select iNo from Cust where vName = 'ABC'", "select iNo from Cust where vName = 'abd'", true},
        {"NULL and a text", "select iNo from Cust where vNote <> 'y'", "select iNo from Cust where vNote <> 'x'", true},
        {"flags and the empty text keep theirs", "select iNo from Cust where bShare = 1 and vNote <> ''",
            "select iNo from Cust where bShare = 0 and vNote <> ''", false},
        {"LIKE", "select iNo from Cust where vName like '%京%'", "select iNo from Cust where vName like 'a%'", true},
        {"number column, text literal", "select iNo from Cust where iNo = '2'", "select iNo from Cust where iNo = '5'",
            true},
        {"text column, number literal", "select iNo from Cust where vCode = 10", "select iNo from Cust where vCode = 2",
            true},
        {"dates as texts", "select iNo from Cust where dDate >= '2024-03-06' and dDate < '2024-03-07'",
            "select iNo from Cust where dDate >= '2024-03-05' and dDate < '2024-03-06'", true},
        {"N prefix", "select iNo from Cust where bShare = 1 and vCity = N'北京'",
            "select iNo from Cust where bShare = 1 and vCity = N'上海'", true},
        {"quote inside", "select iNo from Cust where vNote = 'O''Brien'", "select iNo from Cust where vNote = 'y'",
            true},
        {"a number run into the next word", "select iNo from Cust where iNo=2and vName='x'",
            "select iNo from Cust where iNo=3and vName='x'", false},
        {"a text run into the next word", "select iNo from Cust where vName='abc'or iNo=5",
            "select iNo from Cust where vName='ABD'or iNo=5", false},
        {"CASE in a condition", "select iNo from Cust where case when iNo = 2 then 'a' else 'b' end = 'a'",
            "select iNo from Cust where case when iNo = 3 then 'a' else 'b' end = 'b'", true},
        {"subquery", "select vName from Cust where iNo in (select iNo from Cust where vCity = '北京') order by iNo",
            "select vName from Cust where iNo in (select iNo from Cust where vCity = '上海') order by iNo", true},
        {"HAVING", "select vCity, count(*) as 次数 from Cust group by vCity having count(*) >= 2",
            "select vCity, count(*) as 次数 from Cust group by vCity having count(*) >= 3", true},
        {"join condition", "select a.vName from Cust a join Cust b on b.iNo = 2 where a.iNo = 3",
            "select a.vName from Cust a join Cust b on b.iNo = 4 where a.iNo = 5", true},
        {"zero-row probe types by a bound twin", "select top 0 nAmount * 2 as 双倍, vName from Cust where iNo = 2",
            "select top 0 nAmount * 2 as 双倍, vName from Cust where iNo = 4", true},
        {"aggregates typed by their column",
            "select max(dDate) as dLast, sum(nAmount) as 合计 from Cust where vCity = '北京'",
            "select max(dDate) as dLast, sum(nAmount) as 合计 from Cust where vCity = '上海'", true},
        {"a number that types its column", "select 1 as 次数, vName from Cust where iNo = 1",
            "select 2 as 次数, vName from Cust where iNo = 1", false},
        {"a literal in the select list", "select case when iNo = 1 then 'a' end as v from Cust",
            "select case when iNo = 2 then 'a' end as v from Cust", false},
        {"joined texts", "select iNo from Cust where vName + 'x' = 'abcx'",
            "select iNo from Cust where vName + 'y' = 'abcx'", false},
        {"joined texts compared", "select iNo from Cust where vName + 'x' = 'abcx'",
            "select iNo from Cust where vName + 'x' = 'ABDx'", true},
        {"a literal joined after", "select iNo from Cust where vName = 'ab' + 'c'",
            "select iNo from Cust where vName = 'AB' + 'D'", false},
        {"fractions and big numbers keep their spelling",
            "select iNo from Cust where nAmount > 1.5 and nAmount < 99999999999999999999",
            "select iNo from Cust where nAmount > 2.5 and nAmount < 99999999999999999999", false},
        {"negative numbers", "select iNo from Cust where nAmount > -1", "select iNo from Cust where nAmount > -2",
            false},
        {"GROUP BY and ORDER BY keep theirs",
            "select count(*) as n from Cust group by case when iNo = 1 then 0 else 1 end order by n",
            "select count(*) as n from Cust group by case when iNo = 2 then 0 else 1 end order by n", false},
    };
    for (const Pair& p : pairs) {
        // The order matters: the second text of a sharing pair meets the translation already made
        // for the first. Had that one kept the value 2 of "iNo = 2", the text with "iNo = 4" would
        // return row 2 instead of row 4 and fail here.
        for (const char* text : {p.text, p.other})
            EXPECT_EQ(shared(text), asWritten(text)) << p.what << ": " << text;
        // A false expectation is as strict as a true one: a literal that stays in the text has to
        // lead to a different translation, or the second text would run with the first one's
        // value.
        EXPECT_EQ(cache_.translateBound(p.text).translation == cache_.translateBound(p.other).translation, p.shares)
            << p.what;
    }
}

TEST_F(LiteralParametersTest, FailuresAreThoseOfTheTextAsWritten)
{
    const char* const failing[] = {
        "select * from Cust where vMissing = 'x'",
        "select * from Missing where iNo = 5",
        "select * from Cust where iNo = 12 and nosuchfunction(iNo) = 2",
        "select * from Cust where iNo = 5 and vName = 'a' group",
        "select * from Cust where iNo = 1 and vName = 'unterminated",
        "select * from Cust where iNo = 12 and vName = 'x' and top 5",
    };
    for (const char* text : failing) {
        const std::string written = asWritten(text);
        // Makes sure the text really fails; without this, two equal successes would pass the
        // comparison below.
        EXPECT_NE(written.find("error"), std::string::npos) << text << " -> " << written;
        EXPECT_EQ(shared(text), written) << text;
    }
}

TEST_F(LiteralParametersTest, ChangesBindTheirValuesAndCatalogueTextsKeepTheirs)
{
    // Both changes hit row 2 alone, the first by its key and the second as the one row with that
    // city, so each must report one changed row.
    for (const char* change : {"update Cust set vNote = 'changed' where iNo = 2",
             "update Cust set vNote = 'again', nAmount = 7 where vCity = '上海'"}) {
        const BoundTranslation bound = cache_.translateBound(change);
        // The row count would be the same with the values left in the text, so the binding itself
        // is checked separately.
        EXPECT_FALSE(bound.literals.empty()) << change;
        EXPECT_EQ(executor_->execute(bound), 1) << change;
    }
    // The second change overwrote the note of the first, and nAmount is a REAL column, so the
    // bound integer 7 comes back as the float 7.0.
    const auto changed = executor_->query("select vNote, nAmount from Cust where iNo = 2");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->rows, (std::vector<std::vector<Value>> {{Value("again"), Value(7.0)}}));

    // Views, procedures and batches that define something keep their literals as written.
    for (const char* kept : {"create view V1 as select * from Cust where iNo = 1",
             "alter view V1 as select * from Cust where iNo = 2", "exec SomeProcedure 'a', 1",
             "delete from Cust where iNo = 5 drop table Cust", "update Cust set vNote = :x where iNo = 5"})
        EXPECT_FALSE(parameterizeLiterals(kept)) << kept;
    // The texts above were examined but not run, so V1 does not exist yet and Cust is still there.
    // The view's literal has to be stored in its definition, because the later select from V1
    // supplies no value for it; getting row 3 back shows that it was.
    executor_->execute(cache_.translateBound("create view V1 as select * from Cust where iNo = 3"));
    const auto viewed = executor_->query("select iNo from V1");
    ASSERT_TRUE(viewed);
    EXPECT_EQ(viewed->rows, (std::vector<std::vector<Value>> {{Value(3)}}));
}

TEST(TranslationCacheBytes, TextsStayWithinTheCacheBudget)
{
    // The budget is 65,536 bytes, which puts the sixteenth mentioned below at 4,096.
    TranslationCache cache(1000, {}, 64 << 10);
    std::string longest = "select 1 as n from t where c in (";
    for (int i = 0; i < 1000; ++i)
        longest += std::to_string(i) + ",";
    // The loop leaves a comma at the end, so a last 0 closes the list. The text comes to 33 +
    // 3,890 + 2 = 3,925 characters, a little under 4,096, so the case depends on the cache
    // counting more than the length of this text.
    longest += "0)";
    cache.translate(longest); // more than a sixteenth of the budget: translated, not kept
    EXPECT_EQ(cache.size(), 0u);
    // The number in the select list makes 400 different texts of 334 to 336 characters, about
    // 134,000 in total. That is twice the budget even if nothing but the texts is counted, so they
    // cannot all be kept.
    for (int i = 0; i < 400; ++i)
        cache.translate("select " + std::to_string(i) + " as n from t where c in (" + std::string(300, '1') + ")");
    EXPECT_LE(cache.bytes(), std::size_t {64 << 10});
    // The lower bound rules out a cache that meets its budget by keeping next to nothing; the
    // upper one shows that some of the 400 were really let go.
    EXPECT_GT(cache.size(), 10u);
    EXPECT_LT(cache.size(), 400u);
}

} // namespace
