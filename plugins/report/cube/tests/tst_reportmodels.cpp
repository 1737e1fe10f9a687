// The report centre's tree and rights, and the wizard's pages, without widgets.

#include "plugins/report/cube/reportrights.h"
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/cube/reporttreebuilder.h"
#include "plugins/report/cube/tests/cannedsource.h"
#include "plugins/report/cube/wizardmodel.h"

#include <gtest/gtest.h>

using tarvix::FieldType;

namespace {

// Checks the logic behind the report centre and the wizard by calling the models directly, with a
// canned column source or none in place of a database. Lines flattens a built tree into one text
// per node, indented two blanks a level and followed by the path PathOf derives from the node's
// position, so one comparison covers order, depth, text and path. The wizard tests commit a page's
// choices and then read the cube or the offers, since the pages build on each other through that
// shared cube.
std::vector<std::string> Lines(const std::vector<TReportTreeNode>& nodes)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        lines.push_back(std::string(static_cast<std::size_t>(nodes[i].Level) * 2, ' ') + nodes[i].Text + " <"
            + ReportTreeBuilder::PathOf(nodes, static_cast<int>(i)) + ">");
    return lines;
}

} // namespace

TEST(ReportTreeBuilder, FoldersComeFromThePartsOfNamesInOrder)
{
    // 财务 is a report and also the folder of later names, so it must yield one node. The last name
    // has blanks and a point in front of its parts, which the node texts and paths drop.
    const auto nodes = ReportTreeBuilder::Build(
        {"财务", "财务\\月报\\一月", "财务\\月报\\二月", "财务\\年报", "售\\B", "销售\\A", "销售\\B", " .隐藏\\ x"});
    EXPECT_EQ(Lines(nodes),
        (std::vector<std::string> {
            "财务 <财务>",
            "  月报 <财务\\月报>",
            "    一月 <财务\\月报\\一月>",
            "    二月 <财务\\月报\\二月>",
            "  年报 <财务\\年报>",
            "售 <售>",
            "  B <售\\B>",
            "销售 <销售>",
            "  A <销售\\A>",
            "  B <销售\\B>",
            "隐藏 <隐藏>",
            "  x <隐藏\\x>",
        }));
    // A folder whose path lies inside the previous name but not at its start is a folder of its own.
    EXPECT_EQ(Lines(ReportTreeBuilder::Build({"销售\\A", "售\\B"})),
        (std::vector<std::string> {"销售 <销售>", "  A <销售\\A>", "售 <售>", "  B <售\\B>"}));
    EXPECT_TRUE(ReportTreeBuilder::Build({}).empty());
}

TEST(ReportRights, OwnersAndAdminMayChangeReports)
{
    struct Row {
        const char* Owner;
        const char* User;
        bool Delete;
        bool Share;
    };
    // Deleting and renaming follow the user: the owner, compared without regard to case, or admin.
    // Sharing follows the owner: the user's own report or one owned by admin, so admin may delete
    // manager's report but not share it.
    const Row rows[] = {
        {"sales", "sales", true, true},
        {"sales", "SALES", true, true},
        {"manager", "sales", false, false},
        {"manager", "admin", true, false},
        {"admin", "sales", false, true},
        {"Admin", "manager", false, true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ReportRights::CanDelete(r.Owner, r.User), r.Delete) << r.Owner << "/" << r.User;
        EXPECT_EQ(ReportRights::CanRename(r.Owner, r.User), r.Delete) << r.Owner << "/" << r.User;
        EXPECT_EQ(ReportRights::CanShare(r.Owner, r.User), r.Share) << r.Owner << "/" << r.User;
    }
}

