// Every kind of statement the report plug-in sends, run on the real server through the real
// provider, with the rows checked against sums worked out by hand.

#include "plugins/report/cube/cubeviewmodel.h"
#include "plugins/report/cube/datacube.h"
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/cube/tests/visitsfixture.h"
#include "plugins/report/cube/wherefragments.h"

#include <algorithm>
#include <map>
#include <set>

using Table = std::vector<std::vector<std::string>>;

namespace {

// Gives each test a cube over the view of visits, with fields and measures already derived. The
// constructor queries the server, so VisitsTest must have its connection ready in its own
// constructor. The source is declared before the cube, which holds its address, so it is built
// first and destroyed last.
class CubeSqlTest : public VisitsTest {
protected:
    CubeSqlTest()
        : source(connection_, User())
    {
        cube.ViewName = "View_SQLCube_拜访";
        cube.SyncFields(source.ViewColumns(cube.ViewName));
        cube.DeriveMeasures();
    }
    // The rows keyed by their first column, each as column name -> value.
    std::map<std::string, std::map<std::string, std::string>> Keyed(const std::string& sql)
    {
        // Names and values are matched by position. Rows sharing a first column overwrite each
        // other, so this suits only statements whose first column is unique, and the order of the
        // rows is lost. Looking up a missing column with [] gives an empty text, which differs
        // from an expected "0".
        const std::vector<std::string> names = Columns(sql);
        std::map<std::string, std::map<std::string, std::string>> keyed;
        for (const auto& row : Rows(sql))
            for (std::size_t i = 0; i < names.size(); ++i)
                keyed[row[0]][names[i]] = row[i];
        return keyed;
    }
    ConnectionCubeSource source;
    TDataCube cube {&source};
};

// Keeps the order of the rows, which Keyed loses, so the tests of ordering use this.
std::vector<std::string> FirstColumn(const Table& rows)
{
    std::vector<std::string> first;
    for (const auto& row : rows)
        first.push_back(row.at(0));
    return first;
}

} // namespace

TEST_F(CubeSqlTest, ViewColumnsAreTypedForTheirRoles)
{
    const auto columns = source.ViewColumns("View_SQLCube_客户跟进");
    std::map<std::string, TFieldTypeCode> codes;
    for (const TViewColumn& c : columns)
        codes[c.Name] = CodeOfFieldType(c.Type);
    EXPECT_EQ(codes.size(), 6u);
    // A column missing from the map would read as code 0, which belongs to no category, so these
    // checks fail for it too.
    EXPECT_TRUE(IsTextTypeCode(codes["业务员"]));
    EXPECT_TRUE(IsTextTypeCode(codes["跟进方式"]));
    EXPECT_TRUE(IsTextTypeCode(codes["城市"]));
    EXPECT_TRUE(IsDateTypeCode(codes["跟进日期"]));
    EXPECT_TRUE(IsNumericTypeCode(codes["客户编号"]));
    EXPECT_TRUE(IsNumericTypeCode(codes["次数"]));

    // A computed column keeps its type in a view without rows.
    connection_->ExecSQL("CREATE VIEW View_SQLCube_空 AS SELECT vSeller AS 业务员, dDate AS 日期, 1 AS 次数, "
                         "2.5 AS 金额 FROM Rpt_Visit WHERE 1=0");
    for (const TViewColumn& c : source.ViewColumns("View_SQLCube_空"))
        codes[c.Name] = CodeOfFieldType(c.Type);
    EXPECT_TRUE(IsDateTypeCode(codes["日期"]));
    EXPECT_TRUE(IsNumericTypeCode(codes["次数"]));
    EXPECT_TRUE(IsNumericTypeCode(codes["金额"]));
    // These lists come from the view of visits set up in the constructor, not from the empty view.
    // The customer number is numeric as well, but it becomes a link field and not a measure.
    EXPECT_EQ(cube.Measures, (std::vector<std::string> {"次数", "R_金额"}));
    EXPECT_EQ(cube.LinkFields, std::vector<std::string> {"客户编号"});
}

