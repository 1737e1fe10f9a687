// What the view window computes from a cube: cell conditions, the statements of its frames and
// drill-downs, where fragments, chart data and the relation link, against golden texts.

#include "platform/dataset/clientdataset.h"
#include "plugins/report/cube/chartscale.h"
#include "plugins/report/cube/cubeviewmodel.h"
#include "plugins/report/cube/tests/cannedsource.h"
#include "plugins/report/cube/wherefragments.h"

#include <gtest/gtest.h>

#include <map>

using tarvix::FieldType;

namespace {

// Checks the SQL texts, captions, chart data and links worked out for the cube's view window,
// against literals in which even the spacing counts. The fixture needs no database: columns are
// synced, measures are derived from them, the view text is preset, and a callback supplies the
// owner's where clause. The model sees later changes to the cube, so tests switch the main
// dimension and call it again. Where fragments, the chart scale and the relation link are tested
// without the fixture.
class CubeViewModelTest : public ::testing::Test {
protected:
    CubeViewModelTest()
    {
        cube.SyncFields({{"业务员", FieldType::String}, {"城市", FieldType::String}, {"跟进日期", FieldType::DateTime},
            {"客户编号", FieldType::Integer}, {"次数", FieldType::Integer}, {"R_金额", FieldType::Float}});
        // Must follow SyncFields, because the measures are derived from the fields it creates.
        cube.DeriveMeasures();
        cube.ViewName = "View_SQLCube_T";
        cube.ViewSQL = " (SELECT * FROM T) v ";
        cube.MainDimension = "业务员";
        // " x=1 and " plays the part of a filter frame's fragment. With the extra condition
        // 业务员='张三' the clause becomes " Where  x=1 and  业务员='张三' ".
        cube.OwnerWhereClause = [](const std::string& extra) { return AssembleWhereClause({" x=1 and "}, extra); };
    }
    // A summary row; a value of none is empty (NULL).
    CubeViewModel::TRowValue Row(std::map<std::string, std::optional<std::string>> values)
    {
        // The map is captured by copy, since the returned function outlives the parameter.
        return [values](const std::string& column) {
            const auto it = values.find(column);
            // A column the case does not list answers "?" instead of NULL, so an unexpected lookup
            // shows up in the condition text.
            return it == values.end() ? std::optional<std::string>("?") : it->second;
        };
    }
    CannedCubeSource source;
    TDataCube cube {&source};
    CubeViewModel model {cube};
};

} // namespace

TEST_F(CubeViewModelTest, CellConditionSelectsTheRowsBehindACell)
{
    struct Case {
        const char* Main;
        const char* Column;
        std::map<std::string, std::optional<std::string>> Values;
        const char* Condition;
    };
    // In "次数.11#次数.跟进日期(按月)" the text after the last "#" names the cross column, and "11" is the
    // value this column stands for. The row's own dimension values come first in the condition. A
    // "合计" in the row or the column adds no condition, and a click on a dimension column gives an
    // empty one.
    const Case cases[] = {
        {"业务员", "次数.11#次数.跟进日期(按月)", {{"业务员", "张三"}},
            "业务员='张三' and dbo.GroupDate(跟进日期,'按月')='11'"},
        {"业务员", "次数.合计#次数", {{"业务员", "张三"}}, "业务员='张三'"},
        {"业务员", "次数", {{"业务员", "合计"}}, ""},
        {"业务员", "次数.合计#次数", {{"业务员", "合计"}}, ""},
        {"业务员", "业务员", {{"业务员", "张三"}}, ""},
        {"业务员.城市", "次数", {{"业务员", "O'Neil"}, {"城市", "北京"}}, "业务员='O''Neil' and 城市='北京'"},
        {"业务员.城市", "城市", {{"业务员", "O'Neil"}, {"城市", "北京"}}, ""},
        {"跟进日期(按月)", "R_金额.北京#R_金额.城市", {{"跟进日期", "11"}},
            "dbo.GroupDate(跟进日期,'按月')='11' and 城市='北京'"},
        // The group of an empty value holds the rows without one.
        {"业务员", "次数.合计#次数", {{"业务员", std::nullopt}}, "(业务员 is null or 业务员='')"},
        {"业务员", "次数.11#次数.跟进日期(按月)", {{"业务员", std::nullopt}},
            "(业务员 is null or 业务员='') and dbo.GroupDate(跟进日期,'按月')='11'"},
        {"业务员.城市", "次数", {{"业务员", "张三"}, {"城市", std::nullopt}},
            "业务员='张三' and (城市 is null or 城市='')"},
        {"跟进日期(按月)", "次数", {{"跟进日期", std::nullopt}}, "dbo.GroupDate(跟进日期,'按月') is null"},
        // A value may hold "#": the entry after the last one names the cross column.
        {"业务员", "R_金额.a#b#R_金额.城市", {{"业务员", "张三"}}, "业务员='张三' and 城市='a#b'"},
    };
    for (const Case& c : cases) {
        cube.MainDimension = c.Main;
        EXPECT_EQ(model.CellCondition(c.Column, Row(c.Values)), c.Condition) << c.Main << " / " << c.Column;
    }
    EXPECT_EQ(model.MeasureOf("次数.11#次数.跟进日期(按月)"), "次数");
    EXPECT_EQ(model.MeasureOf("R_金额"), "R_金额");
}