TEST(ReportStoreNames, StoredNamesAndRefusedNames)
{
    // Only the final extension goes: a name the user ended in ".rpt" keeps it.
    const std::pair<const char*, const char*> stored[] = {
        {"销售\\客户跟进统计.rpt", "销售\\客户跟进统计"},
        {"a.RPT", "a"},
        {"月报.rpt.rpt", "月报.rpt"},
        {"a.rptb.rpt", "a.rptb"},
        {"月报", "月报"},
    };
    for (const auto& [key, name] : stored)
        EXPECT_EQ(ReportStore::WithoutExt(key), name) << key;
    for (const char* good : {"销售\\月报", "月报.rpt", "销售 月报\\v1.2"})
        EXPECT_NO_THROW(ReportStore::CheckName(good)) << good;
    // Parts that start with a blank or a point are skipped by the tree, and an empty one is a node
    // without a name, so no node could reach them.
    for (const char* bad : {"", "  ", "a/b", "a&b", "a,b", ".net报表", "销售\\ 月报", "销售\\.月报", "a\\b\\..c",
             "销售\\", "\\月报", "销售\\\\月报"})
        EXPECT_THROW(ReportStore::CheckName(bad), EReportNameError) << bad;
    // The loop above already shows that a blank name throws; this reads the message.
    try {
        ReportStore::CheckName(" ");
    } catch (const EReportNameError& e) {
        EXPECT_STREQ(e.what(), "报表名称不能为空");
    }
}