TEST_F(CubeSqlTest, CatalogueListsTheReportViewsAndAnswersTheirTextAsWritten)
{
    const auto views
        = FirstColumn(Rows(" select Name from sysobjects where xtype='V' and name like 'View_SQLCube_%' "));
    EXPECT_NE(std::find(views.begin(), views.end(), "View_SQLCube_拜访"), views.end());
    EXPECT_NE(std::find(views.begin(), views.end(), "View_SQLCube_客户跟进"), views.end());
    EXPECT_EQ(std::find(views.begin(), views.end(), "syscomments"), views.end());
    EXPECT_EQ(source.ViewText("View_SQLCube_拜访"),
        "CREATE VIEW View_SQLCube_拜访 AS SELECT vSeller AS 业务员, vWay AS 方式, vCity AS 城市, dDate AS 日期, "
        "iCust AS 客户编号, 1 AS 次数, nAmount AS R_金额 FROM Rpt_Visit");
    // An unknown view answers an empty text and does not throw.
    EXPECT_EQ(source.ViewText("View_SQLCube_没有"), "");

    // The derived table holding the view's T-SQL reads the view's rows.
    EXPECT_EQ(cube.GetViewSQL(),
        " (SELECT vSeller AS 业务员, vWay AS 方式, vCity AS 城市, dDate AS 日期, iCust AS 客户编号, 1 AS 次数, "
        "nAmount AS R_金额 FROM Rpt_Visit) v ");
    // Six visits, a constant 1 each in 次数, and amounts adding up to 210 show that the derived
    // table yields every row once.
    EXPECT_EQ(Rows("select count(*), sum(次数), sum(R_金额) from " + cube.GetViewSQL()), (Table {{"6", "6", "210"}}));
    const auto demo = Rows("select * from " + ViewSQLFromText(source.ViewText("View_SQLCube_客户跟进"), User()));
    EXPECT_EQ(demo.size(), Rows("select * from View_SQLCube_客户跟进").size());
}

TEST_F(CubeSqlTest, TextDimensionRollsUpWithCrossValuesHoldingQuotesAndBrackets)
{
    // A cross column is written as measure, point, field, and yields one result column per value,
    // named "次数.<value>#次数.城市", beside the total "次数.合计#次数". The city values hold a quote, which
    // would end a text literal, and a closing bracket, which would end a bracketed name, so both
    // kinds of quoting are exercised.
    cube.MainDimension = "业务员";
    cube.CrossColumns = {"次数.城市"};
    const std::string sql = cube.BuildSummarySQL();
    EXPECT_EQ(FirstColumn(Rows(sql)), (std::vector<std::string> {"合计", "张三", "李四", "王五"}));
    auto rows = Keyed(sql);
    EXPECT_EQ(rows["合计"]["次数.合计#次数"], "6");
    // 张三 and 李四 each have one visit in 北京, which makes 2 in the total row.
    EXPECT_EQ(rows["合计"]["次数.北京#次数.城市"], "2");
    EXPECT_EQ(rows["合计"]["次数.北'京#次数.城市"], "1");
    EXPECT_EQ(rows["合计"]["次数.a]b#次数.城市"], "1");
    EXPECT_EQ(rows["张三"]["次数.合计#次数"], "3");
    EXPECT_EQ(rows["张三"]["次数.北'京#次数.城市"], "1");
    // A combination without visits reads 0, not an empty value.
    EXPECT_EQ(rows["张三"]["次数.a]b#次数.城市"], "0");
    EXPECT_EQ(rows["李四"]["次数.a]b#次数.城市"], "1");
    EXPECT_EQ(rows["王五"]["次数.上海#次数.城市"], "1");
    EXPECT_EQ(rows["合计"].count("R_金额"), 0u); // not summed alone
}

TEST_F(CubeSqlTest, TheTotalRowComesFirstEvenWhenOneValueEqualsIt)
{
    cube.MainDimension = "业务员";
    // One salesperson left, or each with one visit: their sums tie with the total's or each other.
    const struct {
        const char* where;
        std::vector<std::string> rows;
    } cases[] = {
        {" Where 业务员='王五' ", {"合计", "王五"}},
        {" Where 方式='拜访' ", {"合计", "张三", "李四"}},
        {" Where 业务员<>'张三' ", {"合计", "李四", "王五"}},
        {"", {"合计", "张三", "李四", "王五"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The clause refers to the table of cases above, so it may be used only while this test
        // runs.
        cube.OwnerWhereClause = [&](const std::string&) { return std::string(c.where); };
        const std::vector<std::string> rows = FirstColumn(Rows(cube.BuildSummarySQL()));
        // front() on an empty vector is undefined, so the test has to stop here if no row came.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), "合计");
        // Compared as sets because rows with equal sums may come in either order; only the place
        // of the total row is fixed.
        EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), std::set<std::string>(c.rows.begin(), c.rows.end()));
    }
    // With a cross column the total column orders the rows, and the total row still leads.
    cube.CrossColumns = {"次数.城市"};
    cube.OwnerWhereClause = [](const std::string&) { return std::string(" Where 业务员='王五' "); };
    EXPECT_EQ(FirstColumn(Rows(cube.BuildSummarySQL())), (std::vector<std::string> {"合计", "王五"}));
}