TEST_F(CubeViewModelTest, ColumnTitlesAndChartItems)
{
    // The part from "#" on only identifies the column and is dropped for display, together with
    // the "R_" prefix.
    EXPECT_EQ(CubeViewModel::ColumnTitle("R_金额.北京#R_金额.城市"), "金额.北京");
    EXPECT_EQ(CubeViewModel::ColumnTitle("次数"), "次数");
    EXPECT_EQ(CubeViewModel::MeasureItem("R_金额.c_北京#R_金额.城市"), "金额.北京");
    EXPECT_EQ(CubeViewModel::MeasureItem("次数"), "次数");
    cube.MainDimension = "业务员.城市";
    EXPECT_TRUE(model.IsDimensionColumn("城市"));
    // "城" is part of the text "业务员.城市" but not one of its names, so a plain substring search would
    // be wrong here.
    EXPECT_FALSE(model.IsDimensionColumn("城"));
    EXPECT_FALSE(model.IsDimensionColumn("次数"));
}

TEST_F(CubeViewModelTest, PercentageQueryDividesByTheCellAndBracketsItsTitles)
{
    // A cell value of 0 becomes the divisor 0.001, so the statement does not divide by zero. The
    // text field is wrapped in nullif, which puts empty text and NULL into one group, and the
    // given clause is continued with "and".
    EXPECT_EQ(model.PercentageSQL("城市", "次数", 0, " Where  x=1 and  业务员='张三' "),
        "select case when grouping(nullif(城市,''))=1 then '合计' else nullif(城市,'') end as [城市],sum(次数)  as  "
        "[次数],round(cast(sum(次数)*100 as float)/0.001,2) as 百分比 from  (SELECT * FROM T) v  Where  x=1 and  "
        "业务员='张三'  and   abs(次数)>0 group by nullif(城市,'') with rollup order by grouping(nullif(城市,'')) "
        "desc, 百分比 desc");
    // "C_城市" is not among the synced fields, so it gets no nullif; its prefix is dropped only in
    // the title. With no clause given, the statement starts its own "where".
    EXPECT_EQ(model.PercentageSQL("C_城市", "R_金额", 12.5, ""),
        "select case when grouping(C_城市)=1 then '合计' else C_城市 end as [城市],sum(R_金额)  as  "
        "[金额],round(cast(sum(R_金额)*100 as float)/12.5,2) as 百分比 from  (SELECT * FROM T) v  where  "
        "abs(R_金额)>0 group by C_城市 with rollup order by grouping(C_城市) desc, 百分比 desc");
    // A number has no empty text.
    EXPECT_NE(model.PercentageSQL("客户编号", "次数", 1, "").find(" group by 客户编号 with rollup"), std::string::npos);
    // Values closer to zero than 0.001 become plus 0.001, even from the negative side, while -3
    // keeps its sign. 1234567 must be written out in full, without an exponent. The comma in each
    // pattern marks the end of the number, so a longer one cannot match.
    const std::pair<double, const char*> divisors[]
        = {{-3, "/-3,"}, {0.0004, "/0.001,"}, {-0.0004, "/0.001,"}, {1234567, "/1234567,"}, {0.25, "/0.25,"}};
    for (const auto& [value, text] : divisors)
        EXPECT_NE(model.PercentageSQL("城市", "次数", value, "").find(text), std::string::npos) << value;
}

