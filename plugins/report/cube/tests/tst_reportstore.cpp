// Report definitions saved to and opened from the file store of the real server.

#include "platform/text/sqlquote.h"
#include "plugins/report/cube/datacube.h"
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/cube/tests/visitsfixture.h"
#include "zaru/core/tests/tracingconnection.h"

namespace {

// Saves, opens, renames and deletes report definitions through the store and reads the resulting
// rows back with plain SQL, so the store is not checked by its own answers alone. The fixture
// builds one valid cube over the visits view, and the tests change or reload it. The source is
// declared before the cube because members are initialised in that order and the cube takes its
// address.
class ReportStoreTest : public VisitsTest {
protected:
    ReportStoreTest()
        : source(connection_, User())
    {
        cube.ViewName = "View_SQLCube_拜访";
        // Fields come from the view's real columns, so the names chosen below exist in it.
        cube.SyncFields(source.ViewColumns(cube.ViewName));
        cube.MainDimension = "业务员";
        cube.FilterFields = {"方式"};
        cube.CrossColumns = {"次数.日期(按月)"};
    }
    // The report rows of that name: owner, share flag, allowed users, description.
    std::vector<std::vector<std::string>> Stored(const std::string& name)
    {
        return Rows(
            "select vOwner, bShare, vAllowedUsers, vDescription from Sys_FileBase where vExt='.rpt' and vFileName="
            + tarvix::text::quoted(name));
    }
    ConnectionCubeSource source;
    TDataCube cube {&source};
    ReportStore store {connection_};
};

} // namespace

TEST_F(ReportStoreTest, SavedReportOpensAsItWasSavedAndKeepsItsRights)
{
    // The blanks around the name are trimmed on saving, and the apostrophe checks that the name is
    // quoted in the SQL.
    store.Save(cube, " 销售\\O'Neil统计 ", true, "admin", "客户=CustomerCentre|iCustomerNo=客户编号");
    EXPECT_EQ(Stored("销售\\O'Neil统计"),
        (std::vector<std::vector<std::string>> {{"admin", "False", "", "客户=CustomerCentre|iCustomerNo=客户编号"}}));
    EXPECT_TRUE(store.Exists("销售\\O'Neil统计"));

    TDataCube opened(&source);
    EXPECT_EQ(store.Open(opened, "销售\\O'Neil统计"), "admin");
    EXPECT_EQ(opened.Fields, cube.Fields);
    EXPECT_EQ(opened.MainDimension, "业务员");
    EXPECT_EQ(opened.FilterFields, cube.FilterFields);
    EXPECT_EQ(opened.CrossColumns, cube.CrossColumns);
    EXPECT_EQ(opened.Measures, (std::vector<std::string> {"次数", "R_金额"}));

    // Saved again from the wizard's edit: the row stays the one row, shared as it was.
    connection_->ExecSQL("update Sys_FileBase set bShare=1, vAllowedUsers=',sales,' where vFileName+vExt="
        + tarvix::text::quoted("销售\\O'Neil统计.rpt"));
    cube.MainDimension = "方式";
    // With false the existing row is overwritten: definition and description change, while owner,
    // share flag and allowed users stay, so the user manager passed here does not become the
    // owner.
    store.Save(cube, "销售\\O'Neil统计", false, "manager", "");
    EXPECT_EQ(Stored("销售\\O'Neil统计"), (std::vector<std::vector<std::string>> {{"admin", "True", ",sales,", ""}}));
    store.Open(opened, "销售\\O'Neil统计");
    EXPECT_EQ(opened.MainDimension, "方式");
    EXPECT_THROW(store.Open(opened, "没有这个报表"), std::runtime_error);
}

TEST_F(ReportStoreTest, ANewReportUnderATakenNameIsRefused)
{
    store.Save(cube, "拜访", true, "admin", "");
    try {
        store.Save(cube, "拜访", true, "sales", "");
        ADD_FAILURE() << "saved a second report under a taken name";
    } catch (const EReportNameError& e) {
        EXPECT_STREQ(e.what(), "报表名称重复，请重新输入");
    }
    EXPECT_EQ(Stored("拜访").size(), 1u);
    EXPECT_THROW(store.Save(cube, "a&b", true, "admin", ""), EReportNameError);
    EXPECT_TRUE(Stored("a&b").empty());
}

TEST_F(ReportStoreTest, AFailedDefinitionWriteLeavesNoNewRow)
{
    TracingConnection broken(connection_);
    // The flag makes the definition write fail, so Save must throw and leave no row for a name
    // that was new.
    broken.brokenStreamSave = true;
    ReportStore failing(&broken);
    EXPECT_THROW(failing.Save(cube, "半途", true, "admin", ""), std::runtime_error);
    EXPECT_TRUE(Stored("半途").empty());

    // An existing report is kept whatever its new definition's fate.
    store.Save(cube, "已有", true, "admin", "");
    // The same failure while overwriting must not remove the row, as it held a report before.
    EXPECT_THROW(failing.Save(cube, "已有", false, "admin", ""), std::runtime_error);
    EXPECT_EQ(Stored("已有").size(), 1u);
}

TEST_F(ReportStoreTest, RenameKeepsTheExtensionAndRefusesATakenName)
{
    store.Save(cube, "甲", true, "admin", "");
    store.Save(cube, "乙", true, "admin", "");
    try {
        store.Rename("甲", "乙");
        ADD_FAILURE() << "renamed onto a taken name";
    } catch (const EReportNameError& e) {
        EXPECT_STREQ(e.what(), "报表名称重复，请重新输入");
    }
    // A refused rename must leave both rows in place.
    EXPECT_EQ(Stored("甲").size(), 1u);
    EXPECT_EQ(Stored("乙").size(), 1u);

    store.Rename("甲", "财务\\丙's");
    EXPECT_TRUE(Stored("甲").empty());
    // The stored name carries no extension, since Stored looks for vExt='.rpt' apart from
    // vFileName.
    EXPECT_EQ(Stored("财务\\丙's").size(), 1u);
    TDataCube opened(&source);
    store.Open(opened, "财务\\丙's");
    EXPECT_EQ(opened.MainDimension, "业务员");

    store.Delete("财务\\丙's");
    EXPECT_TRUE(Stored("财务\\丙's").empty());
    // Deleting one report must leave the other alone.
    EXPECT_EQ(Stored("乙").size(), 1u);
    EXPECT_EQ(store.Owner("乙"), "admin");
}