TEST_F(CubeSqlTest, AnEmptyValueIsAGroupOfItsOwnBesideTheTotal)
{
    // Four visits without a salesperson, two of them without a city either: more than anyone's.
    // An empty text is no value as well.
    server_.exec("INSERT INTO Rpt_Visit VALUES (7, NULL, '电话', NULL, '2026-11-03 10:00:00', 5, 40),"
                 "(8, NULL, '电话', '', '2026-11-04 10:00:00', 5, 0), (9, NULL, '邮件', '上海', '2026-11-05 "
                 "10:00:00', 6, 0), (10, '', '拜访', '北京', '2026-11-06 10:00:00', 6, 0)");
    // The three NULL names and the empty text must fall into one group of 4, so the total is 6 + 4
    // = 10. Sorted by count, that group stands directly after the total.
    cube.MainDimension = "业务员";
    for (const auto& crosses : {std::vector<std::string> {}, std::vector<std::string> {"次数.城市"}}) {
        cube.CrossColumns = crosses;
        const std::string sql = cube.BuildSummarySQL();
        const auto summary = connection_->OpenQuery(sql);
        std::vector<std::pair<std::string, std::string>> rows;
        // The empty group is read through isNull, since a plain text could not tell it from a name
        // that happens to be blank.
        for (summary->first(); !summary->eof(); summary->next())
            rows.emplace_back(
                summary->field(0).isNull() ? "(empty)" : summary->field(0).asString(), summary->field(1).asString());
        EXPECT_EQ(rows,
            (std::vector<std::pair<std::string, std::string>> {
                {"合计", "10"}, {"(empty)", "4"}, {"张三", "3"}, {"李四", "2"}, {"王五", "1"}}))
            << sql;
    }
    // The dimension keeps its plain column name although its empty texts are grouped with NULL.
    EXPECT_EQ(Columns(cube.BuildSummarySQL()).front(), "业务员");

    // The rows behind the empty group's cell, and their share by city, the cityless ones a
    // share of their own.
    CubeViewModel model(cube);
    // The lookup answers no value for the dimension, as the empty group's row would, so the
    // condition has to select NULL and the empty text together.
    const std::string condition
        = model.CellCondition("次数.合计#次数", [](const std::string&) { return std::optional<std::string>(); });
    EXPECT_EQ(Rows("select count(*) from " + cube.GetViewSQL() + AssembleWhereClause({}, condition)).at(0).at(0), "4");
    // The 4 is the cell's value and the divisor of the shares: two visits without a city give 50
    // percent, one each in 上海 and 北京 give 25.
    const auto shares
        = connection_->OpenQuery(model.PercentageSQL("城市", "次数", 4, AssembleWhereClause({}, condition)));
    std::vector<std::vector<std::string>> percent;
    for (shares->first(); !shares->eof(); shares->next())
        percent.push_back({shares->field(0).isNull() ? "(empty)" : shares->field(0).asString(),
            shares->field(1).asString(), shares->field(2).asString()});
    std::sort(percent.begin() + 2, percent.end()); // the two cities tie
    EXPECT_EQ(
        percent, (Table {{"合计", "4", "100"}, {"(empty)", "2", "50"}, {"上海", "1", "25"}, {"北京", "1", "25"}}));
    // Narrows the empty salesperson group further to its empty city: one visit has NULL there and
    // one an empty text, so 2 remain.
    const std::string empty = model.DecompositionWhere(AssembleWhereClause({}, condition), "城市", std::nullopt);
    EXPECT_EQ(Rows("select count(*) from " + cube.GetViewSQL() + empty).at(0).at(0), "2");

    // A filter ticking every value, the empty one too, keeps every row.
    std::vector<std::optional<std::string>> cities
        = source.AllColumnValues("select distinct 城市 from " + cube.GetViewSQL());
    // The distinct query returns NULL and the empty text as separate rows, and the source answers
    // both as no value.
    EXPECT_EQ(std::count(cities.begin(), cities.end(), std::nullopt), 2); // no city, and the empty text
    EXPECT_EQ(Rows("select count(*) from " + cube.GetViewSQL()
                  + AssembleWhereClause({FilterFragment("城市", true, cities, false)}, ""))
                  .at(0)
                  .at(0),
        "10");
}