TEST_F(CubeViewModelTest, DrillDownsComposeTheirConditionsAndStatements)
{
    // The condition opens a where clause if there is none yet and is otherwise joined with "and".
    // Quotes in the value are doubled, and the total row "合计" leaves the clause as it was.
    EXPECT_EQ(model.DecompositionWhere("", "城市", "北京"), " where 城市='北京'");
    EXPECT_EQ(model.DecompositionWhere(" Where x=1 ", "城市", "O'K"), " Where x=1  and 城市='O''K'");
    EXPECT_EQ(model.DecompositionWhere(" Where x=1 ", "城市", "合计"), " Where x=1 ");
    // An empty value: no value, or for a text the empty text as well.
    EXPECT_EQ(
        model.DecompositionWhere(" Where x=1 ", "城市", std::nullopt), " Where x=1  and (城市 is null or 城市='')");
    EXPECT_EQ(model.DecompositionWhere("", "客户编号", std::nullopt), " where 客户编号 is null");
    EXPECT_EQ(model.DetailSQL(" where 城市='北京'"),
        "select 业务员,城市,跟进日期,客户编号,次数,R_金额 from  (SELECT * FROM T) v  where 城市='北京'");

    // The added test on the measure leaves out rows that contribute nothing to the cell.
    const std::string c = CubeViewModel::CellDetailCondition("业务员='张三'", "次数");
    EXPECT_EQ(c, "业务员='张三' and  次数<>0 ");
    EXPECT_EQ(CubeViewModel::CellDetailCondition("", "次数"), " 次数<>0 ");
    // Here the model passes a bare condition through the owner's callback, which puts "x=1" in
    // front. DetailSQL above takes a finished where clause instead and sorts nothing.
    EXPECT_EQ(model.CellDetailSQL(c),
        "select 业务员,城市,跟进日期,客户编号,次数,R_金额 from  (SELECT * FROM T) v  "
        "Where  x=1 and  业务员='张三' and  次数<>0   Order by 跟进日期");
    EXPECT_EQ(model.LinkFieldSQL("客户编号", c),
        "select 客户编号 from  (SELECT * FROM T) v  Where  x=1 and  业务员='张三' and  次数<>0  ");

    // The keyword is recognised in either case and after a leading blank. Text that does not begin
    // with it yields an empty condition.
    EXPECT_EQ(CubeViewModel::ConditionOfWhere(" Where x=1 "), " x=1 ");
    EXPECT_EQ(CubeViewModel::ConditionOfWhere("WHERE x"), "x");
    EXPECT_EQ(CubeViewModel::ConditionOfWhere(" and x"), "");
    EXPECT_EQ(CubeViewModel::ConditionOfWhere(""), "");
    EXPECT_EQ(CubeViewModel::LinkDetailField("U_客户"), "客户");
    EXPECT_EQ(CubeViewModel::LinkDetailField("客户编号"), "客户编号");
}

TEST(WhereFragments, FramesGiveFragmentsTheWindowJoins)
{
    // Starting with "1=0" lets each value be added in the same " or " form, and it makes an empty
    // selection match no row. The trailing "and" is left for the next fragment.
    EXPECT_EQ(FilterFragment("城市", true, {"北京", "O'K"}, false), " ( 1=0  or  城市='北京'  or  城市='O''K' )  and ");
    EXPECT_EQ(FilterFragment("城市", true, {}, false), " ( 1=0 )  and ");
    EXPECT_EQ(FilterFragment("城市", true, {std::nullopt, "北京"}, false),
        " ( 1=0  or  (城市 is null or 城市='')  or  城市='北京' )  and ");
    EXPECT_EQ(FilterFragment("客户编号", false, {std::nullopt, "1"}, false),
        " ( 1=0  or  客户编号 is null  or  客户编号='1' )  and ");
    // The last argument switches the filter off even though values are given.
    EXPECT_EQ(FilterFragment("城市", true, {"北京"}, true), "");
    // The end day is inclusive, so the upper bound is "before the next day": November 30 becomes <
    // '2026-12-01', which keeps rows with a time on that day. The next case carries this over the
    // end of a year.
    EXPECT_EQ(DateFragment("跟进日期", QDate(2026, 11, 1), QDate(2026, 11, 30)),
        " 跟进日期>='2026-11-01' and 跟进日期<'2026-12-01' and ");
    EXPECT_EQ(DateFragment("d", QDate(2026, 12, 31), QDate(2026, 12, 31)), " d>='2026-12-31' and d<'2027-01-01' and ");
    // "全部" stands for no restriction and so gives no fragment.
    EXPECT_EQ(ValueFragment("业务员", "全部"), "");
    EXPECT_EQ(ValueFragment("业务员", "张'三"), " 业务员='张''三' and ");

    EXPECT_EQ(AssembleWhereClause({}, ""), "");
    // Empty fragments and a blank extra condition must not leave a lone "Where".
    EXPECT_EQ(AssembleWhereClause({"", ""}, "  "), "");
    // Each fragment ends in "and", so the last one has to be cut off once they are joined.
    EXPECT_EQ(AssembleWhereClause({" ( 1=0 )  and ", " d>='a' and "}, ""), " Where  ( 1=0 )  and  d>='a' ");
    EXPECT_EQ(AssembleWhereClause({}, "x=1"), " Where  x=1 ");
}

