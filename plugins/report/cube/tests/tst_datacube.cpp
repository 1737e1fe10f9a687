// The cube's model and the statements it composes, against golden texts.

#include "plugins/report/cube/datacube.h"
#include "plugins/report/cube/tests/cannedsource.h"

#include <gtest/gtest.h>

using tarvix::FieldType;

namespace {

// Checks how a TDataCube turns view columns into fields and measures, keeps settings when the
// columns change, and composes its summary statements. Columns enter through SyncFields and
// DeriveMeasures sorts them; a test then picks a main dimension and cross columns and compares the
// built SQL with a literal. For cross columns the canned source supplies the distinct values and
// logs the queries it was asked. The preset view text and fixed where clause keep the expected
// statements stable.
std::vector<TViewColumn> FollowUpColumns()
{
    return {{"业务员", FieldType::String}, {"跟进方式", FieldType::String}, {"城市", FieldType::String},
        {"跟进日期", FieldType::DateTime}, {"客户编号", FieldType::Integer}, {"次数", FieldType::Integer},
        {"R_金额", FieldType::Float}};
}

class DataCubeTest : public ::testing::Test {
protected:
    DataCubeTest()
    {
        source.Columns = FollowUpColumns();
        cube.SyncFields(source.Columns);
        cube.DeriveMeasures();
        cube.ViewSQL = " (SELECT * FROM T) v ";
        // The extra condition is ignored, so the same clause appears in the statements whatever
        // the cube passes in.
        cube.OwnerWhereClause = [](const std::string&) { return std::string(" Where x=1 "); };
    }
    CannedCubeSource source;
    TDataCube cube {&source};
};

} // namespace

TEST(DataCubeField, CreateFromFieldReadsTheColumnNameRules)
{
    // A name the dictionary does not know comes back unchanged, and that is how a caller can tell
    // there is no entry.
    const TCaptionLookup dictionary = [](const std::string& name) {
        if (name == "vCity")
            return std::string("城市");
        if (name == "C_vMemo")
            return std::string("备注说明");
        return name;
    };
    struct Row {
        TViewColumn Column;
        const char* Caption;
        const char* LinkedRS;
        bool Statistics;
        bool Detail;
        TFieldTypeCode Code;
    };
    // The prefix decides the flags: "R_" takes a column out of the statistics and "C_" out of the
    // details, while "U_" links it to 客户, as the name 客户编号 does by itself. "C_vNote" is looked up
    // whole, comes back unchanged, and so is shown as "vNote".
    const std::vector<Row> rows = {
        {{"业务员", FieldType::String}, "业务员", "", true, true, 1},
        {{"R_金额", FieldType::Float}, "金额", "", false, true, 6},
        {{"r_金额", FieldType::Currency}, "金额", "", false, true, 7},
        {{"C_备注", FieldType::Memo}, "备注", "", true, false, 16},
        {{"客户编号", FieldType::Integer}, "客户编号", "客户", true, true, 3},
        {{"u_单位", FieldType::LargeInt}, "单位", "客户", true, true, 25},
        {{"vCity", FieldType::String}, "城市", "", true, true, 1},
        // A "C_" column the dictionary knows takes its caption; one it does not keeps the rest.
        {{"C_vMemo", FieldType::WideString}, "备注说明", "", true, false, 24},
        {{"C_vNote", FieldType::FixedChar}, "vNote", "", true, false, 23},
        {{"dDate", FieldType::DateTime}, "dDate", "", true, true, 11},
    };
    for (const Row& row : rows) {
        const TDataCubeField f = TDataCubeField::CreateFromField(row.Column, dictionary);
        // Names the column in failure messages, since the rows share the same checks.
        SCOPED_TRACE(row.Column.Name);
        EXPECT_EQ(f.FieldName, row.Column.Name);
        EXPECT_EQ(f.Caption, row.Caption);
        EXPECT_EQ(f.LinkedRS, row.LinkedRS);
        EXPECT_EQ(f.ShowInStatistics, row.Statistics);
        EXPECT_EQ(f.ShowInDetail, row.Detail);
        EXPECT_EQ(f.DataType, row.Code);
        EXPECT_EQ(f.AppLink, "");
    }
}