TEST_F(CubeSqlTest, GroupDateWorksInEveryPlaceForEveryPeriod)
{
    // The same six visits fall into a different number of periods each time. The week values
    // follow ISO numbering: 2025-12-31 lies in 2026-W01, and 30 November and 1 December share
    // 2026-W49. "按月" drops the year, so December 2025 and December 2026 fall together in "12",
    // while "按年月" keeps them apart.
    const std::map<std::string, std::vector<std::string>> periods = {
        {"按日", {"2025-12-31", "2026-10-05", "2026-11-02", "2026-11-20", "2026-11-30", "2026-12-01"}},
        {"按周", {"2026-W01", "2026-W41", "2026-W45", "2026-W47", "2026-W49"}},
        {"按月", {"10", "11", "12"}},
        {"按年月", {"2025-12", "2026-10", "2026-11", "2026-12"}},
        {"按季", {"2025-Q4", "2026-Q4"}},
        {"按年", {"2025", "2026"}},
    };
    cube.MainDimension = "业务员";
    for (const auto& [period, values] : periods) {
        SCOPED_TRACE(period);
        EXPECT_EQ(cube.GetCrossValues("日期", period), values);
        cube.CrossColumns = {"次数.日期(" + period + ")"};
        // The total row exists only for a text dimension, which is why the salesperson is the main
        // dimension here.
        const auto total = Keyed(cube.BuildSummarySQL())["合计"];
        int sum = 0;
        // at() throws if a period's column is missing or named differently. The sum of 6 shows
        // that each visit is counted in one period only.
        for (const std::string& v : values)
            sum += std::stoi(total.at("次数." + v + "#次数.日期(" + period + ")"));
        EXPECT_EQ(sum, 6);
        // The same period as the main dimension, newest first.
        cube.MainDimension = "日期(" + period + ")";
        cube.CrossColumns.clear();
        std::vector<std::string> newest(values.rbegin(), values.rend());
        EXPECT_EQ(FirstColumn(Rows(cube.BuildSummarySQL())), newest);
        // The next pass reads the total row again, so it needs the text dimension back.
        cube.MainDimension = "业务员";
    }
}

TEST_F(CubeSqlTest, DateAndSeveralFieldDimensionsHaveNoTotalRow)
{
    cube.MainDimension = "日期(按月)";
    cube.CrossColumns = {"次数.方式"};
    const std::string c = cube.BuildSummarySQL();
    EXPECT_EQ(FirstColumn(Rows(c)), (std::vector<std::string> {"12", "11", "10"}));
    auto months = Keyed(c);
    // The two visits of month 12 are from different years, one by 拜访 and one by 邮件.
    EXPECT_EQ(months["12"]["次数.合计#次数"], "2");
    EXPECT_EQ(months["12"]["次数.拜访#次数.方式"], "1");
    EXPECT_EQ(months["12"]["次数.邮件#次数.方式"], "1");
    EXPECT_EQ(months["11"]["次数.电话#次数.方式"], "2");
    EXPECT_EQ(months["10"]["次数.合计#次数"], "1");

    // Fields of a combined dimension are joined by a point. Each takes a column of its own, so the
    // measure stands at index 2.
    cube.MainDimension = "业务员.城市";
    cube.CrossColumns.clear();
    Table b = Rows(cube.BuildSummarySQL());
    EXPECT_EQ(b.front().at(2), "1");
    // Every combination has exactly one visit, so the order of the rows is open and they are
    // sorted before comparing.
    std::sort(b.begin(), b.end());
    EXPECT_EQ(b,
        (Table {{"张三", "上海", "1"}, {"张三", "北'京", "1"}, {"张三", "北京", "1"}, {"李四", "a]b", "1"},
            {"李四", "北京", "1"}, {"王五", "上海", "1"}}));
}