TEST_F(CubeViewModelTest, ChartSeriesSkipTheTotalRowAndJoinSeveralDimensions)
{
    tarvix::dataset::ClientDataSet summary;
    summary.fieldDefs() = {{"业务员", FieldType::String, 20}, {"次数.合计#次数", FieldType::Integer},
        {"次数.11#次数.跟进日期(按月)", FieldType::Integer}};
    summary.createDataSet();
    summary.appendRecord({std::string("合计"), 10, 4});
    summary.appendRecord({std::string("张三"), 6, 3});
    summary.appendRecord({std::string("李四"), 4, 1});
    // Moves to the second record, so that the check of recNo below can tell a restored position
    // from one left at the start or the end.
    summary.first();
    summary.next();

    // The names are given without the "#" part, and "次数.合计" finds the column "次数.合计#次数". An
    // unknown name still gets a series, without points, so results line up with the request.
    const auto series = model.ChartData({"次数.合计", "次数.11", "没有"}, summary);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].Title, "次数.合计");
    EXPECT_EQ(series[0].Points, (std::vector<std::pair<std::string, double>> {{"张三", 6}, {"李四", 4}}));
    EXPECT_EQ(series[1].Points, (std::vector<std::pair<std::string, double>> {{"张三", 3}, {"李四", 1}}));
    EXPECT_TRUE(series[2].Points.empty());
    EXPECT_EQ(summary.recNo(), 2); // the grid's row stays

    tarvix::dataset::ClientDataSet pairs;
    pairs.fieldDefs()
        = {{"业务员", FieldType::String, 20}, {"城市", FieldType::String, 20}, {"次数", FieldType::Integer}};
    pairs.createDataSet();
    // The first record is a real row here and must be kept, so leaving out the total cannot mean
    // skipping the first record blindly.
    pairs.appendRecord({std::string("张三"), std::string("北京"), 2});
    cube.MainDimension = "业务员.城市";
    EXPECT_EQ(
        model.ChartData({"次数"}, pairs)[0].Points, (std::vector<std::pair<std::string, double>> {{"张三.北京", 2}}));
}

TEST(ChartScale, WholeNumbersStepByWholeNumbers)
{
    // The range covers zero and the values of all series together: 37 with steps of 5 ends at 40,
    // and 190 with steps of 20 ends at 200. Zeros alone still get the range 0 to 1, so the axis
    // has a height.
    const struct {
        std::vector<std::vector<double>> series;
        double min, max, step;
    } cases[] = {
        {{{2, 1}}, 0, 2, 1}, // not 0.5 apart
        {{{5, 3}}, 0, 5, 1}, // not 1.25 apart
        {{{10, 4}, {3}}, 0, 10, 1},
        {{{37, 12}}, 0, 40, 5},
        {{{190}, {75}}, 0, 200, 20},
        {{{-3, 4}}, -3, 4, 1},
        {{{0, 0}}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        std::vector<TChartSeriesData> series;
        for (const auto& values : c.series) {
            series.push_back({"次数", {}});
            for (double value : values)
                series.back().Points.push_back({"张三", value});
        }
        const auto scale = WholeNumberScale(series);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(scale) << c.max;
        EXPECT_EQ(scale->Min, c.min) << c.max;
        EXPECT_EQ(scale->Max, c.max) << c.max;
        EXPECT_EQ(scale->Step, c.step) << c.max;
    }
    // Amounts with fractions, and nothing at all, keep the library's scale.
    EXPECT_FALSE(WholeNumberScale({{"金额", {{"张三", 2}, {"李四", 2.5}}}}));
    // A series without points has no value to take a scale from, and this differs from a series of
    // zeros, which does get one.
    EXPECT_FALSE(WholeNumberScale({{"金额", {}}}));
}

TEST(ReportRelation, TheRelationTextOpensTheRelatedFunctionOnTheDetailKeys)
{
    // The text is cut at the first "=", at "|" and at the second "=", giving the name, the link,
    // the key on the target side and the key among the detail fields.
    const TReportRelation r = TReportRelation::Parse("客户=CustomerCentre|iCustomerNo=客户编号");
    EXPECT_EQ(r.Name, "客户");
    EXPECT_EQ(r.AppLink, "CustomerCentre");
    EXPECT_EQ(r.TargetKey, "iCustomerNo");
    EXPECT_EQ(r.DetailKey, "客户编号");
    EXPECT_EQ(r.ButtonCaption(), "进入客户");
    // The flag tells whether the keys are text. Numbers go into the list bare; text is quoted with
    // inner quotes doubled, so a'b becomes 'a''b'.
    EXPECT_EQ(r.Link({"1", "2"}, false), "App://CustomerCentre?SearchSQL=a.iCustomerNo in (1,2)");
    EXPECT_EQ(r.Link({"a'b", "c"}, true), "App://CustomerCentre?SearchSQL=a.iCustomerNo in ('a''b','c')");
    // Without rows there is nothing to open, rather than "in ()".
    EXPECT_EQ(r.Link({}, false), "");
    EXPECT_EQ(TReportRelation::Parse("").Link({"1"}, false), "");
}