TEST(WizardModel, StartParametersAreReadWithoutRegardToCase)
{
    struct Row {
        const char* Params;
        std::optional<TWizardStart::TAction> Action;
        const char* Name;
    };
    const Row rows[] = {
        {"Action=Create", TWizardStart::TAction::Create, ""},
        {"ACTION=CREATE", TWizardStart::TAction::Create, ""},
        {"action=edit&cubename=销售\\A.rpt", TWizardStart::TAction::Edit, "销售\\A.rpt"},
        {"CubeName=x.rpt&Action=Edit", TWizardStart::TAction::Edit, "x.rpt"},
        {"Action=Delete", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Row& r : rows) {
        const auto start = WizardModel::ParseParams(r.Params);
        // An unknown action must give no start at all. The assert keeps the dereference of
        // r.Action below valid, since both sides are then present or absent together.
        ASSERT_EQ(start.has_value(), r.Action.has_value()) << r.Params;
        if (!start)
            continue;
        EXPECT_EQ(start->Action, *r.Action) << r.Params;
        EXPECT_EQ(start->CubeName, r.Name) << r.Params;
    }
}

TEST(WizardModel, RelationTextGoesBothWays)
{
    // No source is needed, as the description is split and joined as plain text.
    WizardModel model(nullptr);
    model.TakeDescription("客户=CustomerCentre|iCustomerNo=客户编号");
    EXPECT_EQ(model.SavedRelation, "客户=CustomerCentre|iCustomerNo");
    EXPECT_EQ(model.SavedKeyField, "客户编号");
    EXPECT_EQ(WizardModel::RelationText(model.SavedRelation, model.SavedKeyField),
        "客户=CustomerCentre|iCustomerNo=客户编号");
    // Half a relation is no relation: either part missing gives an empty text.
    EXPECT_EQ(WizardModel::RelationText("客户=CustomerCentre|iCustomerNo", ""), "");
    EXPECT_EQ(WizardModel::RelationText("", "客户编号"), "");
}

TEST(WizardModel, PagesOfferFieldsByTypeAndCommitWhatIsTicked)
{
    CannedCubeSource source;
    // Seven columns: the two whose names contain 编号 must not be offered, whatever their type; the
    // rest are two texts, one date and two numbers.
    source.Columns = {{"业务员", FieldType::String}, {"客户编号", FieldType::Integer},
        {"跟进日期", FieldType::DateTime}, {"次数", FieldType::Integer}, {"城市", FieldType::String},
        {"单位编号", FieldType::String}, {"R_金额", FieldType::Float}};
    WizardModel model(&source);
    // Set before the view is committed, to show that choices survive CommitView and come back as
    // ticks.
    model.Cube().MainDimension = "业务员.城市";
    model.Cube().FilterFields = {"城市"};
    model.CommitView("View_SQLCube_T");
    EXPECT_EQ(model.Cube().ViewName, "View_SQLCube_T");
    EXPECT_EQ(model.Cube().Fields.size(), 7u);
    using O = WizardModel::TOffer;
    EXPECT_EQ(model.FilterOffers(), (std::vector<O> {{"业务员", false}, {"城市", true}}));
    EXPECT_EQ(model.GroupOffers(), (std::vector<O> {{"业务员", false}, {"城市", false}}));
    EXPECT_EQ(model.ControlOffers(), (std::vector<O> {{"业务员", false}, {"跟进日期", false}, {"城市", false}}));
    const auto main = model.MainDimensionOffers();
    // Two text fields plus six periods of the one date field: 2 + 6 = 8, texts first.
    ASSERT_EQ(main.size(), 8u);
    EXPECT_EQ(main[0], (O {"业务员", true}));
    EXPECT_EQ(main[1], (O {"城市", true}));
    EXPECT_EQ(main[2], (O {"跟进日期(按年)", false}));
    EXPECT_EQ(main[7], (O {"跟进日期(按年月)", false}));
    EXPECT_EQ(model.MeasureOffers(), (std::vector<std::string> {"次数", "R_金额"}));
    const auto dims = model.DimensionOffers();
    ASSERT_EQ(dims.size(), 3u);
    EXPECT_EQ(dims[2].Name, "跟进日期");
    EXPECT_TRUE(dims[2].IsDate);
    EXPECT_FALSE(dims[0].IsDate);

    auto rows = model.FieldRows();
    ASSERT_EQ(rows[6].FieldName, "R_金额");
    EXPECT_EQ(rows[6].ShowInStatistics, WizardModel::kOff);
    // The row list is a copy, so the change reaches the cube only through CommitFieldRows.
    rows[6].ShowInStatistics = WizardModel::Toggled(rows[6].ShowInStatistics);
    rows[6].Caption = "金额(元)";
    model.CommitFieldRows(rows);
    EXPECT_TRUE(model.Cube().FindField("R_金额")->ShowInStatistics);
    EXPECT_EQ(model.Cube().FindField("R_金额")->Caption, "金额(元)");

    model.CommitStyle({"城市"}, {"跟进日期"}, {"业务员", "城市"});
    EXPECT_EQ(model.Cube().GroupFields, (std::vector<std::string> {"业务员", "城市"}));
}

TEST(WizardModel, MainDimensionMayNotMixADateWithOtherFields)
{
    WizardModel model(nullptr);
    const std::string refusal = "主维不能为空，也不能为日期与其他字段的组合字段";
    EXPECT_EQ(WizardModel::BuildMainDimension({"业务员", "城市", "方式"}), "业务员.城市.方式");
    // The parts join to 城市.跟进日期(按月), and a point together with a bracket is refused. The main
    // dimension is cleared, yet the cross columns are stored, as they are taken before the check.
    EXPECT_EQ(model.CommitTable({"城市", "跟进日期(按月)"}, {"次数.城市"}), refusal);
    EXPECT_EQ(model.Cube().MainDimension, "");
    EXPECT_EQ(model.Cube().CrossColumns, std::vector<std::string> {"次数.城市"});
    // Two periods of one date also count as a mix: joining strips the first bracket and gives
    // 跟进日期.跟进日期(按月).
    EXPECT_EQ(model.CommitTable({"跟进日期(按年)", "跟进日期(按月)"}, {}), refusal);
    EXPECT_EQ(model.CommitTable({}, {}), refusal);
    // A single date item has a bracket but no point, so it passes.
    EXPECT_EQ(model.CommitTable({"跟进日期(按月)"}, {}), "");
    EXPECT_EQ(model.Cube().MainDimension, "跟进日期(按月)");

    EXPECT_EQ(WizardModel::CrossEntry("次数", "跟进日期", true, "按月"), "次数.跟进日期(按月)");
    EXPECT_EQ(WizardModel::CrossEntry("次数", "城市", false, "按月"), "次数.城市");
    EXPECT_NE(WizardModel::CheckCrossEntry({"次数.城市"}, "次数"), "");
    // Measures are compared whole, so 总次数 does not block 次数 although it contains it.
    EXPECT_EQ(WizardModel::CheckCrossEntry({"总次数.城市"}, "次数"), "");
}