TEST(DataCubeField, TypeCodesMapBothWaysAndFormTheThreeCategories)
{
    // Going there and back also proves that no two of these types share a code.
    for (FieldType t : {FieldType::String, FieldType::SmallInt, FieldType::Integer, FieldType::Float,
             FieldType::Currency, FieldType::BCD, FieldType::Date, FieldType::Time, FieldType::DateTime,
             FieldType::Memo, FieldType::FixedChar, FieldType::WideString, FieldType::LargeInt, FieldType::AutoInc,
             FieldType::Bytes, FieldType::Graphic, FieldType::Blob, FieldType::Boolean, FieldType::Variant})
        EXPECT_EQ(FieldTypeOfCode(CodeOfFieldType(t)), t);
    // A code without a field type gives no value rather than a substitute, so callers have to
    // handle the empty result.
    EXPECT_FALSE(FieldTypeOfCode(4).has_value());
    EXPECT_FALSE(FieldTypeOfCode(37).has_value());
    // The categories can overlap: 37 counts as text and as numeric although it maps to no field
    // type. Code that tests them one after another depends on the order.
    EXPECT_TRUE(IsTextTypeCode(37) && IsNumericTypeCode(37));
    EXPECT_TRUE(IsNumericTypeCode(CodeOfFieldType(FieldType::LargeInt)));
    EXPECT_TRUE(IsDateTypeCode(CodeOfFieldType(FieldType::Time)));
    EXPECT_FALSE(IsTextTypeCode(CodeOfFieldType(FieldType::Boolean)) || IsNumericTypeCode(5) || IsDateTypeCode(5));
}