TEST_F(CubeSqlTest, PercentagesOfADecompositionRollUpToTheCell)
{
    CubeViewModel model(cube);
    const Table three = Rows(model.PercentageSQL("城市", "次数", 3, AssembleWhereClause({}, "业务员='张三'")));
    // The total and three cities. The size is asserted first because the rows are indexed below.
    ASSERT_EQ(three.size(), 4u);
    EXPECT_EQ(three[0], (std::vector<std::string> {"合计", "3", "100"}));
    // One of three visits is 33.33 percent. The cities tie, so only the share is checked and not
    // which city comes first.
    EXPECT_EQ(three[1][2], "33.33");

    // A cell of value 0 divides by 0.001; rows whose measure is 0 stay out. The total comes first
    // though the one value left ties with it.
    const Table zero = Rows(model.PercentageSQL("城市", "R_金额", 0, AssembleWhereClause({}, "业务员='李四'")));
    // 李四 has 20 in 北京 and 0 in his other city, which is left out. With 0.001 as divisor, 20 /
    // 0.001 * 100 gives 2000000.
    EXPECT_EQ(zero, (Table {{"合计", "20", "2000000"}, {"北京", "20", "2000000"}}));
    // The "R_" prefix is dropped from the title of the measure's column.
    EXPECT_EQ(
        Columns(model.PercentageSQL("城市", "R_金额", 20, "")), (std::vector<std::string> {"城市", "金额", "百分比"}));
}

TEST_F(CubeSqlTest, TheDateFragmentTakesTheWholeLastDay)
{
    const auto count = [this](const QDate& from, const QDate& to) {
        return Rows(
            "select count(*) from " + cube.GetViewSQL() + AssembleWhereClause({DateFragment("日期", from, to)}, ""))
            .at(0)
            .at(0);
    };
    // November holds the visits of the 2nd, 20th and 30th. The range of a single day must still
    // find its visit, whatever the time of day stored with it.
    EXPECT_EQ(count(QDate(2026, 11, 1), QDate(2026, 11, 30)), "3");
    EXPECT_EQ(count(QDate(2026, 11, 30), QDate(2026, 11, 30)), "1");
    EXPECT_EQ(count(QDate(2026, 11, 20), QDate(2026, 11, 20)), "1");
    // The other December visit is from 2025 and stays outside.
    EXPECT_EQ(count(QDate(2026, 12, 1), QDate(2026, 12, 31)), "1");

    // The two fragments are joined into one text and must both hold: of the two cities, 张三 has a
    // visit only in the one with the quote.
    const std::string filter = FilterFragment("城市", true, {"北'京", "a]b"}, false) + ValueFragment("业务员", "张三");
    EXPECT_EQ(Rows("select count(*) from " + cube.GetViewSQL() + AssembleWhereClause({filter}, "")).at(0).at(0), "1");
}

TEST_F(CubeSqlTest, ReportListAndRelationEntries)
{
    // Clears the stored reports first, so that the lists below depend only on the rows inserted
    // next.
    connection_->ExecSQL("delete from Sys_FileBase where vExt='.rpt'");
    server_.exec(
        "INSERT INTO Sys_FileBase (vFileName, vExt, vOwner, bShare, vAllowedUsers) VALUES "
        "('A', '.rpt', 'manager', 0, ''), ('B', '.rpt', 'admin', 1, ''), ('C', '.rpt', 'admin', 0, ',sales,'), "
        "('D', '.rpt', 'admin', 0, ',salesx,'), ('E', '.txt', 'sales', 1, ''), ('F', '.rpt', 'sales', 0, '')");
    // B is shared, C names the user and F is his own. A belongs to someone else, D names only
    // "salesx", and E has another extension although it is shared and his.
    EXPECT_EQ(FirstColumn(Rows(ReportStore::ListSQL("sales"))), (std::vector<std::string> {"B", "C", "F"}));
    // A quote in the user name must survive both places where the statement holds it; this user
    // sees only the shared report.
    EXPECT_EQ(FirstColumn(Rows(ReportStore::ListSQL("o'k"))), (std::vector<std::string> {"B"}));
    EXPECT_EQ(FirstColumn(Rows(" Select vRelationName+'='+vApplink + '|' + vKeyField  From Sys_ReportRelation ")),
        std::vector<std::string> {"客户=CustomerCentre|iCustomerNo"});
}