TEST(DataCube, DisplayNameAndCrossColumnsAreTakenApartAsWritten)
{
    // A single character and "_" are dropped at the start and after a dot, so "R_金额.C_北京" loses
    // both prefixes. After the colon in "C_a.b:R_c.d" the prefix stays, and a leading "_" with
    // nothing before it is not a prefix.
    const std::pair<const char*, const char*> names[] = {
        {"R_金额", "金额"},
        {"金额", "金额"},
        {"R_金额.C_北京", "金额.北京"},
        {"次数.合计", "次数.合计"},
        {"C_a.b:R_c.d", "a.b:R_c.d"},
        {"_x", "_x"},
        {"A_", ""},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(TDataCube::DisplayName(name), shown) << name;

    // The entry splits at the dot and then at the bracket. Without a dot the dimension and period
    // are empty, and an opened bracket with nothing after it gives an empty period.
    const std::pair<const char*, TCrossColumn> entries[] = {
        {"次数.城市", {"次数", "城市", ""}},
        {"次数.跟进日期(按月)", {"次数", "跟进日期", "按月"}},
        {"次数", {"次数", "", ""}},
        {"次数.跟进日期(", {"次数", "跟进日期", ""}},
    };
    for (const auto& [entry, cross] : entries)
        EXPECT_EQ(TDataCube::ParseCrossColumn(entry), cross) << entry;
}

TEST_F(DataCubeTest, MeasuresAreTheNumericFieldsButTheCustomerNumber)
{
    // R_金额 is a measure even though it is not a statistic, as the check further down shows. 客户编号
    // is numeric too, but goes to the link fields.
    EXPECT_EQ(cube.Measures, (std::vector<std::string> {"次数", "R_金额"}));
    EXPECT_EQ(cube.LinkFields, std::vector<std::string> {"客户编号"});
    EXPECT_EQ(cube.GetDetailFields(), "业务员,跟进方式,城市,跟进日期,客户编号,次数,R_金额");
    EXPECT_EQ(cube.GetDateField(), "跟进日期");
    cube.MainDimension = "跟进日期(按年月)";
    EXPECT_EQ(cube.GetMainDimensionName(), "跟进日期");
    EXPECT_EQ(cube.GetPeriod(), "按年月");
    EXPECT_TRUE(cube.IsDateDimension("跟进日期"));
    EXPECT_TRUE(cube.IsTextDimension("城市"));
    EXPECT_FALSE(cube.IsTextDimension("次数"));
    // The change is made on the field inside the cube, so the next question sees it without
    // another sync.
    cube.FindField("城市")->ShowInStatistics = false;
    EXPECT_FALSE(cube.IsTextDimension("城市"));
    EXPECT_FALSE(cube.IsStatistic("R_金额"));
    EXPECT_FALSE(cube.IsStatistic("没有"));
}

TEST_F(DataCubeTest, SyncFieldsKeepsSettingsOfKnownColumnsAndDropsWhatVanished)
{
    cube.FindField("城市")->Caption = "所在城市";
    cube.FindField("城市")->ShowInDetail = false;
    cube.MainDimension = "业务员.城市";
    // The entries cover a field that changes type, one with a period, one whose dimension vanishes
    // and one left untouched.
    cube.CrossColumns = {"次数.城市", "次数.跟进日期(按月)", "R_金额.跟进方式", "次数.业务员"};

    // 城市 becomes a fixed-char column, 跟进方式 goes, 备注 comes.
    cube.SyncFields({{"业务员", FieldType::String}, {"城市", FieldType::FixedChar}, {"跟进日期", FieldType::DateTime},
        {"次数", FieldType::Integer}, {"R_金额", FieldType::Float}, {"C_备注", FieldType::Memo}});
    std::vector<std::string> names;
    for (const TDataCubeField& f : cube.Fields)
        names.push_back(f.FieldName);
    // The order follows the new columns, not the earlier field list.
    EXPECT_EQ(names, (std::vector<std::string> {"业务员", "城市", "跟进日期", "次数", "R_金额", "C_备注"}));
    EXPECT_EQ(cube.FindField("城市")->Caption, "所在城市");
    EXPECT_FALSE(cube.FindField("城市")->ShowInDetail);
    // The stored type is refreshed while the caption and flags set by hand survive.
    EXPECT_EQ(cube.FindField("城市")->DataType, 23);
    EXPECT_FALSE(cube.FindField("C_备注")->ShowInDetail);
    EXPECT_EQ(cube.MainDimension, "业务员.城市");
    // "R_金额.跟进方式" goes because 跟进方式 is gone. The period in "次数.跟进日期(按月)" does not count as part of
    // the field name, so that entry stays.
    EXPECT_EQ(cube.CrossColumns, (std::vector<std::string> {"次数.城市", "次数.跟进日期(按月)", "次数.业务员"}));

    cube.SyncFields({{"业务员", FieldType::String}, {"次数", FieldType::Integer}});
    // With 城市 gone the whole "业务员.城市" is cleared, not shortened to the field that remains.
    EXPECT_EQ(cube.MainDimension, "");
    EXPECT_EQ(cube.CrossColumns, std::vector<std::string> {"次数.业务员"});
}

TEST_F(DataCubeTest, SummaryOfATextDimensionRollsUpAndCrossesMeasures)
{
    cube.MainDimension = "业务员";
    // 次数 is named twice; the first entry wins, so the statement has month columns for it and none
    // by city.
    cube.CrossColumns = {"次数.跟进日期(按月)", "R_金额.城市", "次数.城市"};
    // Each answer is paired with a piece of the query it belongs to. The values hold a quote and a
    // bracket to test the two escapes: a quote is doubled in the comparison but not in the column
    // title, and "]" is doubled in the title but not in the comparison.
    source.Values = {{"dbo.GroupDate(跟进日期", {"11", "12"}}, {"distinct 城市", {"北'京", "a]b"}}};

    // grouping() is 1 for the rollup row, so sorting by it downwards puts the total first, and the
    // other rows follow by the first measure's total. The nullif merges empty text with NULL, so
    // both fall into one group.
    EXPECT_EQ(cube.BuildSummarySQL(),
        "Select case when grouping(nullif(业务员,''))=1 then '合计' else nullif(业务员,'') end as 业务员,"
        "sum(次数) as [次数.合计#次数],"
        "sum( case when dbo.GroupDate(跟进日期,'按月')='11' then 次数 else 0 end ) as [次数.11#次数.跟进日期(按月)],"
        "sum( case when dbo.GroupDate(跟进日期,'按月')='12' then 次数 else 0 end ) as [次数.12#次数.跟进日期(按月)],"
        "sum(R_金额) as [R_金额.合计#R_金额],"
        "sum( case when 城市='北''京' then R_金额 else 0 end ) as [R_金额.北'京#R_金额.城市],"
        "sum( case when 城市='a]b' then R_金额 else 0 end ) as [R_金额.a]]b#R_金额.城市]"
        " from  (SELECT * FROM T) v  Where x=1  group by nullif(业务员,'') with rollup order by "
        "grouping(nullif(业务员,'')) desc, [次数.合计#次数]  desc");
    // One query for each cross column in use. Periods are fetched in order, so the month columns
    // come out sorted; plain values carry no order.
    EXPECT_EQ(source.Asked,
        (std::vector<std::string> {
            "select distinct dbo.GroupDate(跟进日期,'按月') as f1 from  (SELECT * FROM T) v  Where x=1  "
            "order by f1 ",
            "select distinct 城市 from  (SELECT * FROM T) v  Where x=1 "}));
}

TEST_F(DataCubeTest, SummaryOfSeveralTextFieldsGroupsByAllWithoutTotal)
{
    cube.MainDimension = "业务员.城市";
    // Without rollup there is no total row. R_金额 gets no column here, as it is no statistic; it
    // does get columns in the tests where a cross column names it.
    EXPECT_EQ(cube.BuildSummarySQL(),
        "Select 业务员,城市,sum(次数) as 次数 from  (SELECT * FROM T) v  Where x=1  group by 业务员,城市  "
        "order by 次数 desc");
}

TEST_F(DataCubeTest, SummaryOfADateDimensionGroupsByPeriodNewestFirst)
{
    cube.MainDimension = "跟进日期(按月)";
    cube.CrossColumns = {"R_金额.城市"};
    source.Values = {{"distinct 城市", {"北京"}}};
    // The group by has to repeat the GroupDate expression, since SQL Server does not accept a
    // select alias there, while the order by can use the alias. 次数 has no cross column here and
    // keeps its plain name.
    EXPECT_EQ(cube.BuildSummarySQL(),
        "Select dbo.GroupDate(跟进日期,'按月' ) as 跟进日期,sum(次数) as 次数,"
        "sum(R_金额) as [R_金额.合计#R_金额],"
        "sum( case when 城市='北京' then R_金额 else 0 end ) as [R_金额.北京#R_金额.城市]"
        " from  (SELECT * FROM T) v  Where x=1  group by dbo.GroupDate(跟进日期,'按月')  order by 跟进日期 desc");
}

TEST_F(DataCubeTest, AMeasureTakesOnlyTheFirstCrossColumnThatBeginsWithItsName)
{
    cube.SyncFields({{"城市", FieldType::String}, {"总次数", FieldType::Integer}, {"次数", FieldType::Integer}});
    cube.DeriveMeasures();
    cube.MainDimension = "城市";
    // "总次数.城市" contains "次数.城市", so 次数 must be matched at the start of an entry. The third entry
    // begins with the right name as well but comes too late.
    cube.CrossColumns = {"总次数.城市", "次数.城市", "次数.城市(按月)"};
    source.Values = {{"城市", {"北京"}}};
    EXPECT_EQ(cube.CrossColumnOf("次数"), "次数.城市");
    EXPECT_EQ(cube.BuildSummarySQL(),
        "Select case when grouping(nullif(城市,''))=1 then '合计' else nullif(城市,'') end as 城市,"
        "sum(总次数) as [总次数.合计#总次数],"
        "sum( case when 城市='北京' then 总次数 else 0 end ) as [总次数.北京#总次数.城市],"
        "sum(次数) as [次数.合计#次数],"
        "sum( case when 城市='北京' then 次数 else 0 end ) as [次数.北京#次数.城市]"
        " from  (SELECT * FROM T) v  Where x=1  group by nullif(城市,'') with rollup order by "
        "grouping(nullif(城市,'')) desc, [总次数.合计#总次数]  desc");
}

TEST_F(DataCubeTest, ViewTextIsResolvedOnceWithTheUsersPlaceholders)
{
    // The fixture's preset text has to go, or the view would not be looked up at all.
    cube.ViewSQL.clear();
    cube.ViewName = "View_SQLCube_X";
    // Everything up to "as" is cut and the select is wrapped as " (...) v ". The placeholders are
    // case-sensitive, so "[%username%]" stays as it is, and an empty value leaves a pair of
    // quotes.
    source.Text = "create view View_SQLCube_X as\r\nSelect * FROM T WHERE o='[%UserName%]' AND g='[%Group%]' AND "
                  "d='[%DepartCode%]' AND c='[%ControlDepart%]' AND x='[%username%]'";
    const std::string expected
        = " (Select * FROM T WHERE o='sales' AND g='B1' AND d='0201' AND c='' AND x='[%username%]') v ";
    EXPECT_EQ(cube.GetViewSQL(), expected);
    // The second call must give the same text without a new request; the single entry in Asked
    // proves it was kept.
    EXPECT_EQ(cube.GetViewSQL(), expected);
    EXPECT_EQ(source.Asked, std::vector<std::string> {"text View_SQLCube_X"});

    // A view the catalogue does not know gives no select text, and every statement fails later.
    EXPECT_EQ(ViewSQLFromText("", {}), " () v ");
}
